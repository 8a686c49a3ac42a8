// The two look-ups the listing-jump check needs from a finished assembly build: the line table
// of the debug dump output/{N}.cofv (code address -> source index and line) and the symbol
// table of the sources' listings (name -> value, names compared without regard to case, the
// first value of a name kept). The readers follow the debug-information formats: a dump starts
// with "COFF", its "Line Number Table" sections hold "line address path" lines up to an empty
// line; a listing's "SYMBOL TABLE" section, after one header line (and blank lines under it),
// holds "name value" lines up to an empty line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/files.h"

namespace qx {

struct BuildLineEntry {
    uint32_t address = 0;
    int line = 0;
    int file = -1;  // index into the project's source list, -1 when unknown
};

// nullopt when the dump cannot be opened; an empty table when it does not start with "COFF".
std::optional<std::vector<BuildLineEntry>> ReadDumpLineTable(const fs::path& cofv,
                                                             const std::vector<std::string>& sources,
                                                             const fs::path& projectDir);

using SymbolValues = std::map<std::string, uint32_t>;  // upper-cased name -> value
// Adds the symbols of one listing; false when the listing cannot be read.
bool ReadListingSymbols(const fs::path& listing, SymbolValues& symbols);

// The index of `path` in `sources` (compared without regard to case), or -1.
int SourceIndexOf(const std::vector<std::string>& sources, const std::string& path);

}  // namespace qx
