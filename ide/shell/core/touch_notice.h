// The touch-library notice after a project is opened: the project's library files (".LPP",
// ".O", ".A") are searched for the text "Touch_Lib<n>_V<version>"; the published versions come
// as an INI text (section <device model>_Touch<n>, keys Version, Device, Message1, Message2).
// The notice task (RunTouchNoticeTask) fetches that text from the maker's web server, passes it
// through lnk/TouchCheck.txt of the project and decides the message.
// None of these fail: unreadable files are not examined, and a failed fetch, a status other
// than 200 or an unwritable check file give no message.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/ini/ini.h"
#include "common/net/http_fetch.h"
#include "common/platform/files.h"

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

// --- The notice task -------------------------------------------------------------------------
inline constexpr const char* kTouchVersionPath = "/Touch_Demo_Version.txt";

// Fetches one path from the web server (HttpGet in the program, a stand-in in tests).
using TouchFetch = std::function<Result<HttpReply>(const std::string& path)>;

// What the task reads: copies of the project's fields, so the task never touches the project.
struct TouchTask {
    fs::path projectFolder;
    std::string deviceName;     // the device model's name
    std::string catalogueName;  // the chip's catalogue name
    TouchLibrary library;
};

// Runs the task on the calling thread: the message to show, or empty.
std::string RunTouchNoticeTask(const TouchTask& task, const TouchFetch& fetch);

}  // namespace qx
