// The line table: reading the "Line Number Table" sections of a debug dump, mapping the older
// C compiler's assembly lines back to C lines, and merging entries the way the debugger needs
// (one entry per address; the first address of a line wins).
// Readers take text and return what they found; lines of another shape are skipped, never an
// error.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/platform/files.h"
#include "ide/debuginfo/debug_records.h"
#include "ide/debuginfo/debug_text.h"

namespace qx::debuginfo {

// One "line address path" line of a dump, the path as written.
struct DumpEntry {
    int line = 0;
    uint32_t address = 0;
    std::string path;
};

// The entry of one dump line: decimal line, hexadecimal address (with or without "0x"), then
// the path (the rest of the line, which may hold blanks); nullopt for any other line.
std::optional<DumpEntry> ParseDumpEntry(std::string_view line);
// Every entry of every "Line Number Table" section (title compared without regard to case; the
// section ends at its first empty line).
std::vector<DumpEntry> ReadDumpEntries(std::string_view dump);

// The C line an older-compiler assembly line stands for: `asmLines` are the assembly file's
// lines, `line` the 1-based number of the instruction; the line before it must be the
// compiler's ";\t.line\t" comment, whose third tab field holds "number; file". Returns the
// C line number and the file name as written (quotes and blanks removed), or nullopt.
std::optional<std::pair<int, std::string>> CLineOfAsmLine(const std::vector<std::string>& asmLines,
                                                          int line);

class LineTableBuilder {
public:
    // An entry with the address of an existing one replaces its line and file; else an entry
    // whose line and file are already in the table is dropped; else it is appended.
    void Merge(const _LINEINFO& entry);
    std::vector<_LINEINFO> Take();

private:
    std::vector<_LINEINFO> table_;
    std::unordered_map<uint32_t, std::size_t> byAddress_;
    std::map<std::pair<int, int>, int> lineCount_;
};

// The line table of a dump text for `project`. `checkCoff`: the dump must start with "COFF",
// else the table is empty. Older-compiler builds map every entry back to its C line through
// the assembly files the entries name. Entries whose file is not in the project are dropped.
std::vector<_LINEINFO> BuildLineTable(std::string_view dump, const DebugProject& project, bool checkCoff);

}  // namespace qx::debuginfo
