// Encoding, operand extraction and listing text of the PIC18-like core's operand forms
// (isa.cpp hands rows of Core::k18 to these). Texts follow the PIC18 translation's formats:
// lower-case mnemonic, a blank, operands as "0x%X" / "%d" joined by "," without blanks.
#pragma once

#include "standins/toolchain/isa/isa.h"

namespace qx::isa {

Result<Words> EncodeP18(const OpcodeRow& row, const Operands& ops);
Operands ExtractP18(const OpcodeRow& row, uint16_t w1, uint16_t w2);
std::string DisassembleP18(const OpcodeRow& row, const Operands& ops);

}  // namespace qx::isa
