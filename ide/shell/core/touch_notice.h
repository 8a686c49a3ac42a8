// The touch-library notice after a project is opened: the project's library files (".LPP",
// ".O", ".A") are searched for the text "Touch_Lib<n>_V<version>"; the published versions come
// as an INI text (section <device model>_Touch<n>, keys Version, Device, Message1, Message2).
// Pure functions; they never fail (unreadable files are not examined).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/ini/ini.h"

namespace qx {

struct TouchLibrary {
    std::string number;   // the library number (one digit)
    std::string version;  // the version digits
};

// The first "Touch_Lib([0-9])_V([0-9]+)" in the bytes.
std::optional<TouchLibrary> FindTouchLibrary(std::string_view bytes);

struct TouchScan {
    std::vector<TouchLibrary> libraries;  // to be checked against the published versions
    int localNotices = 0;                 // libraries without the text whose path names TOUCH and the chip
};
TouchScan ScanTouchLibraries(const std::vector<std::string>& files, const std::string& catalogueName);

// The message for one library, or empty when its version is the published one.
std::string TouchNoticeText(const IniDocument& published, const std::string& deviceName,
                            const std::string& catalogueName, const TouchLibrary& library);

}  // namespace qx
