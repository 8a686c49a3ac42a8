// The text edits of the old compiler's fix-up pass (C tool-chain type 1), pure functions over
// file contents: the compiler writes a bank-0 selection before every access to a variable,
// including variables the linker then places in the second bank; the fix-up drops those
// selections from the generated assembly, which is then assembled and linked again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ide/debuginfo/oldc_reader.h"

namespace qx::build {

// The map's "Symbols" section, read as the debugger reads it.
using debuginfo::MapSymbol;
using debuginfo::ReadMapSymbols;

// True for a data symbol that the linker placed in the second RAM bank (0x100..0x1FF).
bool InSecondBank(const MapSymbol& symbol);

// The text without its first "\tradix dec".
std::string RemoveFirstRadixDec(std::string text);

// Removes every line that ends with "BANKBSR0\t" + name (the name must end the line: a longer
// name that starts with it is kept). Only the line and its own line end go; the last line of
// the text counts even without a line end. Returns the number of lines removed.
int RemoveBankSelects(std::string& text, std::string_view name);

}  // namespace qx::build
