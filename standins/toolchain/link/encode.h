// Turning one object item into program words: evaluates its operand expressions with a symbol
// look-up, checks every field and encodes it for the chip's core. Shared by the assembler (for
// its listing and early range checks) and the linker (for the image).
// Returns an Error whose message says which operand is wrong; `cross_page` is set when a
// GOTO/CALL target lies outside the instruction's page (encoded with the page bits dropped).
#pragma once

#include "standins/toolchain/asm/expr.h"
#include "standins/toolchain/isa/isa.h"
#include "standins/toolchain/objfile/object.h"

namespace qx::tc {

struct EncodeNote {
    bool cross_page = false;
};

Result<isa::Words> EncodeItem(const ObjItem& item, isa::Core core, uint32_t address,
                              const SymbolLookup& lookup, EncodeNote& note);

// Range of a value for an operand of `form` at position `index` (literal, register, ...):
// false with a message when it does not fit.
Status CheckOperandRange(isa::Form form, size_t index, int64_t value);

// The value an operand is encoded from: on the 14- and 16-bit cores a data address (a variable
// placed above 0xFF) keeps the bits of the register field, the bank being BSR's business; any
// other value stands as it is. Check ranges after this.
int64_t OperandFieldValue(isa::Core core, isa::Form form, size_t index, int64_t value);

}  // namespace qx::tc
