// The older C compiler's build products: the linker map's symbol section (compiler registers
// made local to their C file), the allocation blocks of local variables and the functions of
// the compiler's assembly output, with their C lines from its ";\t.line\t" comments.
// Readers take text; lines of another shape are skipped. Nothing here fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ide/debuginfo/debug_records.h"

namespace qx::debuginfo {

// The C line of a ";\t.line\t" comment: the third tab field holds "number; file" (the file may
// be quoted). Returns the number and the file name as written, or nullopt.
std::optional<std::pair<int, std::string>> ParseLineComment(std::string_view line);

// One line of the linker map's "Symbols" section: name, address, location (`program` or
// `data`) and the file the symbol's object was assembled from: the rest of the line after the
// storage field, blanks included ("" when the line has none).
struct MapSymbol {
    std::string name;
    uint32_t value = 0;
    std::string type;
    std::string file;
};

// The "Symbols" section of a linker map (title "Symbols", also "Symbols - ..."): the lines after
// the title and its two header lines up to the first empty line. Lines without a readable
// hexadecimal address are skipped. std::nullopt when the map has no such section.
std::optional<std::vector<MapSymbol>> ReadMapSymbols(std::string_view map);

// The symbols of the map's "Symbols" section: "name address class ... object" lines. A
// non-program symbol whose name starts with "r0x" gets "@" and the index of its C file (the
// object's file name with extension ".c", looked up among `sources` by file name).
class OldCMap {
public:
    OldCMap(std::string_view map, const std::vector<std::string>& sources);
    std::optional<uint32_t> Find(const std::string& name) const;
    // The first symbol whose whole name matches `pattern`.
    std::optional<std::pair<std::string, uint32_t>> FindMatching(const std::string& pattern) const;
    // Adds the data symbols (not "program", not a compiler register) to the symbol table.
    void AddGlobals(SymbolTable& symbols) const;

private:
    struct Entry {
        std::string name;
        uint32_t address = 0;
        bool program = false;
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, uint32_t> byName_;
};

// Adds the locals of every allocation block of one C file's assembly output; `fileIndex` is the
// C file's index in the project list.
void ReadOldCLocals(std::string_view asmText, int fileIndex, const OldCMap& map, SymbolTable& symbols);

// The functions of one C file's assembly output (sections "S_<stem>__<name>\tcode", named
// "_" + name, up to "; exit point of _" + name); start comes from the map's symbol of that
// name. `stem` is the C file's name without its extension.
std::vector<stru_FunctionInfo> ReadOldCFunctions(std::string_view asmText, const std::string& stem, int fileIndex,
                                                 const OldCMap& map);

}  // namespace qx::debuginfo
