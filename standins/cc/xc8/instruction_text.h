// An instruction line of the listing in XC8's style (lower-case mnemonic, operands without
// blanks, destinations "w"/"f"), from SDCC's assembly source or from gplink's disassembly.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace qx::cc {

// gplink's disassembly ("bcf     0x03, 0x5") as ("bcf", "3,5").
std::pair<std::string, std::string> FromDisassembly(const std::string& dis);
// The source of an instruction line; nothing for macros (BANKSEL, PAGESEL) and continuation words.
std::optional<std::pair<std::string, std::string>> FromSource(const std::string& source);

}  // namespace qx::cc
