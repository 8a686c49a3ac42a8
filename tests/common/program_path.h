// Finds an outside program (gpasm, gplink, gpsim, ...) the way a shell would: the first folder
// of PATH that holds it. Tests that need a referee skip when it is absent.
#pragma once

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "common/platform/files.h"

namespace qx::test {

inline std::optional<fs::path> OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::error_code ec;
        fs::path p = fs::path(dir) / name;
        if (!dir.empty() && fs::exists(p, ec)) return p;
    }
    return std::nullopt;
}

}  // namespace qx::test
