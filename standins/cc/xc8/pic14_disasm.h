// PIC14 (mid-range) instruction words as listing text, for the code that has no listing lines
// of its own (SDCC's start-up code and run-time library): mnemonic and operands in XC8's style
// ("movwf", "32"; "goto", "l0123"). A CALL or GOTO target is named by `label(target)`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace qx::cc {

std::pair<std::string, std::string> DisassemblePic14(uint16_t word, uint32_t address,
                                                     const std::function<std::string(uint32_t)>& label);
// The word address a CALL or GOTO word jumps to within its 2K page, or -1 for other words.
long Pic14JumpTarget(uint16_t word, uint32_t address);

}  // namespace qx::cc
