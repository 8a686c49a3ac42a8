// qxcli firmware version [--chip NAME]: the "Firmware Version..." box text of the emulator found
// through the installation's device table (hardware, or a simulated one via $QX_DEVSIM_DIR).
// qxcli firmware check [--chip NAME] [--now]: the download's update reminder check, with the
// reminder task run in the foreground; prints whether a newer firmware is published. The IDE's
// user settings (section "VersionChecking") are read and written as the IDE does; --now checks
// even when the next check is not due yet.
#include <iostream>

#include "cli/cli.h"
#include "common/device/cdevice.h"
#include "common/hid/hid.h"
#include "common/net/http_fetch.h"
#include "common/settings/settings.h"
#include "common/text/text.h"
#include "ide/emulator/cemulator.h"
#include "ide/emulator/firmware_update.h"

namespace qx::cli {
namespace {

// The emulator of the installation's device table and the device model it identifies.
struct Link {
    ChipSettings settings;
    CDevice device;
    std::unique_ptr<CEmulator> emulator;
};

Result<Link*> OpenLink(Context& ctx, std::vector<std::string>& args, Link& link) {
    auto settings = ReadSettings(ctx.install);
    if (!settings) return settings.error();
    link.settings = *settings;
    if (auto chip = TakeOption(args, "--chip"); chip && !link.device.Load(ctx.install, *chip, ctx.host))
        return Result<Link*>::Fail(TextF("firmware.cli_bad_chip", chip->c_str()));
    link.emulator = std::make_unique<CEmulator>(IdeDeviceTable(link.settings), link.device, ctx.host);
    return &link;
}

std::string LocalTimeText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

int Version(Context& ctx, std::vector<std::string>& args) {
    Link link;
    if (auto opened = OpenLink(ctx, args, link); !opened) return Fail(opened.message());
    FirmwareVersionInfo info = QueryFirmwareVersion(*link.emulator, link.device);
    std::cout << FirmwareVersionText(info) << '\n';
    return info.connected ? 0 : 1;
}

int Check(Context& ctx, std::vector<std::string>& args) {
    bool now = TakeFlag(args, "--now");
    Link link;
    if (auto opened = OpenLink(ctx, args, link); !opened) return Fail(opened.message());
    bool noticeOn = link.settings.cfg.fwUpdateNotice != 0;
    if (!noticeOn) {
        std::cout << Text("firmware.cli_switch_off") << '\n';
        return 0;
    }
    FirmwareVersionInfo info = QueryFirmwareVersion(*link.emulator, link.device);
    if (!info.connected) return Fail(Text("firmware.cli_no_emulator"));

    UserProfile profile(kIdeProfileKey);
    const ReminderSettings stored = LoadReminderSettings(profile, std::time(nullptr));
    ReminderSettings start = now ? ReminderSettings{0, std::time(nullptr)} : stored;
    FirmwareUpdateReminder reminder(LoadWebServerSetting(ctx.install.string()), noticeOn, start, {});
    if (!reminder.CheckVersion(info.version)) {
        std::cout << TextF("firmware.cli_not_due", stored.state, LocalTimeText(stored.time).c_str()) << '\n';
        return 0;
    }
    reminder.WaitForTask(std::chrono::hours(1));  // the fetch has its own time-outs
    ReminderSettings after = reminder.Settings();
    if (now) after.state = stored.state;
    StoreReminderSettings(profile, after);
    if (Status saved = profile.Save(); !saved) return Fail(saved.message());

    ReminderOutcome outcome = reminder.LastOutcome();
    if (!outcome.error.empty()) return Fail(TextF("firmware.cli_fetch_failed", outcome.error.c_str()));
    std::cout << TextF(outcome.newer ? "firmware.cli_newer" : "firmware.cli_current", outcome.published.c_str(),
                       info.version.c_str())
              << '\n';
    return 0;
}

}  // namespace

int CmdFirmware(Context& ctx, std::vector<std::string>& args) {
    std::string sub = args.empty() ? "" : args[0];
    if (!args.empty()) args.erase(args.begin());
    if (sub == "version") return Version(ctx, args);
    if (sub == "check") return Check(ctx, args);
    return Usage(Text("firmware.cli_usage"));
}

}  // namespace qx::cli
