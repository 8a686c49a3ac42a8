// The "Firmware Version..." box and the update reminder (see firmware_update.h).
#include "ide/emulator/firmware_update.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/host/host.h"
#include "common/ini/ini.h"
#include "common/text/text.h"
#include "ide/emulator/cemulator.h"
#include "ide/emulator/firmware_version.h"

namespace qx {

namespace {

constexpr const char* kSection = "VersionChecking";

std::time_t SystemNow() { return std::time(nullptr); }

}  // namespace

FirmwareVersionInfo QueryFirmwareVersion(CEmulator& emulator, const CDevice& device) {
    FirmwareVersionInfo info;
    // When the emulator cannot be opened, the info comes back empty with connected false.
    if (emulator.Open() != 0) return info;
    std::string version;
    uint16_t chipId = 0;
    // GetFirmwareVersion sends SetChipMode first.
    bool ok = emulator.GetFirmwareVersion(version) == 0 &&
              emulator.GetChipId(MakeChipIdentity(device, IdentityUse::Emulator), chipId) == 0;
    // The name is taken before closing, so it is filled in even when a query step failed.
    info.deviceName = emulator.DeviceName();
    emulator.Close();
    if (!ok) return info;
    info.connected = true;
    info.version = version;
    // The 16-bit id is split high byte first: 0x1234 gives {0x12, 0x34}.
    info.chipId = {static_cast<uint8_t>(chipId >> 8), static_cast<uint8_t>(chipId & 0xFF)};
    return info;
}

std::string FirmwareVersionText(const FirmwareVersionInfo& info) {
    if (!info.connected) return Text("ide.10027");
    return TextF("ide.10026", info.deviceName.c_str(), info.version.c_str(), static_cast<unsigned>(info.chipId[0]),
                 static_cast<unsigned>(info.chipId[1]));
}

void ShowFirmwareVersion(CEmulator& emulator, const CDevice& device, Host& host) {
    host.Info(FirmwareVersionText(QueryFirmwareVersion(emulator, device)), Text("firmware.version_caption"));
}

ReminderSettings LoadReminderSettings(const UserProfile& profile, std::time_t now) {
    ReminderSettings settings;
    settings.state = profile.GetInt(kSection, "State", 0);
    auto time = ParseProfileNumber(profile.GetString(kSection, "Time"));
    // A missing or unreadable Time becomes `now`, so with state 0 the reminder is due at once.
    settings.time = time ? static_cast<std::time_t>(*time) : now;
    return settings;
}

void StoreReminderSettings(UserProfile& profile, const ReminderSettings& settings) {
    profile.SetInt(kSection, "State", settings.state);
    profile.SetInt(kSection, "Time", static_cast<long long>(settings.time));
}

bool ReminderDue(ReminderSettings& settings, bool noticeOn, std::time_t now) {
    if (!noticeOn) return false;
    if (settings.state == 0) return now >= settings.time;
    if (settings.state != 1) return false;
    std::tm then{}, today{};
    // Both times are compared as local calendar months: with Time in December of the previous year
    // and now in January, the month keys differ by one and the reminder is due.
    localtime_r(&settings.time, &then);
    localtime_r(&now, &today);
    // A month before the current one, counting the year: a Time in a later year is not due.
    if (then.tm_year * 12 + then.tm_mon >= today.tm_year * 12 + today.tm_mon) return false;
    // Being due in state 1 also switches to state 0, so later checks follow the Time rule.
    settings.state = 0;
    return true;
}

std::string PublishedVersion(std::string_view log) {
    // Only the first "V" counts: "QX V2.1-beta" yields "V2.1".
    std::size_t start = log.find('V');
    if (start == std::string_view::npos) return {};
    std::size_t end = log.find_first_of(" \t\r\n-", start + 1);
    if (end == start + 1 || start + 1 == log.size()) return {};  // a "V" with no number after it
    // When no terminator follows, npos as the length takes the rest of the log.
    return std::string(log.substr(start, end == std::string_view::npos ? end : end - start));
}

Result<std::string> FetchPublishedVersion(const WebServer& server) {
    auto reply = HttpGet(server, kUpdateLogPath);
    if (!reply) return reply.error();
    // Any status other than 200 is an error even when a body arrived, while a 200 reply with no
    // version gives an empty string rather than an error.
    if (reply->status != 200) return Result<std::string>::Fail(TextF("firmware.http_status", reply->status));
    return PublishedVersion(reply->body);
}

// What the reminder task shares with the object that started it. The task may outlive the
// object (a shutdown that stops waiting), so it holds its own reference.
struct FirmwareUpdateReminder::Shared {
    mutable std::mutex mutex;
    std::condition_variable done;
    ReminderSettings settings;
    // The version text last passed to CheckVersion; the task reads it only when the fetch ends, so
    // a call made in the meantime changes what the task compares against.
    std::string lastSeen;
    ReminderOutcome outcome;
    // True from the start of a task until it has stored its outcome; while it is set, no second
    // task starts.
    bool running = false;
    // Set when a wait times out; the task then skips `notify`.
    bool abandoned = false;
    Notify notify;
    // The task's thread, joined by the next CheckVersion or by WaitForTask, or detached when
    // abandoned.
    std::thread thread;
};

FirmwareUpdateReminder::FirmwareUpdateReminder(WebServer server, bool noticeOn, ReminderSettings settings,
                                               Notify notify, Clock clock)
    : shared_(std::make_shared<Shared>()),
      server_(std::move(server)),
      noticeOn_(noticeOn),
      clock_(clock ? std::move(clock) : Clock(&SystemNow)) {
    shared_->settings = settings;
    shared_->notify = std::move(notify);
}

// Destruction waits only a bounded time; a task still running after that keeps Shared alive
// through its own reference.
FirmwareUpdateReminder::~FirmwareUpdateReminder() { WaitForTask(kReminderShutdownWait); }

bool FirmwareUpdateReminder::Check(CEmulator& emulator) {
    bool mine = !emulator.IsOpen();  // an opening the caller holds is reused and left open
    if (mine && emulator.Open() != 0) return false;
    std::string version;
    int rc = emulator.GetFirmwareVersion(version);
    if (mine) emulator.Close();
    // A failed open or version read starts nothing and leaves the settings unchanged.
    if (rc != 0) return false;
    return CheckVersion(version);
}

bool FirmwareUpdateReminder::CheckVersion(const std::string& firmwareVersion) {
    std::unique_lock lock(shared_->mutex);
    // The version is stored before the rules are applied, so it is kept even when no task starts.
    shared_->lastSeen = firmwareVersion;
    if (shared_->running) return false;  // one task at a time; it moves Time on when it ends
    if (!ReminderDue(shared_->settings, noticeOn_, clock_())) return false;
    // A finished task's thread must be joined before its std::thread is replaced, because
    // assigning to a joinable thread terminates the program.
    if (shared_->thread.joinable()) shared_->thread.join();  // an earlier task that has ended
    shared_->running = true;
    // The task captures the shared state, server and clock by value, so it never touches the
    // reminder object and can outlive it.
    shared_->thread = std::thread([shared = shared_, server = server_, clock = clock_] {
        // The fetch runs without the lock, so the accessors and WaitForTask are not blocked by the
        // network.
        auto published = FetchPublishedVersion(server);
        std::lock_guard taskLock(shared->mutex);
        ReminderOutcome& outcome = shared->outcome;
        outcome.published = published.ok() ? *published : "";
        outcome.error = published.ok() ? "" : published.message();
        outcome.newer = !outcome.published.empty() && FirmwareVersionLower(shared->lastSeen, outcome.published);
        if (outcome.newer && !shared->abandoned && shared->notify) shared->notify();
        // The next Time moves a week on from the end of the task, whether or not the fetch
        // succeeded.
        shared->settings.time = clock() + kReminderInterval;
        shared->running = false;
        shared->done.notify_all();
    });
    return true;
}

bool FirmwareUpdateReminder::WaitForTask(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    // The predicate also covers a task that finished before the wait began, and spurious wakeups.
    if (!shared_->done.wait_for(lock, limit, [this] { return !shared_->running; })) {
        shared_->abandoned = true;
        // Detaching keeps the std::thread held in Shared from terminating the program when Shared
        // is destroyed while the thread is still joinable.
        if (shared_->thread.joinable()) shared_->thread.detach();
        return false;
    }
    // The thread is moved out and joined after unlocking, so the join never holds the reminder's
    // lock.
    std::thread ended = std::move(shared_->thread);
    lock.unlock();
    if (ended.joinable()) ended.join();
    return true;
}

ReminderSettings FirmwareUpdateReminder::Settings() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->settings;
}

ReminderOutcome FirmwareUpdateReminder::LastOutcome() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->outcome;
}

std::string FirmwareUpdateReminder::LastSeenVersion() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->lastSeen;
}

bool FirmwareUpdateReminder::TaskRunning() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->running;
}

}  // namespace qx
