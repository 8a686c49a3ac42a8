// Symbols of the family assembler's source listings: after the "SYMBOL TABLE" line (compared
// without regard to case) and one header line, "name value" lines (value hexadecimal) up to the
// first empty line; lines that begin with a blank or hold "," are skipped. Never fails.
#pragma once

#include <string_view>

#include "ide/debuginfo/debug_records.h"

namespace qx::debuginfo {

// Adds each symbol (address = value, size 1); a name already in the table is left as it is.
void ReadAsmListingSymbols(std::string_view listing, SymbolTable& symbols);

}  // namespace qx::debuginfo
