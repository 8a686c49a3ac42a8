// Path helpers of the family tools.
#include "standins/toolchain/support/paths.h"

#include <sstream>
#include <system_error>

namespace qx::tc {

// Quotes are removed only when both ends hold one and the text has at least two characters, so a
// lone '"' stays; every backslash then becomes '/', e.g. "\"a\\b.asm\"" gives a/b.asm.
std::string ToolPath(std::string_view arg) {
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
    std::string s(arg);
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    return s;
}

// Tries the path as written first and matches case only when that is not a regular file; the
// error_code overloads turn failures into false instead of exceptions.
std::optional<fs::path> FindFile(const fs::path& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path;
    const fs::path resolved = ResolveCaseInsensitive(path);
    if (fs::is_regular_file(resolved, ec)) return resolved;
    return std::nullopt;
}

fs::path ProgramFolder() {
    std::error_code ec;
    // Any error reading the link yields an empty path.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

// The first line whose first word is CORE in any case and whose second word is 14, 16 or 18 wins;
// a CORE line with another value is skipped and the search goes on.
int ScriptCore(const fs::path& script) {
    auto text = ReadFileBytes(script);
    if (!text) return 0;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        int core = 0;
        if (words >> key && EqualsNoCase(key, "CORE") && words >> core && (core == 14 || core == 16 || core == 18))
            return core;
    }
    return 0;
}

std::optional<fs::path> DeviceScript(std::string_view device) {
    const fs::path folder = ProgramFolder();
    if (folder.empty() || device.empty()) return std::nullopt;
    // Looks one folder above the program, in lkr, through FindFile, so the file name's case may
    // differ; an empty device or program folder gives nullopt.
    return FindFile(folder.parent_path() / "lkr" / (std::string(device) + ".lkr"));
}

}  // namespace qx::tc
