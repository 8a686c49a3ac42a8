// The family assembler: one source file (with its INCLUDE files) into one object.
// Pass 1 reads the lines, follows INCLUDE, conditionals and ORG, and places every label;
// pass 2 turns operands into expressions, folds what is constant and checks ranges.
// Every problem becomes a message in `diag` (code list in messages.h); Assemble returns the
// object only when no error was reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/platform/files.h"
#include "standins/toolchain/objfile/object.h"
#include "standins/toolchain/support/diag.h"

namespace qx::tc {

struct AsmOptions {
    std::string source;                     // as given on the command line
    std::vector<std::string> include_dirs;  // -I folders, searched after the source's folder
    int radix = 10;
    int core = 0;  // 14, 16 or 18 when the device is known, else 0 (checked again by the linker)
    bool allow_include = true;  // false: INCLUDE is an error (text assembled from memory)
};

std::optional<ObjectFile> Assemble(const AsmOptions& options, Diagnostics& diag);

// Assembles source text held in memory (the fuzz target and tests); INCLUDE still reads files.
std::optional<ObjectFile> AssembleText(std::string_view text, const AsmOptions& options,
                                       Diagnostics& diag);

}  // namespace qx::tc
