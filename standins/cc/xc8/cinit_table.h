// PIC14: the places where SDCC's start-up code and gplink's initial-value table hold code
// addresses as plain numbers. The table (".cinit", at `_cinit`) is a record count followed by
// one record per initialised object: the address of its initial values in program memory, its
// address in data memory and its byte count, each a RETLW pair, low byte first; the start-up
// code loads the table's address with MOVLW pairs. XC8 writes such operands as low(label) /
// high(label) so that they follow the code when it moves; these are the operands to write and
// the labels they need.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "standins/cc/xc8/gplink_output.h"

namespace qx::cc {

struct CodeAddressOperands {
    std::map<uint32_t, std::string> operands;  // word address -> operand text
    std::map<uint32_t, std::string> labels;    // word address -> label the operands name
};

// `dataName` gives the listed data object at a data address ("" when there is none).
CodeAddressOperands CinitOperands(const GpMap& map, const std::map<uint32_t, uint16_t>& words,
                                  const std::function<std::string(uint32_t)>& dataName);

}  // namespace qx::cc
