// The launcher of the firmware-upgrade tool (see firmware_update.h).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "common/host/host.h"
#include "common/text/text.h"
#include "ide/emulator/firmware_update.h"

extern char** environ;

namespace qx {

namespace {

// The prefix must match case exactly while the suffix ignores case: "UpgradeTool.EXE" matches,
// "upgradeTool.exe" does not, and "Upgrade.exe" is the shortest name accepted.
bool IsUpgradeToolName(const std::string& name) {
    constexpr std::string_view prefix = "Upgrade";
    constexpr std::string_view suffix = ".exe";
    if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return EqualsNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

}  // namespace

std::optional<fs::path> FindUpgradeTool(const fs::path& install) {
    auto bin = FindCaseInsensitive(install, "bin");
    if (!bin) return std::nullopt;
    std::vector<fs::path> found;
    std::error_code ec;
    // A directory error ends the scan quietly, keeping whatever was found so far.
    for (fs::directory_iterator it(*bin, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read counts as not a regular file and is skipped.
        if (IsUpgradeToolName(it->path().filename().string()) && it->is_regular_file(typeError))
            found.push_back(it->path());
    }
    if (found.empty()) return std::nullopt;
    // The path that sorts first wins, so the choice does not depend on the order the directory
    // lists its entries.
    return *std::min_element(found.begin(), found.end());
}

std::optional<UsbIds> AttachedDeviceIds(const HidDeviceTable& table) {
    HidCurrentDevice current;
    // The ids are taken from the entry that OpenDevice fills in; the device is closed again at
    // once.
    if (OpenDevice(table, current) != kHidOk) return std::nullopt;
    CloseDevice(current);
    return UsbIds{current.vendorId, current.productId};
}

std::vector<std::string> UpgradeToolArguments(const std::optional<UsbIds>& ids) {
    if (!ids) return {};
    char vid[8], pid[8];
    // Four uppercase hex digits, zero-padded: vendor id 0x1a86 gives "1A86"; a 16-bit value never
    // needs more than four digits plus the terminator.
    std::snprintf(vid, sizeof vid, "%04X", ids->vendorId);
    std::snprintf(pid, sizeof pid, "%04X", ids->productId);
    return {"--vid", vid, "--pid", pid};
}

UpgradeLaunch StartUpgradeTool(const fs::path& tool, const std::vector<std::string>& args) {
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return UpgradeLaunch::Failed;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // The child gets its own process group (pgroup 0 means the child's own pid), every signal at
    // its default action and no signal blocked, whatever this process has set.
    int rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (rc == 0) rc = posix_spawnattr_setpgroup(&attr, 0);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &all);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
    std::string path = tool.string();
    // The arguments are copied because posix_spawn takes non-const char pointers; argv[0] is the
    // tool's path and the list ends with a null.
    std::vector<std::string> words = args;
    std::vector<char*> argv{path.data()};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A failure while setting the attributes skips the spawn; posix_spawn reports its error
    // through the return value, not errno.
    if (rc == 0) rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return UpgradeLaunch::Failed;
    // Nobody waits for the tool; a background waiter only collects its exit status.
    std::thread([pid] {
        int status = 0;
        // Retries when interrupted by a signal; reaping the child keeps it from lingering as a
        // zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return UpgradeLaunch::Started;
}

UpgradeLaunch LaunchFirmwareUpgrade(const fs::path& install, Host& host, const std::optional<UsbIds>& ids) {
    auto tool = FindUpgradeTool(install);
    if (!tool) return UpgradeLaunch::NotFound;
    UpgradeLaunch result = StartUpgradeTool(*tool, UpgradeToolArguments(ids));
    // NotFound returns without any box; only a failed start is reported to the user.
    if (result == UpgradeLaunch::Failed) host.Error(Text("ide.10010"), Text("common.error_caption"));
    return result;
}

}  // namespace qx
