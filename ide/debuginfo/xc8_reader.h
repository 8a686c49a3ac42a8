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

// Name -> address and section of the map lines "name section address" (address hexadecimal;
// the first line of a name wins).
class Xc8MapIndex {
public:
    struct Entry {
        uint32_t address = 0;
        std::string section;
    };
    explicit Xc8MapIndex(std::string_view map);
    std::optional<uint32_t> Find(const std::string& name) const;
    const Entry* FindEntry(const std::string& name) const;
    // The shortest name that begins with `prefix` and lies at `address` (the name itself when it
    // is there); empty when there is none.
    std::string Complete(const std::string& prefix, uint32_t address) const;

private:
    std::unordered_map<std::string, Entry> entries_;
};

// Adds the variables of `sdb` (functions and constant arrays in program memory are skipped);
// a variable's address comes from the map, else from an absolute "@address" in its record;
// a variable with neither is left out.
void ReadSdbSymbols(std::string_view sdb, const Xc8MapIndex& map, SymbolTable& symbols);

// The functions of the map's "name CODE start selector size" lines: end = start + size - 2.
// `mainAddress` gets the start of "_main". The map's symbol list mends two things of that table:
// a name cut to the map's column width is completed from the symbol at the same address, and a
// function whose "__end_of" symbol lies outside that range (a PIC18 interrupt function: the
// vector holds a few instructions, the body sits in its own section) gets the body's range,
// from the section's "__p" start symbol to the end symbol.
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
