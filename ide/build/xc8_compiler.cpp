/*
 * Finds the XC8 program a C build runs. Xc8PathSetting reads [XC8] Path from the user's profile
 * and falls back to the installation's settings. ResolveXc8Compiler turns that value into a
 * runnable file, or into a failure message.
 */
#include "ide/build/xc8_compiler.h"

#include <unistd.h>

#include "common/ini/ini.h"
#include "common/platform/install_folder.h"
#include "common/platform/profile.h"
#include "common/text/text.h"

namespace qx {
namespace {

bool Runnable(const fs::path& p) {
    std::error_code ec;
    // A file counts as runnable when it is a regular file that the current process may execute.
    // Errors count as not runnable.
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

std::string Xc8PathSetting(const fs::path& install, const UserProfile* profile) {
    constexpr std::string_view kUnset = "\x01";  // no user sets this as a path
    if (profile) {
        std::string value = profile->GetString("XC8", "Path", kUnset);
        // Any value the profile holds wins here, including an empty one.
        if (value != kUnset) return value;
    }
    auto ini = ReadInstallSettings(install);
    if (!ini) return {};
    return ini->GetString("XC8", "Path", "");
}

Result<fs::path> ResolveXc8Compiler(const fs::path& install, const fs::path& toolFolder, const UserProfile* profile) {
    std::string setting = Xc8PathSetting(install, profile);
    // An empty setting picks the tool folder's bin/xc8.exe, without checking that it exists.
    if (setting.empty()) return toolFolder / "bin" / "xc8.exe";
    fs::path named = NativeSeparators(setting);
    if (Runnable(named)) return named;
    // When the setting does not name a runnable file, it is taken as a folder and its bin/xc8,
    // then its bin/xc8.exe, is tried.
    for (const char* program : {"xc8", "xc8.exe"}) {
        fs::path inside = named / "bin" / program;
        if (Runnable(inside)) return inside;
    }
    return Result<fs::path>::Fail(TextF("build.xc8_missing", setting.c_str()));
}

}  // namespace qx
