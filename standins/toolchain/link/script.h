// Linker scripts lkr/<device>.lkr:
//   CORE 14|16
//   CODEPAGE NAME=<name> START=<addr> END=<addr> [PROTECTED]
//   DATABANK NAME=<name> START=<addr> END=<addr> [PROTECTED]
// Addresses are word addresses (code) or data addresses, "0x" hex or decimal; '#' and "//"
// start comments. ParseScript reports every bad line to `diag` and returns nullopt then.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standins/toolchain/support/diag.h"

namespace qx::tc {

struct ScriptRange {
    std::string name;
    uint32_t start = 0;
    uint32_t end = 0;  // inclusive
    bool is_protected = false;
};

struct LinkerScript {
    int core = 16;
    std::vector<ScriptRange> code;
    std::vector<ScriptRange> data;
};

std::optional<LinkerScript> ParseScript(std::string_view text, const std::string& path,
                                        Diagnostics& diag);

}  // namespace qx::tc
