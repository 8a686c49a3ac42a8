// Path helpers of the family tools: command-line paths may use '\' (the IDE's Windows form);
// files are found without regard to case. Functions return an empty path / nullopt on failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/files.h"

namespace qx::tc {

// '\' becomes '/'; surrounding double quotes are removed.
std::string ToolPath(std::string_view arg);
// The file as written, or, when that does not exist, with its components matched without
// regard to case; nullopt when neither exists as a regular file.
std::optional<fs::path> FindFile(const fs::path& path);
// The folder of the running program (from /proc/self/exe), or empty.
fs::path ProgramFolder();
// Reads the CORE line of a linker script; 0 when the script is missing or names none.
int ScriptCore(const fs::path& script);
// The linker script of a device next to the tools: <program folder>/../lkr/<device>.lkr.
std::optional<fs::path> DeviceScript(std::string_view device);

}  // namespace qx::tc
