/*
 * Finds the touch-library version embedded in a project's library files and compares it with
 * versions published as INI text on a web server. ScanTouchLibraries reads each library file and
 * collects what FindTouchLibrary finds. TouchNoticeText picks the message for one library.
 * RunTouchNoticeTask fetches the published text and loads it as an IniDocument through a temporary
 * file, then calls TouchNoticeText.
 */
#include "ide/shell/core/touch_notice.h"

#include <cctype>

#include "common/platform/files.h"

namespace qx {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLibraryFile(const std::string& upperPath) {
    // Suffix test on the upper-cased path.
    for (const char* ext : {".LPP", ".O", ".A"}) {
        std::string_view e(ext);
        if (upperPath.size() >= e.size() && upperPath.compare(upperPath.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

}  // namespace

std::optional<TouchLibrary> FindTouchLibrary(std::string_view bytes) {
    constexpr std::string_view kTag = "Touch_Lib";
    // Each occurrence is tried until one fits. "Touch_Lib2_V15" gives number "2" and version "15",
    // while "Touch_LibX" and "Touch_Lib2_Vx" are passed over. The bound requires at least one byte
    // after "_V".
    for (std::size_t at = bytes.find(kTag); at != std::string_view::npos; at = bytes.find(kTag, at + 1)) {
        std::size_t p = at + kTag.size();
        if (p + 3 >= bytes.size() || !IsDigit(bytes[p]) || bytes.substr(p + 1, 2) != "_V") continue;
        std::size_t v = p + 3;
        std::size_t end = v;
        while (end < bytes.size() && IsDigit(bytes[end])) ++end;
        if (end == v) continue;
        return TouchLibrary{std::string(1, bytes[p]), std::string(bytes.substr(v, end - v))};
    }
    return std::nullopt;
}

TouchScan ScanTouchLibraries(const std::vector<std::string>& files, const std::string& catalogueName) {
    TouchScan scan;
    std::string chip = ToUpperAscii(catalogueName);
    for (const auto& file : files) {
        std::string upper = ToUpperAscii(file);
        if (!IsLibraryFile(upper)) continue;
        auto bytes = ReadFileBytes(file);
        if (!bytes) continue;
        if (auto lib = FindTouchLibrary(*bytes)) scan.libraries.push_back(*lib);
        else if (!chip.empty() && upper.find(chip) != std::string::npos && upper.find("TOUCH") != std::string::npos)
            ++scan.localNotices;
    }
    return scan;
}

std::string TouchNoticeText(const IniDocument& published, const std::string& deviceName,
                            const std::string& catalogueName, const TouchLibrary& library) {
    // Device "M1" with library number "2" reads section "M1_Touch2".
    std::string section = deviceName + "_Touch" + library.number;
    std::string version = published.GetString(section, "Version");
    if (version == library.version) return {};
    std::string devices = ToUpperAscii(published.GetString(section, "Device"));
    std::string chip = ToUpperAscii(catalogueName);
    bool listed = false;
    // The upper-cased device list is split by "/". The chip counts as listed when an occurrence
    // ends at the list end or before a "/", as "ABC" does in "XYZ/ABC". Listed chips get Message1,
    // others Message2.
    for (std::size_t at = devices.find(chip); !chip.empty() && at != std::string::npos; at = devices.find(chip, at + 1)) {
        std::size_t end = at + chip.size();
        if (end == devices.size() || devices[end] == '/') listed = true;
    }
    return published.GetString(section, listed ? "Message1" : "Message2");
}

std::string RunTouchNoticeTask(const TouchTask& task, const TouchFetch& fetch) {
    auto reply = fetch(kTouchVersionPath);
    if (!reply || reply->status != 200) return {};
    // The published text passes through the project's lnk folder, as the check file.
    fs::path check = task.projectFolder / "lnk" / "TouchCheck.txt";
    std::error_code ec;
    fs::create_directories(check.parent_path(), ec);
    if (!WriteFileAtomic(check, reply->body, Durability::NoSync)) return {};
    auto published = IniDocument::Load(check.string());
    // The check file is removed before the load result is checked, so it does not stay behind
    // whichever way the load goes; a failed removal is ignored.
    fs::remove(check, ec);
    if (!published) return {};
    return TouchNoticeText(*published, task.deviceName, task.catalogueName, task.library);
}

}  // namespace qx
