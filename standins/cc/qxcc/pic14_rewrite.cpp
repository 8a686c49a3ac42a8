#include "standins/cc/qxcc/pic14_rewrite.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "common/platform/files.h"
#include "common/platform/text_lines.h"
#include "standins/cc/xc8/text_util.h"

namespace qx::cc {
namespace {

// PIC14 instruction -> family instruction with the same effect (standins/toolchain/README.md,
// "Correspondence with PIC14").
const std::map<std::string, std::string>& Mnemonics() {
    static const std::map<std::string, std::string> table = {
        {"MOVWF", "MOVAR"},  {"CLRF", "CLRR"},   {"SUBWF", "SUBRA"},   {"DECF", "DECR"},
        {"IORWF", "ORAR"},   {"ANDWF", "ANDAR"}, {"XORWF", "XORAR"},   {"ADDWF", "ADDAR"},
        {"MOVF", "MOVR"},    {"COMF", "COMR"},   {"INCF", "INCR"},     {"DECFSZ", "DJZR"},
        {"RRF", "RRR"},      {"RLF", "RLR"},     {"SWAPF", "SWAPR"},   {"INCFSZ", "JZR"},
        {"BCF", "BCLR"},     {"BSF", "BSET"},    {"BTFSC", "JBTS0"},   {"BTFSS", "JBTS1"},
        {"CALL", "CALL"},    {"GOTO", "GOTO"},   {"MOVLW", "MOVIA"},   {"RETLW", "RETIA"},
        {"IORLW", "ORIA"},   {"ANDLW", "ANDIA"}, {"XORLW", "XORIA"},   {"SUBLW", "SUBIA"},
        {"ADDLW", "ADDIA"},  {"RETURN", "RETURN"}, {"RETFIE", "RETIE"}, {"CLRWDT", "CLRWDT"},
        {"NOP", "NOP"},
    };
    return table;
}

bool TakesLiteral(const std::string& family) {
    return family == "MOVIA" || family == "RETIA" || family == "ORIA" || family == "ANDIA" || family == "XORIA" ||
           family == "SUBIA" || family == "ADDIA";
}

// The core registers SDCC's code names, at the family core's addresses.
const std::map<std::string, unsigned>& CoreRegisters() {
    static const std::map<std::string, unsigned> regs = {
        {"INDF", 0x00}, {"PCL", 0x02}, {"STATUS", 0x03}, {"FSR", 0x04}, {"FSR0", 0x04}, {"PCLATH", 0x0A}};
    return regs;
}

constexpr const char* kPrologue =
    "; Core registers the compiled code names (family core addresses).\n"
    "INDF\tEQU\t0x00\n"
    "PCL\tEQU\t0x02\n"
    "STATUS\tEQU\t0x03\n"
    "FSR0\tEQU\t0x04\n"
    "PCLATH\tEQU\t0x0A\n";

bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifiers of an operand expression, in order (numbers such as 0x1F skipped).
std::vector<std::string> Identifiers(std::string_view s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        if (IdentStart(s[i])) {
            size_t j = i;
            while (j < s.size() && IdentChar(s[j])) ++j;
            out.emplace_back(s.substr(i, j - i));
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            while (i < s.size() && IdentChar(s[i])) ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// Every identifier `from` in `s` replaced by `to`.
std::string ReplaceIdent(std::string_view s, const std::string& from, const std::string& to) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (IdentStart(s[i]) && (i == 0 || !IdentChar(s[i - 1]))) {
            size_t j = i;
            while (j < s.size() && IdentChar(s[j])) ++j;
            std::string_view word = s.substr(i, j - i);
            out += word == from ? to : std::string(word);
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            size_t j = i;
            while (j < s.size() && IdentChar(s[j])) ++j;
            out += s.substr(i, j - i);
            i = j;
        } else {
            out += s[i++];
        }
    }
    return out;
}

struct Line {
    std::string label;
    std::string op;        // mnemonic or directive as written
    std::string operands;  // trimmed
    std::string comment;   // from ';' on
};

Line Split(std::string_view raw) {
    Line l;
    size_t semi = raw.find(';');
    std::string_view code = raw.substr(0, semi);
    if (semi != std::string_view::npos) l.comment = std::string(raw.substr(semi));
    size_t i = 0;
    auto word = [&]() {
        while (i < code.size() && (code[i] == ' ' || code[i] == '\t')) ++i;
        size_t b = i;
        while (i < code.size() && code[i] != ' ' && code[i] != '\t') ++i;
        return std::string(code.substr(b, i - b));
    };
    if (!code.empty() && code[0] != ' ' && code[0] != '\t') l.label = word();
    l.op = word();
    l.operands = Trim(code.substr(std::min(i, code.size())));
    return l;
}

enum class Section { None, Code, Data, Absolute, Shared };

bool IsSectionDirective(const std::string& lower) {
    return lower == "code" || lower == "udata" || lower == "idata" || lower == "udata_shr" || lower == "udata_ovr" ||
           lower == "udata_acs";
}

class Rewriter {
public:
    explicit Rewriter(std::string_view in) : lines_(SplitLines(in)) {}

    Pic14Rewrite Run() {
        CollectData();
        for (size_t n = 0; n < lines_.size(); ++n) RewriteLine(n + 1, lines_[n]);
        EmitVariableSizes();
        return std::move(out_);
    }

private:
    // First pass: the names the absolute and shared data blocks define.
    void CollectData() {
        Section sec = Section::None;
        unsigned address = 0;
        for (const auto& raw : lines_) {
            if (Trim(raw).empty() || Trim(raw)[0] == ';') continue;
            Line l = Split(raw);
            std::string op = ToLowerAscii(l.op);
            if (IsSectionDirective(op)) {
                sec = SectionOf(l, op, address);
                continue;
            }
            if (sec == Section::Shared && !l.label.empty()) shared_.insert(l.label);
            if (sec == Section::Absolute) {
                if (!l.label.empty()) absolute_[l.label] = address;
                if (op == "res") address += static_cast<unsigned>(ParseNumber(l.operands, 0 == l.operands.rfind("0x", 0) ? 16 : 10, 1));
            }
        }
    }

    static Section SectionOf(const Line& l, const std::string& op, unsigned& address) {
        if (op == "code") return Section::Code;
        if (op == "udata_ovr" && l.label == "sharebank") return Section::Shared;
        if (op == "udata_ovr" && !l.operands.empty()) {
            address = static_cast<unsigned>(ParseNumber(l.operands, 16));
            return Section::Absolute;
        }
        return Section::Data;
    }

    void Emit(const std::string& s) { out_.text += s + "\n"; }

    void EmitNames(const std::string& directive, const std::vector<std::string>& names) {
        for (const auto& n : names) Emit("\t" + directive + "\t" + n);
    }

    void RewriteLine(size_t number, const std::string& raw) {
        std::string trimmed = Trim(raw);
        if (trimmed.empty() || trimmed[0] == ';') {
            if (section_ != Section::Shared || trimmed.empty()) Emit(raw);
            return;
        }
        Line l = Split(raw);
        std::string op = ToLowerAscii(l.op);
        if (IsSectionDirective(op)) {
            FlushLabel();
            unsigned address = 0;
            section_ = SectionOf(l, op, address);
            if (section_ == Section::Shared || section_ == Section::Absolute) return;
            if (op == "code" && !l.operands.empty() && ParseNumber(l.operands, 16) == 4) {
                // The PIC14 interrupt vector (word 4); the family core's is word 8. The handler
                // itself goes with the relocatable code.
                Emit(l.label + "\tcode\t0x0008");
                Emit("\tGOTO\t__sdcc_interrupt");
                ++out_.codeWords;
                Emit("\tcode");
                return;
            }
            if (op != "code") {
                Emit(l.label + "\t" + (op == "idata" ? "IDATA" : "UDATA"));
                return;
            }
            Emit(raw);
            return;
        }
        if (section_ == Section::Shared) return;
        if (section_ == Section::Absolute) {
            if (!l.label.empty()) Emit(l.label + "\tEQU\t" + Hex(absolute_[l.label]));
            return;
        }
        if (op == "list" || op == "__config") return;
        if (op == "include") {
            Emit(kPrologue);
            return;
        }
        if (op == "global" || op == "extern") {
            RewriteLinkage(op, l);
            return;
        }
        if (section_ == Section::Data && op.empty()) {
            pendingLabel_ = l.label;  // SDCC puts a variable's label on a line of its own
            return;
        }
        if (section_ == Section::Data && (op == "res" || op == "db")) {
            std::string label = !l.label.empty() ? l.label : pendingLabel_;
            pendingLabel_.clear();
            NoteVariable(label, op == "res" ? static_cast<unsigned>(ParseNumber(l.operands, 0 == l.operands.rfind("0x", 0) ? 16 : 10, 1))
                                            : static_cast<unsigned>(std::count(l.operands.begin(), l.operands.end(), ',') + 1));
            Emit(label + "\t" + ToUpperAscii(op) + "\t" + l.operands + (l.comment.empty() ? "" : "\t" + l.comment));
            return;
        }
        RewriteInstruction(number, l, raw);
    }

    // The C variables of the module ("_name") and their byte sizes; further lines without a
    // label (a long initialiser) add to the variable before them.
    void NoteVariable(const std::string& label, unsigned bytes) {
        if (label.empty()) {
            if (!variables_.empty() && variables_.back().second > 0) variables_.back().second += bytes;
            return;
        }
        const bool cVariable = label.size() > 1 && label[0] == '_' && label[1] != '_';
        variables_.emplace_back(cVariable ? label.substr(1) : std::string(), bytes);
    }

    // The debugger learns a variable's size from the allocation lines of the compiler's
    // assembly; SDCC writes none for file-scope variables, so one block lists them all (a line
    // without registers is found through the map under "_" + name).
    void EmitVariableSizes() {
        std::vector<std::string> rows;
        for (const auto& [name, bytes] : variables_)
            if (!name.empty() && bytes > 0) rows.push_back(";@file-scope " + name + " ;size:" + std::to_string(bytes));
        if (rows.empty()) return;
        Emit(";@Allocation info for local variables in function 'file-scope'");
        for (const std::string& row : rows) Emit(row);
        Emit(";@end Allocation info for local variables in function 'file-scope'");
    }

    void FlushLabel() {
        if (!pendingLabel_.empty()) Emit(pendingLabel_ + "\tRES\t0");
        pendingLabel_.clear();
    }

    static std::string Hex(unsigned v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%04X", v);
        return buf;
    }

    void RewriteLinkage(const std::string& op, const Line& l) {
        std::vector<std::string> keep, toExtern;
        for (const auto& name : Identifiers(l.operands)) {
            if (absolute_.count(name)) continue;  // an EQU of this module
            if (shared_.count(name) || op == "extern") {
                if (externs_.insert(name).second) toExtern.push_back(name);
                continue;
            }
            keep.push_back(name);
        }
        EmitNames(op, keep);
        EmitNames("extern", toExtern);
    }

    // One line of code. A PIC14 word with no family form of its own is dropped, except right
    // after a skip, where it stays as a NOP: the skip passes over exactly one word.
    void RewriteInstruction(size_t number, const Line& l, const std::string& raw) {
        const std::string mnem = ToUpperAscii(l.op);
        const bool instruction = Mnemonics().count(mnem) || mnem == "PAGESEL" || mnem == "BANKSEL" ||
                                 mnem == "BANKISEL" || mnem == "SLEEP";
        const bool skipped = afterSkip_ && instruction;
        const unsigned words = out_.codeWords;
        RewriteWord(number, l, raw, mnem);
        if (skipped && out_.codeWords == words) {
            Emit("\tNOP");
            ++out_.codeWords;
        }
        if (!instruction || mnem == "BANKSEL") return;  // a bank selection between keeps the state
        afterSkip_ = mnem == "BTFSC" || mnem == "BTFSS" || mnem == "DECFSZ" || mnem == "INCFSZ";
        fsrWritten_ = mnem == "MOVWF" && Trim(l.operands) == "FSR";
        if (!afterSkip_) irpSelect_ = irpSelect_ && StatusBit(l.operands) == 7 && mnem == "BCF";
    }

    void RewriteWord(size_t number, const Line& l, const std::string& raw, const std::string& mnem) {
        std::string prefix = l.label;
        if (mnem == "PAGESEL" || mnem == "BANKISEL" || mnem == "SLEEP") {
            if (!prefix.empty()) Emit(prefix);
            return;
        }
        if (mnem == "BANKSEL") {
            if (!prefix.empty()) Emit(prefix);
            Banksel(l.operands);
            return;
        }
        auto it = Mnemonics().find(mnem);
        if (mnem == "CLRW") {
            // No family form of its own: AND with 0 leaves A = 0 and sets Z, as CLRW does.
            Emit(prefix + "\tANDIA\t0" + (l.comment.empty() ? "" : "\t" + l.comment));
            ++out_.codeWords;
            return;
        }
        if (it == Mnemonics().end()) {
            if (mnem == "OPTION" || mnem == "TRIS") {
                out_.errors.push_back("line " + std::to_string(number) + ": " + mnem + " has no form on this core");
                return;
            }
            Emit(raw);  // a directive the family assembler knows (radix, end, ...)
            return;
        }
        std::string operands = ReplaceIdent(l.operands, "FSR", "FSR0");
        const int statusBit = mnem == "BSF" || mnem == "BCF" ? StatusBit(operands) : -1;
        if (statusBit == 5 || statusBit == 6) {  // RP0, RP1: PIC14's bank bits
            if (statusBit == 5) Emit(prefix + "\t" + (mnem == "BSF" ? "BANKBSR1" : "BANKBSR0")), ++out_.codeWords;
            else if (!prefix.empty()) Emit(prefix);
            return;
        }
        // IRP, the bank bit of indirect addressing: SDCC clears it after each write of FSR and
        // sets it again only under a bit test. The family has one indirect bank; its STATUS bit 7
        // is GIE, which a C program's STATUS |= 0x80 (any other write of bit 7) still reaches.
        if (statusBit == 7 && (mnem == "BCF" ? fsrWritten_ : irpSelect_ && afterSkip_)) {
            irpSelect_ = mnem == "BCF";
            if (!prefix.empty()) Emit(prefix);
            return;
        }
        if (TakesLiteral(it->second)) operands = LowByte(operands);
        Emit(prefix + "\t" + it->second + (operands.empty() ? "" : "\t" + operands) +
             (l.comment.empty() ? "" : "\t" + l.comment));
        ++out_.codeWords;
    }

    // The bit of a "STATUS,b" operand; -1 for any other register.
    static int StatusBit(const std::string& operands) {
        size_t comma = operands.find(',');
        if (comma == std::string::npos) return -1;
        std::string reg = Trim(std::string_view(operands).substr(0, comma));
        if (reg != "STATUS" && reg != "0x03" && reg != "3") return -1;
        return static_cast<int>(ParseNumber(Trim(std::string_view(operands).substr(comma + 1)), 10, -1));
    }

    // A literal naming a symbol keeps its low byte, as PIC14's assemblers truncate it.
    static std::string LowByte(const std::string& operand) {
        std::string lower = ToLowerAscii(operand);
        if (Identifiers(operand).empty()) return operand;
        if (lower.rfind("high", 0) == 0 || lower.rfind("low", 0) == 0) return operand;
        if (lower.rfind("upper", 0) == 0) return "0";
        return "low (" + operand + ")";
    }

    void Banksel(const std::string& operand) {
        auto ids = Identifiers(operand);
        unsigned address = 0x0C;
        std::string name;
        if (ids.empty()) {
            address = static_cast<unsigned>(ParseNumber(operand, 16, 0x0C));
            name = operand;
        } else {
            name = ids.front() == "FSR" ? "FSR0" : ids.front();
            if (auto core = CoreRegisters().find(ids.front()); core != CoreRegisters().end()) return;
            if (auto abs = absolute_.find(name); abs != absolute_.end()) address = abs->second;
        }
        if ((address & 0x7F) < 0x0C) return;  // core registers are reached from every bank
        Emit(std::string(address >= 0x80 ? "\tBANKBSR1\t" : "\tBANKBSR0\t") + name);
        ++out_.codeWords;
    }

    std::vector<std::string> lines_;
    std::map<std::string, unsigned> absolute_;
    std::set<std::string> shared_;
    std::set<std::string> externs_;
    Section section_ = Section::None;
    std::string pendingLabel_;
    std::vector<std::pair<std::string, unsigned>> variables_;  // "" for a label that is no C variable
    Pic14Rewrite out_;
    bool afterSkip_ = false;   // the last instruction was a bit test or DECFSZ/INCFSZ
    bool fsrWritten_ = false;  // the last instruction wrote FSR
    bool irpSelect_ = false;   // an IRP clear was dropped; its set under the bit test follows
};

}  // namespace

Pic14Rewrite RewritePic14Assembly(std::string_view sdccAssembly) { return Rewriter(sdccAssembly).Run(); }

}  // namespace qx::cc
