// The XC8 compiler a C build runs. A user's own XC8 1.x installation is named by the setting
// [XC8] Path: in the user's profile (it overrides the installation) or in the installation's
// Bin/QXTOOLS.INI. The path may name the compiler's folder (its bin/xc8 or bin/xc8.exe is run)
// or the program itself. Without the setting the build runs the stand-in {T}/bin/xc8.exe. The
// command lines are the same either way.
#pragma once

#include <string>

#include "common/platform/files.h"
#include "common/platform/result.h"

namespace qx {

class UserProfile;

// The setting's value: the profile's when it has the key (an empty value there turns a path of
// the installation off), else the installation's; empty when neither sets it.
std::string Xc8PathSetting(const fs::path& install, const UserProfile* profile);

// The program to run. Fails with a message naming the setting's value when the setting names
// no runnable XC8.
Result<fs::path> ResolveXc8Compiler(const fs::path& install, const fs::path& toolFolder, const UserProfile* profile);

}  // namespace qx
