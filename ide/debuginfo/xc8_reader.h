// The XC8 build products: variables of the ".sdb" file with their addresses from the ".map"
// file, the function table from the map (PIC18 mode) or from the function lines of the dump
// (PIC14 mode), and the C lines of each function from the dump's line tables.
// Readers take text; records of another shape are skipped (a regular expression that gives up
// on a pathological line counts as no match). Nothing here fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ide/debuginfo/debug_records.h"
#include "ide/debuginfo/debug_text.h"

namespace qx::debuginfo {

// Name -> address of the map lines "name section address" (address hexadecimal; the first line
// of a name wins).
class Xc8MapIndex {
public:
    explicit Xc8MapIndex(std::string_view map);
    std::optional<uint32_t> Find(const std::string& name) const;

private:
    std::unordered_map<std::string, uint32_t> addresses_;
};

// Adds the variables of `sdb` (functions and constant arrays in program memory are skipped);
// a variable's address comes from the map, else from an absolute "@address" in its record;
// a variable with neither is left out.
void ReadSdbSymbols(std::string_view sdb, const Xc8MapIndex& map, SymbolTable& symbols);

// The functions of the map's "name CODE start selector size" lines: end = start + size - 2.
// `mainAddress` gets the start of "_main".
std::vector<stru_FunctionInfo> ReadXc8Functions(std::string_view map, std::optional<uint32_t>& mainAddress);

// Gives every function the lines of the dump entries inside its range: the first entry sets
// the first line and the file, later ones the last line.
void AssignFunctionLines(std::vector<stru_FunctionInfo>& functions, std::string_view dump,
                         const fs::path& projectDir, const SourceIndex& sources);

// PIC14 mode: the function lines "name CODE firstline(hex) start(hex) lines(dec) path" that the
// build writes into the dump.
std::vector<stru_FunctionInfo> ReadPic14Functions(std::string_view dump, const SourceIndex& sources,
                                                  std::optional<uint32_t>& mainAddress);

}  // namespace qx::debuginfo
