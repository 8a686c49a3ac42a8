#include "standins/cc/xc8/instruction_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>

#include "common/platform/files.h"
#include "standins/cc/xc8/text_util.h"

namespace qx::cc {
namespace {

std::string Lower(std::string_view s) { return ToLowerAscii(s); }

// Text before an assembly comment.
std::string Code(const std::string& source) {
    size_t semi = source.find(';');
    return Trim(semi == std::string::npos ? source : source.substr(0, semi));
}

bool IsLiteralInstruction(const std::string& mnemonic) {
    for (const char* m : {"movlw", "addlw", "retlw", "iorlw", "andlw", "xorlw", "sublw"})
        if (mnemonic == m) return true;
    return false;
}

// A literal operand in XC8's form: "low(...)" and "high(...)" in lower case, and a bare address
// expression ("(_message+0)", "_00282_DS_") as the low byte it stands for, "low(...)", so that
// whoever reads the listing can tell an address from a number.
std::string LiteralOperand(std::string op) {
    for (const char* upper : {"LOW(", "Low(", "HIGH(", "High("}) {
        std::size_t at;
        while ((at = op.find(upper)) != std::string::npos) op.replace(at, std::string(upper).size(), Lower(upper));
    }
    if (op.find("low(") != std::string::npos || op.find("high(") != std::string::npos) return op;
    static const std::regex number(R"((0[xX][0-9a-fA-F]+|[0-9][0-9a-fA-F]*[hH]?|[0-9]+))");
    std::string rest = std::regex_replace(op, number, "");
    bool symbol = std::any_of(rest.begin(), rest.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; });
    if (!symbol) return op;
    if (op.size() > 1 && op.front() == '(' && op.back() == ')') op = op.substr(1, op.size() - 2);
    return "low(" + op + ")";
}

}  // namespace

// gplink's disassembly ("bcf     0x03, 0x5") in XC8's operand style ("bcf", "3,5").
std::pair<std::string, std::string> FromDisassembly(const std::string& dis) {
    std::string d = Trim(dis);
    size_t space = d.find(' ');
    if (space == std::string::npos) return {Lower(d), ""};
    std::string ops = Trim(d.substr(space));
    std::string out;
    static const std::regex number(R"(0x([0-9a-fA-F]+))");
    auto begin = std::sregex_iterator(ops.begin(), ops.end(), number);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out += ops.substr(last, static_cast<size_t>(it->position()) - last);
        out += std::to_string(ParseNumber((*it)[1].str(), 16));
        last = static_cast<size_t>(it->position() + it->length());
    }
    out += ops.substr(last);
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    return {Lower(d.substr(0, space)), out};
}

// The assembly source of an instruction in XC8's style: lower-case mnemonic, operands without
// blanks, destinations lower-case. Macros (BANKSEL, PAGESEL) and continuation words give nothing.
std::optional<std::pair<std::string, std::string>> FromSource(const std::string& source) {
    std::string code = Code(source);
    if (code.empty() || !std::isspace(static_cast<unsigned char>(source[0]))) return std::nullopt;
    size_t space = code.find_first_of(" \t");
    std::string mnemonic = Lower(code.substr(0, space));
    if (mnemonic == "banksel" || mnemonic == "pagesel" || mnemonic == "banki") return std::nullopt;
    std::string ops = space == std::string::npos ? "" : Trim(code.substr(space));
    std::string out;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i] == ' ' || ops[i] == '\t') continue;
        out += ops[i];
        if (ops[i] == ',' && i + 1 < ops.size()) {
            size_t next = ops.find_first_not_of(" \t", i + 1);
            if (next != std::string::npos && ops.size() - next == 1 && std::strchr("WFwf", ops[next])) {
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(ops[next])));
                i = next;
            }
        }
    }
    if (IsLiteralInstruction(mnemonic)) out = LiteralOperand(out);
    return std::make_pair(mnemonic, out);
}

}  // namespace qx::cc
