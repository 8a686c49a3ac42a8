// The two jump checks of chips whose identifier's low byte is 19: a far jump (AGOTO, ACALL)
// must not follow a conditional skip (Error[10001], on the sources), and a plain GOTO or CALL
// must not cross the word address 0x2000 (Error[10002], on the linked listing).
#include <boost/regex.hpp>
#include <map>

#include "common/text/text.h"
#include "ide/build/build_names.h"
#include "ide/build/code_generator.h"
#include "ide/build/codepage.h"
#include "ide/debuginfo/asm_symbols.h"
#include "ide/debuginfo/line_table.h"

namespace qx {
namespace {

// These are the mnemonics after which the next instruction may be skipped. They are matched as
// substrings of the upper-cased line.
constexpr const char* kConditionalSkips[] = {"JBTS0",  "JBTS1",   "JZR",  "JNZR",   "JCMPAR", "JNCMPAR",
                                             "JGAR",   "JLAR",    "JCMPAI", "JNCMPAI", "JZA"};

// The word stands in the line's upper-cased text before any comment.
bool HoldsWord(const std::string& upper, std::string_view word) {
    // This is a substring match, so the word also matches inside a longer name. The first
    // occurrence counts only when no ';' comes before it.
    std::size_t at = upper.find(word);
    if (at == std::string::npos) return false;
    std::size_t semi = upper.find(';');
    return semi == std::string::npos || at < semi;
}

bool HoldsSkip(const std::string& upper) {
    for (const char* w : kConditionalSkips)
        if (HoldsWord(upper, w)) return true;
    return false;
}

bool IsEmptyOrComment(const std::string& line) {
    // A line is empty when it holds only space, tab, vertical tab or form feed.
    std::size_t b = line.find_first_not_of(" \t\v\f");
    return b == std::string::npos || line[b] == ';';
}

using SymbolValues = std::map<std::string, uint32_t>;  // upper-cased name -> value

// The symbols of every source's listing obj/<stem>.lst, names upper-cased, first value kept.
SymbolValues ListingSymbols(const DebugProject& project) {
    SymbolTable table;
    for (const auto& source : project.sources) {
        // Only .ASM sources have their listings read, and a listing that cannot be read is
        // skipped.
        if (SourceExtension(source) != ".ASM") continue;
        if (auto text = ReadFileBytes(project.directory / (ObjectStem(source) + ".lst")))
            debuginfo::ReadAsmListingSymbols(*text, table);
    }
    SymbolValues values;
    // emplace keeps the first value of a name that repeats, including one that differs only in
    // case.
    for (const _SYMBOL& s : table.All()) values.emplace(ToUpperAscii(s.name), s.address);
    return values;
}

// The jump target of a listing operand; nullopt when it cannot be known.
std::optional<uint32_t> JumpTarget(std::string operand, uint32_t address, const SymbolValues* symbols) {
    static const boost::regex kComment("([\\d\\D]+);[\\d\\D]*");
    static const boost::regex kJump("[\\d\\D]*(GOTO|CALL)\\s+([\\d\\D]+)");
    static const boost::regex kRelative("[$][\\s]*([+|-]?)[\\s]*([0-9]*)");
    boost::smatch m;
    while (boost::regex_match(operand, m, kComment)) operand = m[1].str();
    operand = ToUpperAscii(operand);
    // The prefix is greedy, so the operand is the text after the last GOTO or CALL.
    if (boost::regex_match(operand, m, kJump)) operand = m[2].str();
    operand = TrimBlanks(operand);
    // "$", "$+n" and "$-n" are relative to the instruction's own address. n is decimal digits read
    // as hexadecimal, at most eight of them. For example, address 1FF0 with "$+10" gives 2000.
    if (boost::regex_match(operand, m, kRelative)) {
        uint32_t target = address;
        std::string sign = m[1].str(), digits = TrimBlanks(m[2].str());
        uint32_t offset = digits.empty() ? 0 : static_cast<uint32_t>(std::stoul(digits.substr(0, 8), nullptr, 16));
        if (sign == "+") target += offset;
        else if (sign == "-") target -= offset;
        // The target wraps into 16 bits, so "$-1" at address 0 gives FFFF.
        return target & 0xFFFF;
    }
    // Without symbols, only $-relative targets are known.
    if (!symbols) return std::nullopt;
    auto it = symbols->find(operand);
    if (it == symbols->end()) return std::nullopt;
    return it->second;
}

}  // namespace

void CCodeGenerator::CheckFarJumps(const std::string& source) {
    auto lines = ReadTextLines(source);
    if (!lines) return;
    for (std::size_t i = 0; i < lines->size(); ++i) {
        // The error is reported at the skip's own line, counted from 1.
        if (!HoldsSkip(ToUpperAscii((*lines)[i]))) continue;
        std::size_t next = i + 1;
        while (next < lines->size() && IsEmptyOrComment((*lines)[next])) ++next;
        // A skip with no code line after it ends the scan of the source.
        if (next >= lines->size()) return;
        std::string upper = ToUpperAscii((*lines)[next]);
        if (HoldsWord(upper, "AGOTO") || HoldsWord(upper, "ACALL")) {
            Show(TextF("build.far_jump", source.c_str(), static_cast<int>(i + 1), Text("ide.10019").c_str()));
            ++ErrorCount;
        }
        i = next;  // the tested line is not examined as a skip itself
    }
}

int CCodeGenerator::CheckListingJumps(const std::string& upperName) {
    fs::path output = in_.projectDir / "output";
    fs::path cofv = output / (in_.projectName + ".cofv");
    DebugProject project = DebugProjectOf(in_);
    auto dump = ReadFileBytes(cofv);
    std::optional<std::vector<_LINEINFO>> lineTable;
    SymbolValues symbols;
    // When the dump cannot be opened, only the box is shown: the listing is still scanned, but
    // with no line table no jump is reported.
    if (!dump) {
        Box(TextF("build.open_failed", cofv.c_str()));
    } else {
        lineTable = debuginfo::BuildLineTable(*dump, project, true);
        symbols = ListingSymbols(project);
    }
    // output/<upperName>.lst is found whatever the case of its name.
    auto listingPath = FindCaseInsensitive(output, upperName + ".lst");
    auto lines = listingPath ? ReadTextLines(*listingPath) : std::nullopt;
    if (!lines) return 0;
    static const boost::regex kJumpLine(
        "([0-9a-fA-F]{6})\\s+[0-9a-fA-F]{4}\\s+(goto|call)\\s+0[xX]*[A-Fa-f0-9]*\\s+([\\d\\D]+)");
    for (const auto& line : *lines) {
        boost::smatch m;
        if (!boost::regex_match(line, m, kJumpLine)) continue;
        // The line format is a six-digit address, a four-digit word, goto or call, a number, and
        // then the operand text that JumpTarget reads.
        uint32_t address = static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)) & 0xFFFF;
        auto target = JumpTarget(m[3].str(), address, lineTable ? &symbols : nullptr);
        // A jump is reported only when exactly one of its address and its target lies below word
        // 8192. For example, 1FF0 -> 2000 is reported, but 0100 -> 1FF0 is not.
        if (!target || (address < 8192) == (*target < 8192)) continue;
        if (!lineTable) continue;
        // The first line-table entry at the jump's address gives the source and line. An entry
        // whose file index is out of range suppresses the report.
        for (const auto& e : *lineTable) {
            if (e.address != address) continue;
            if (e.file >= 0 && e.file < static_cast<int>(in_.sources.size())) {
                Show(TextF("build.listing_jump", in_.sources[static_cast<std::size_t>(e.file)].c_str(), e.line,
                           Text("ide.10018").c_str()));
                ++ErrorCount;
            }
            break;
        }
    }
    // This is the whole build's error count, not only this check's. A missing or unreadable
    // listing returns 0 whatever that count is.
    return ErrorCount;
}

}  // namespace qx
