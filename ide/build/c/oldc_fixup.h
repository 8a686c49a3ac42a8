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

namespace qx::build {

// One line of the linker map's "Symbols" section: name, address, location (`program` or
// `data`) and the file the symbol's object was assembled from: the rest of the line after the
// storage field, blanks included ("" when the line has none).
struct MapSymbol {
    std::string name;
    uint32_t value = 0;
    std::string type;
    std::string file;
};

// The "Symbols" section of a linker map: the lines after the title and its two header lines up
// to the first empty line. Lines without a readable hexadecimal address are skipped.
// std::nullopt when the map has no such section.
std::optional<std::vector<MapSymbol>> ReadMapSymbols(std::string_view map);

// True for a data symbol that the linker placed in the second RAM bank (0x100..0x1FF).
bool InSecondBank(const MapSymbol& symbol);

// The text without its first "\tradix dec".
std::string RemoveFirstRadixDec(std::string text);

// Removes every line that ends with "BANKBSR0\t" + name (the name must end the line: a longer
// name that starts with it is kept). Only the line and its own line end go; the last line of
// the text counts even without a line end. Returns the number of lines removed.
int RemoveBankSelects(std::string& text, std::string_view name);

}  // namespace qx::build
