// Reading XC8's PIC14-mode listing: each numbered line taken apart into the kinds the PIC14
// translation works on, and the tables it needs before the pass (the code addresses that keep
// an explicit origin, and the data symbols with their PIC data addresses).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qx::build {

enum class Pic14LineKind { Other, Section, FunctionHeader, Summary, CodeLabel, CMarker, Instruction };

struct Pic14Line {
    Pic14LineKind kind = Pic14LineKind::Other;
    std::string_view name;    // section, function or label name
    uint32_t address = 0;     // label and instruction lines
    std::string_view file;    // C-line marker: ";main.c:"
    std::string_view number;  // C-line marker: "12:"
    std::string_view text;    // C-line marker: the C text
    uint16_t words[5] = {};   // instruction lines: up to five code words
    int wordCount = 0;
    std::string_view mnemonic, operand;
};

Pic14Line ReadPic14Line(std::string_view line);

// `line N in file "path"` of a function's comment block: the path, or an empty view.
std::string_view FunctionFilePath(std::string_view line);

struct Pic14DataSymbol {
    uint32_t address = 0;
    uint32_t size = 0;
};
using Pic14Symbols = std::map<std::string, Pic14DataSymbol, std::less<>>;

struct Pic14Tables {
    std::set<uint32_t> absolute;  // code addresses of "_absaddr set" lines
    Pic14Symbols data;            // btemp and the labels of COMMON and BANK sections
    bool hasBtemp = false;
};

Pic14Tables ReadPic14Tables(const std::vector<std::string_view>& lines);

// The data symbol an operand names: the first run of letters, digits, "_", "?", "@" and "$"
// that starts at the first letter, digit, "_" or "?"; nullptr when it names none.
const Pic14DataSymbol* FindDataSymbol(const Pic14Symbols& symbols, std::string_view operand);

}  // namespace qx::build
