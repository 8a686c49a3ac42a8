// The emulator's firmware: the "Firmware Version..." box, the update reminder (a check run after
// the download's version gate and a background task that fetches the published update log), and
// the launcher of the firmware-upgrade tool found in the installation's "bin" folder.
//
// Nothing here throws. The version box shows the "not connected" text when the emulator cannot
// be reached; the reminder's failures (no emulator, no server, a status other than 200) show
// nothing and only move the next check a week on; the launcher returns NotFound or Failed.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/hid/hid.h"
#include "common/net/http_fetch.h"
#include "common/platform/files.h"
#include "common/platform/profile.h"

namespace qx {

class CDevice;
class CEmulator;
class Host;

inline constexpr const char* kUpdateLogPath = "/gongju/qx-link/QX-LINK_UpdateLog.txt";
inline constexpr std::time_t kReminderInterval = 604800;  // 7 days
inline constexpr std::chrono::milliseconds kReminderShutdownWait{10000};

// --- "Firmware Version..." ---

struct FirmwareVersionInfo {
    bool connected = false;
    std::string deviceName;  // name of the device-table entry that was opened
    std::string version;
    std::array<uint8_t, 2> chipId{};  // reply bytes 3 and 2, in that order
};

// Opens the emulator, SetChipMode, GetFirmwareVersion, GetChipId with the identity block built
// for the emulator (MemType unadjusted), closes it. `connected` is false when any step fails.
FirmwareVersionInfo QueryFirmwareVersion(CEmulator& emulator, const CDevice& device);
// Text 10026 filled in, or 10027 when not connected.
std::string FirmwareVersionText(const FirmwareVersionInfo& info);
// The query and its information box.
void ShowFirmwareVersion(CEmulator& emulator, const CDevice& device, Host& host);

// --- Update reminder ---

// User settings section "VersionChecking": State (default 0) and Time (seconds since 1970,
// default `now`).
struct ReminderSettings {
    int state = 0;
    std::time_t time = 0;
};
ReminderSettings LoadReminderSettings(const UserProfile& profile, std::time_t now);
void StoreReminderSettings(UserProfile& profile, const ReminderSettings& settings);

// Whether the reminder task is due. State 0: when `now` is at or after Time. State 1: when the
// month of Time (local time) lies before the current month; `settings.state` then becomes 0.
// Never due with the switch (FWUPDATANOTICE) off.
bool ReminderDue(ReminderSettings& settings, bool noticeOn, std::time_t now);

// The published version of an update log: from the first "V" up to, not including, the next
// blank (space, tab or line end) or "-"; empty when there is no "V" or nothing follows it.
std::string PublishedVersion(std::string_view log);

// What the last reminder task found: the published version (empty when the log could not be
// fetched, its status was not 200, or it holds no version), the fetch error, and whether the
// balloon was due.
struct ReminderOutcome {
    std::string published;
    std::string error;
    bool newer = false;
};

// Fetches the update log and takes its published version; an error Result when the fetch fails
// or the status is not 200.
Result<std::string> FetchPublishedVersion(const WebServer& server);

class FirmwareUpdateReminder {
public:
    using Clock = std::function<std::time_t()>;
    // Called on the task's thread with the reminder's lock held: it only posts the balloon to
    // the user-interface thread and never calls back into the reminder.
    using Notify = std::function<void()>;

    FirmwareUpdateReminder(WebServer server, bool noticeOn, ReminderSettings settings, Notify notify,
                           Clock clock = {});
    ~FirmwareUpdateReminder();  // waits up to kReminderShutdownWait for a running task
    FirmwareUpdateReminder(const FirmwareUpdateReminder&) = delete;
    FirmwareUpdateReminder& operator=(const FirmwareUpdateReminder&) = delete;

    // The check the download runs after its version gate: opens the emulator (nothing more
    // when that fails; an opening the caller holds is reused and left open), keeps its firmware
    // version text, applies the rules and starts the task. True when the task was started.
    bool Check(CEmulator& emulator);
    // The same rules for a version text already read.
    bool CheckVersion(const std::string& firmwareVersion);

    // Waits for a running task; true when none is running any more. A task still running at
    // the limit is left to finish on its own and never calls `notify` afterwards.
    bool WaitForTask(std::chrono::milliseconds limit);

    ReminderSettings Settings() const;  // Time as the task left it
    ReminderOutcome LastOutcome() const;
    std::string LastSeenVersion() const;
    bool TaskRunning() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    WebServer server_;
    bool noticeOn_;
    Clock clock_;
};

// --- "Firmware Update" ---

// The first regular file (by name) in the installation's "bin" folder (folder name compared
// without regard to case) whose name begins with exactly "Upgrade" and ends in ".exe" in any
// case; nullopt when there is none.
std::optional<fs::path> FindUpgradeTool(const fs::path& install);

// The USB ids of the attached device, handed to the tool so that it upgrades that device.
struct UsbIds {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};
// The ids of the first present entry of `table` (the device is opened and closed again);
// nullopt when none is present.
std::optional<UsbIds> AttachedDeviceIds(const HidDeviceTable& table);
// The tool's arguments for the ids: "--vid", "XXXX", "--pid", "XXXX" (hexadecimal); none
// without ids (the tool then keeps its preset ids).
std::vector<std::string> UpgradeToolArguments(const std::optional<UsbIds>& ids);

enum class UpgradeLaunch { NotFound, Started, Failed };
// Starts the tool with `args` in a process group of its own and does not wait for it (the child
// is reaped in the background). Failed when it cannot be started (e.g. not executable).
UpgradeLaunch StartUpgradeTool(const fs::path& tool, const std::vector<std::string>& args = {});
// The command: nothing when there is no tool, box 10010 when starting fails.
UpgradeLaunch LaunchFirmwareUpgrade(const fs::path& install, Host& host, const std::optional<UsbIds>& ids = std::nullopt);

}  // namespace qx
