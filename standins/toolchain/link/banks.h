// The bank check of the family linker: a BANKBSR0 / BANKBSR1 that names a variable (the object
// keeps the name, ObjItem::bank_symbol) must select the bank the variable was placed in.
#pragma once

#include "standins/toolchain/link/linker.h"

namespace qx::tc {

// After the data is placed: every bank selection whose variable lies in another bank than the
// one it selects is Warning[2012] at the instruction's source line, naming the variable and its
// address. Names that are not variables (constants, code labels) are not checked. Only the
// 14-bit and 16-bit cores have these instructions.
void CheckBankSelections(const LinkState& st, Diagnostics& diag);

}  // namespace qx::tc
