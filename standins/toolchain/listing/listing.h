// Listings of the family tools. An instruction line reads
//   "00001F   8005     goto 0x5               GOTO   start ; comment"
// (word address, word, disassembly, source text); the second word of a two-word instruction
// gets a line of its own with address and word only; a source line without code is carried
// through behind one blank. The symbol table section is "SYMBOL TABLE", one header line, one
// "name value" line per symbol (value hexadecimal) and an empty line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "standins/toolchain/objfile/object.h"

namespace qx::tc {

void AppendListingLines(const ObjectFile& obj, const std::vector<uint32_t>& base,
                        const std::vector<std::array<uint16_t, 2>>& words, int core,
                        std::string& out);

void AppendSymbolTable(const std::vector<std::pair<std::string, int64_t>>& symbols,
                       std::string& out);

// The listing of one object: its lines and its symbols (labels at `base`).
std::string SourceListing(const ObjectFile& obj, const std::vector<uint32_t>& base,
                          const std::vector<std::array<uint16_t, 2>>& words,
                          const std::vector<std::pair<std::string, int64_t>>& symbols);

}  // namespace qx::tc
