#include "ide/emulator/firmware_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "common/text/text.h"
#include "tests/common/net/local_http_server.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/emulator/cemulator_fixture.h"

namespace qx {
namespace {

using test::LocalHttpServer;

// --- The version box against the simulated emulator ---

using FirmwareVersionBox = test::CEmulatorTest;

TEST_F(FirmwareVersionBox, ShowsEntryNameVersionAndChipIdHighByteFirst) {
    SetLanguage(Language::English);
    Serve("firmware=V3.0.1");
    // ShowFirmwareVersion opens the emulator itself for the query, so the emulator must be closed
    // again afterwards, as the last check requires.
    ShowFirmwareVersion(*emu, device, host);
    ASSERT_EQ(host.boxes.size(), 1u);
    // QX8K16's chip id 0x0213: byte 3 (0x02) then byte 2 (0x13), each as %X.
    EXPECT_EQ(host.boxes[0].text,
              "\n\n  Hardware Name: QX-LINK\n\n  Firmware Version: V3.0.1 \n\n  Chip ID: 213 \n\n");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Information);
    EXPECT_FALSE(emu->IsOpen());
}

TEST_F(FirmwareVersionBox, AbsentEmulatorGivesNotConnected) {
    SetLanguage(Language::Chinese);
    Serve("absent=1");
    FirmwareVersionInfo info = QueryFirmwareVersion(*emu, device);
    EXPECT_FALSE(info.connected);
    EXPECT_EQ(FirmwareVersionText(info), "ICE固件版本: 硬件未连接");
    // The text follows the current language, so switching back to English keeps later tests in
    // this process from seeing Chinese texts.
    SetLanguage(Language::English);
}

// --- The reminder rules ---

std::time_t LocalTime(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    // Noon, with tm_isdst -1 letting mktime choose daylight saving itself, keeps the result on the
    // given calendar day whatever the zone's offset.
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(ReminderRules, StateAndTimeDecide) {
    const std::time_t now = LocalTime(2026, 6, 15);
    struct Case {
        int state;
        std::time_t time;
        bool noticeOn;
        bool due;
        int stateAfter;
    };
    // State 0 is due once now has reached Time. State 1 compares year and month only: a Time in
    // the month before now is due and drops the state to 0, while a Time in the next year is not
    // due although its month number is smaller. The unknown state 2 is not due and keeps its
    // state.
    const Case cases[] = {
        {0, now, true, true, 0},                        // at Time
        {0, now - 1, true, true, 0},                    // after Time
        {0, now + 1, true, false, 0},                   // before Time
        {0, now - 1, false, false, 0},                  // switch off
        {1, LocalTime(2026, 5, 31), true, true, 0},     // an earlier month
        {1, LocalTime(2025, 12, 1), true, true, 0},     // an earlier year
        {1, LocalTime(2026, 6, 1), true, false, 1},     // the same month
        {1, LocalTime(2027, 1, 1), true, false, 1},     // a later year with an earlier month
        {1, LocalTime(2026, 5, 1), false, false, 1},    // switch off
        {2, now - 1000, true, false, 2},                // an unknown state
    };
    for (const Case& c : cases) {
        ReminderSettings settings{c.state, c.time};
        // ReminderDue may rewrite settings.state, so each case builds a fresh copy and then checks
        // the state left behind.
        EXPECT_EQ(ReminderDue(settings, c.noticeOn, now), c.due) << c.state << " " << c.time;
        EXPECT_EQ(settings.state, c.stateAfter);
    }
}

TEST(ReminderRules, SettingsRoundTripThroughTheUserProfile) {
    test::TempDir dir;
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    std::string saved = oldConfig ? oldConfig : "";
    // Pointing XDG_CONFIG_HOME at the temporary folder makes UserProfile read and write there, and
    // the old value is put back at the end.
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    UserProfile fresh(kIdeProfileKey);
    // An empty profile gives state 0 and falls back to the time passed in.
    ReminderSettings defaults = LoadReminderSettings(fresh, 1234);
    EXPECT_EQ(defaults.state, 0);
    EXPECT_EQ(defaults.time, 1234);
    // A Time past 2038 does not fit 32 bits.
    StoreReminderSettings(fresh, ReminderSettings{1, std::time_t{5000000000}});
    ASSERT_TRUE(fresh.Save());
    // A second profile object reads what Save wrote, so the values must survive in the file and
    // not just in memory.
    UserProfile again(kIdeProfileKey);
    ReminderSettings read = LoadReminderSettings(again, 1);
    EXPECT_EQ(read.state, 1);
    EXPECT_EQ(read.time, std::time_t{5000000000});
    if (oldConfig) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

TEST(ReminderRules, PublishedVersionToken) {
    // The token starts at the first upper-case V followed directly by a digit, anywhere in the
    // text. It ends before the dash in "V2.0-beta" and before the blank or line end in the others.
    // A blank, a minus or a lower-case v right after the start gives an empty string.
    EXPECT_EQ(PublishedVersion("Update log\r\nV1.2.3 2026-05-01 fixes"), "V1.2.3");
    EXPECT_EQ(PublishedVersion("V2.0-beta"), "V2.0");
    EXPECT_EQ(PublishedVersion("x V3.1\r\nV9.9"), "V3.1");
    EXPECT_EQ(PublishedVersion("V 1.2.3"), "");
    EXPECT_EQ(PublishedVersion("v1.2 only lower case"), "");
    EXPECT_EQ(PublishedVersion("V4.5"), "V4.5");
    EXPECT_EQ(PublishedVersion("V-1"), "");
    EXPECT_EQ(PublishedVersion("log V"), "");
}

// --- The reminder task against a local web server ---

struct ReminderRun {
    // The clock always returns 5000, so the next Time is predictable. The default settings, state
    // 0 with Time 1000, are already due. The balloon callback only counts its calls.
    explicit ReminderRun(LocalHttpServer& server, bool noticeOn = true, ReminderSettings settings = {0, 1000})
        : reminder(WebServer{"127.0.0.1", server.port(), 2000, 2000}, noticeOn, settings, [this] { ++balloons; },
                   [] { return std::time_t{5000}; }) {}
    // The balloons member is declared before reminder, so it is constructed before the reminder
    // whose callback increments it and destroyed after it.
    std::atomic<int> balloons{0};
    FirmwareUpdateReminder reminder;
};

TEST(FirmwareUpdateReminder, BalloonOnlyForANewerPublishedVersion) {
    struct Case {
        std::string log;
        std::string firmware;
        bool balloon;
    };
    const Case cases[] = {
        {"V1.3.0 2026-01-01", "V1.2.9", true},
        {"V1.2.9 2026-01-01", "V1.2.9", false},
        {"v1.2.9-x", "V1.2.9", false},      // no upper-case V: empty, never newer
        {"V1.2.A", "v1.2.a", false},        // differs only in case
        {"V 2.0.0", "V1.0.0", false},       // "V" then a blank: empty, never newer
        {"V1.1.0", "V1.2.0", false},        // older published
    };
    for (const Case& c : cases) {
        LocalHttpServer server(200, c.log);
        ReminderRun run(server);
        // CheckVersion returns true only when it started a task, and WaitForTask returns true once
        // that task has finished within the limit.
        ASSERT_TRUE(run.reminder.CheckVersion(c.firmware)) << c.log;
        ASSERT_TRUE(run.reminder.WaitForTask(std::chrono::seconds(5)));
        EXPECT_EQ(run.balloons, c.balloon ? 1 : 0) << c.log << " vs " << c.firmware;
        EXPECT_EQ(server.hits(), 1);
        // The single request must be a GET of kUpdateLogPath, with the path followed by a blank as
        // in an HTTP request line.
        EXPECT_EQ(server.lastRequest().rfind(std::string("GET ") + kUpdateLogPath + " ", 0), 0u);
        // The next Time is the fixed clock value 5000 plus kReminderInterval, whether a balloon
        // showed or not.
        EXPECT_EQ(run.reminder.Settings().time, 5000 + kReminderInterval);
    }
}

TEST(FirmwareUpdateReminder, FailuresStillMoveTimeOnAWeek) {
    LocalHttpServer missing(404, "V9.9.9");
    ReminderRun notFound(missing);
    ASSERT_TRUE(notFound.reminder.CheckVersion("V1.0"));
    ASSERT_TRUE(notFound.reminder.WaitForTask(std::chrono::seconds(5)));
    EXPECT_EQ(notFound.balloons, 0);
    EXPECT_EQ(notFound.reminder.Settings().time, 5000 + kReminderInterval);
    // A 404 answer shows no balloon but leaves a non-empty error text in LastOutcome.
    EXPECT_FALSE(notFound.reminder.LastOutcome().error.empty());

    // A port from FreePort with no server started on it, an empty balloon callback and a clock
    // fixed at 7 check that a failed connection still moves Time on.
    FirmwareUpdateReminder refused(WebServer{"127.0.0.1", LocalHttpServer::FreePort(), 2000, 2000}, true, {0, 0},
                                   {}, [] { return std::time_t{7}; });
    ASSERT_TRUE(refused.CheckVersion("V1.0"));
    ASSERT_TRUE(refused.WaitForTask(std::chrono::seconds(5)));
    EXPECT_EQ(refused.Settings().time, 7 + kReminderInterval);
}

TEST(FirmwareUpdateReminder, NoRequestWhenNotDueOrSwitchedOff) {
    LocalHttpServer server(200, "V9.9");
    // The off run has notices switched off, early has Time 6000 after the clock's 5000, and
    // offMonthly uses state 1 with notices off, so none of them is due.
    ReminderRun off(server, false, {0, 0});
    ReminderRun early(server, true, {0, 6000});
    ReminderRun offMonthly(server, false, {1, 0});
    for (auto* run : {&off, &early, &offMonthly}) {
        EXPECT_FALSE(run->reminder.CheckVersion("V1.0"));
        EXPECT_FALSE(run->reminder.TaskRunning());
        // Even a skipped check records the firmware version it was given.
        EXPECT_EQ(run->reminder.LastSeenVersion(), "V1.0");
    }
    EXPECT_EQ(early.reminder.Settings().time, 6000);
    // No check was due, so the shared server saw no request and early keeps its Time.
    EXPECT_EQ(server.hits(), 0);
}

TEST(FirmwareUpdateReminder, ShutdownStopsWaitingForASlowServer) {
    LocalHttpServer slow(200, "V9.9", 3000);
    ReminderRun run(slow);
    ASSERT_TRUE(run.reminder.CheckVersion("V1.0"));
    EXPECT_FALSE(run.reminder.CheckVersion("V1.0"));  // one task at a time
    // The short wait ends before the slow server answers, so it returns false and the task is
    // still running.
    EXPECT_FALSE(run.reminder.WaitForTask(std::chrono::milliseconds(100)));
    EXPECT_TRUE(run.reminder.TaskRunning());
    // The abandoned task finishes on its own and shows no balloon any more.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(run.reminder.TaskRunning());
    EXPECT_EQ(run.balloons, 0);
}

TEST_F(FirmwareVersionBox, CheckReadsTheEmulatorsVersion) {
    Serve("firmware=V2.0.0");
    LocalHttpServer server(200, "V2.1.0 new");
    ReminderRun run(server);
    // Check reads the version from the emulator before the same due check and task, opening and
    // closing it only when it was closed.
    EXPECT_TRUE(run.reminder.Check(*emu));
    ASSERT_TRUE(run.reminder.WaitForTask(std::chrono::seconds(5)));
    EXPECT_EQ(run.reminder.LastSeenVersion(), "V2.0.0");
    EXPECT_EQ(run.balloons, 1);
    EXPECT_FALSE(emu->IsOpen());
    // A successful check shows no message box, only the balloon.
    EXPECT_TRUE(host.boxes.empty());

    // Inside the caller's opening the check leaves it open.
    ASSERT_EQ(emu->Open(), 0);
    run.reminder.Check(*emu);
    EXPECT_TRUE(emu->IsOpen());
    emu->Close();
}

// --- The upgrade launcher ---

void Touch(const fs::path& p, bool executable) {
    // Each file is a small shell script that exits 0, and only the executable ones get mode 0755,
    // so the launcher's run can succeed or fail on that alone.
    std::ofstream(p) << "#!/bin/sh\nexit 0\n";
    if (executable) ::chmod(p.c_str(), 0755);
}

TEST(UpgradeLauncher, FindsOnlyUpgradeExeFilesInBin) {
    test::TempDir dir;
    EXPECT_FALSE(FindUpgradeTool(dir.path()));
    fs::path bin = dir.path() / "BIN";
    fs::create_directories(bin / "Upgrade_dir.exe");  // a folder
    Touch(bin / "upgrade.exe", true);                 // wrong case of "Upgrade"
    Touch(bin / "UpgradeTool.txt", true);
    Touch(bin / "Upgrade", true);
    // None of these counts: a folder, a lower-case upgrade, a wrong extension, or no extension.
    EXPECT_FALSE(FindUpgradeTool(dir.path()));
    Touch(bin / "UpgradeTool.EXE", true);
    Touch(bin / "UpgradeZ.exe", true);
    auto found = FindUpgradeTool(dir.path());
    ASSERT_TRUE(found);
    // The extension matches in either case and the folder BIN is accepted in upper case; of the
    // two matching files the test expects UpgradeTool.EXE.
    EXPECT_EQ(found->filename(), "UpgradeTool.EXE");
}

TEST(UpgradeLauncher, StartsWithoutWaitingAndReportsFailure) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "bin");
    RecordingHost host;
    // With an empty bin folder there is nothing to launch, so the result is NotFound and no box is
    // shown.
    EXPECT_EQ(LaunchFirmwareUpgrade(dir.path(), host), UpgradeLaunch::NotFound);
    EXPECT_TRUE(host.boxes.empty());

    fs::path marker = dir.path() / "started";
    fs::path tool = dir.path() / "bin" / "Upgrade.exe";
    std::ofstream(tool) << "#!/bin/sh\nexec >/dev/null 2>&1\ntouch '" << marker.string() << "'\nsleep 3\n";
    EXPECT_EQ(LaunchFirmwareUpgrade(dir.path(), host), UpgradeLaunch::Failed);  // not executable
    // A failed start reports through exactly one error box.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);

    ::chmod(tool.c_str(), 0755);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LaunchFirmwareUpgrade(dir.path(), host), UpgradeLaunch::Started);
    // The script sleeps 3 seconds, so returning within 2 shows the launcher does not wait for the
    // tool.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Poll up to 100 times at 20 ms for the marker the script touches, proving it really ran.
    for (int i = 0; i < 100 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::exists(marker));
    // A successful start adds no box to the one left by the failed start.
    EXPECT_EQ(host.boxes.size(), 1u);
}

}  // namespace
}  // namespace qx
