// The debug object (.cof) the linker writes and the dumper prints: source files, the line
// table (line -> word address), the symbols with final values and the placed sections.
// Text form, first line "QXCOF 1". ParseDebugObject returns a failed Result naming the first
// bad line; DumpDebugObject makes the text the IDE reads ("COFF File and Optional Headers",
// "Line Number Table", "Symbol Table").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/result.h"

namespace qx::tc {

struct DebugObject {
    struct LineEntry {
        uint32_t file;
        uint32_t line;
        uint32_t address;
    };
    struct SymbolEntry {
        std::string name;
        int64_t value;
        bool label;  // code label, else constant
    };
    struct SectionEntry {
        uint32_t start;
        uint32_t size;
        std::string object;
    };
    int core = 16;
    std::vector<std::string> files;
    std::vector<LineEntry> lines;
    std::vector<SymbolEntry> symbols;
    std::vector<SectionEntry> sections;
};

std::string SerializeDebugObject(const DebugObject& cof);
Result<DebugObject> ParseDebugObject(std::string_view text);
std::string DumpDebugObject(const DebugObject& cof, std::string_view path);

}  // namespace qx::tc
