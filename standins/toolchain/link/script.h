// Linker scripts lkr/<device>.lkr:
//   CORE 14|16
//   CODEPAGE NAME=<name> START=<addr> END=<addr> [PROTECTED]
//   DATABANK NAME=<name> START=<addr> END=<addr> [PROTECTED]
// Addresses are word addresses (code) or data addresses, "0x" hex or decimal; '#' and "//"
// start comments. ParseScript reports every bad line to `diag` and returns nullopt then.
#pragma once

#include <algorithm>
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

// First fit: the lowest address in the first unprotected range of `ranges` where `size` units
// fit, inside that one range and clear of every `used` span (members start and end,
// inclusive); nullopt when there is none.
template <class Span>
std::optional<uint32_t> FirstFit(const std::vector<ScriptRange>& ranges, uint32_t size,
                                 const std::vector<Span>& used) {
    for (const ScriptRange& r : ranges) {
        if (r.is_protected) continue;
        for (uint64_t at = r.start; at + size - 1 <= r.end;) {
            auto clash = std::find_if(used.begin(), used.end(), [&](const Span& u) {
                return u.start <= at + size - 1 && at <= u.end;
            });
            if (clash == used.end()) return static_cast<uint32_t>(at);
            at = uint64_t{clash->end} + 1;
        }
    }
    return std::nullopt;
}

}  // namespace qx::tc
