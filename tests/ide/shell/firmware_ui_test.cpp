// The IDE window's firmware commands on the offscreen platform: the "Firmware Version..." box
// against a simulated emulator, the "Firmware Update" launcher, and the update reminder's
// balloon and settings.
#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sys/stat.h>

#include "common/platform/files.h"
#include "ide/shell/main_frame.h"
#include "ide/shell/main_frame_firmware.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"
#include "tests/common/net/local_http_server.h"
#include "tests/ide/shell/ide_instance.h"

using namespace qx;

// Each test makes its own IdeInstance over a copy of the sample installation. initTestCase sets
// the environment before any window exists, so profile, documents and simulated devices all live
// under the temp folder.
class FirmwareUiTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_{QDir::tempPath() + QStringLiteral("/qxfwuiXXXXXX")};
    fs::path home() const { return tmp_.path().toStdString(); }
    fs::path install() const { return home() / "install"; }

    using Ide = test::IdeInstance;

    // Rewrites QXTOOLS.INI with a loopback [Web] host and the given port, using CRLF lines.
    // initTestCase points it at a free port where nothing listens. The reminder test points it at
    // its own server before making a window.
    void WriteWebSetting(int port) {
        std::ofstream(install() / "Bin" / "QXTOOLS.INI")
            << "[Web]\r\nHost=127.0.0.1\r\nPort=" << port << "\r\nConnectTimeoutMs=2000\r\nTotalTimeoutMs=3000\r\n";
    }

private slots:
    void initTestCase() {
        fs::path sample = QX_SAMPLE_DIR;
        // The lookup ignores case. Without CHIP.SYS the whole test case is skipped.
        if (!FindCaseInsensitive(sample / "Bin", "CHIP.SYS")) QSKIP("the sample installation is not built");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home() / "config").string()));
        qputenv("QX_DOCUMENTS_DIR", QByteArray::fromStdString((home() / "docs").string()));
        qputenv("QX_DEVSIM_DIR", QByteArray::fromStdString((home() / "dev").string()));
        qputenv("QX_HID_BACKENDS", "sim");
        fs::create_directories(home() / "docs");
        for (const char* folder : {"Bin", "Device", "Pats"}) {
            std::error_code ec;
            fs::create_directories(install() / folder);
            fs::copy(sample / folder, install() / folder, fs::copy_options::recursive, ec);
            QVERIFY2(!ec, ec.message().c_str());
        }
        // Removing it gives every test a starting state with no update tool.
        fs::remove(install() / "Bin" / "Upgrade.exe");  // the built installation's link to Reflash
        WriteWebSetting(test::LocalHttpServer::FreePort());
    }

    // The server serves its devices from home()/dev, the folder QX_DEVSIM_DIR names, and the
    // firmware field of the product string appears in the box. After Stop the same command reports
    // that no hardware is connected.
    void versionBoxShowsTheEmulator() {
        devsim::SimServer server(home() / "dev");
        auto device = devsim::MakeSimDevice(
            {"emulator", "emu", "vid=0x0483;pid=0x5750;product=QX-LINK Emulator;firmware=V3.0.1"}, {install(), {}});
        QVERIFY(device.ok());
        server.Add(std::move(*device));
        QVERIFY(server.StartThread().ok());
        Ide ide(install());
        QVERIFY(ide.frame);
        QAction* version = ide.frame->action(ID_FIRMWARE_VERSION);
        // Looking up the numeric id gives the same QAction as ID_FIRMWARE_VERSION.
        QCOMPARE(ide.frame->action(32837), version);
        QVERIFY(version->isEnabled());
        version->trigger();
        QCOMPARE(ide.frame->host().shown.size(), std::size_t(1));
        const std::string text = ide.frame->host().shown[0].text;
        QVERIFY2(text.find("Hardware Name: QX-LINK\n") != std::string::npos, text.c_str());
        QVERIFY2(text.find("Firmware Version: V3.0.1 ") != std::string::npos, text.c_str());
        server.Stop();
        version->trigger();
        QCOMPARE(ide.frame->host().shown.back().text, std::string("ICE firmware version: Hardware not connected"));
    }

    // With no tool the message names the Upgrade*.exe pattern. A tool file without execute
    // permission fails to start, and the message is just "Error".
    void updateCommandStartsTheToolOrSaysError() {
        Ide ide(install());
        QVERIFY(ide.frame);
        QAction* update = ide.frame->action(ID_FIRMWARE_UPDATE);
        QCOMPARE(ide.frame->action(32838), update);
        update->trigger();  // no tool installed: the user is told where it belongs
        QCOMPARE(ide.frame->host().shown.size(), std::size_t(1));
        QVERIFY(ide.frame->host().shown[0].text.find("Upgrade*.exe") != std::string::npos);
        ide.frame->host().shown.clear();
        fs::path tool = install() / "Bin" / "Upgrade.exe";
        std::ofstream(tool) << "#!/bin/sh\nexit 0\n";  // not executable
        update->trigger();
        fs::remove(tool);
        QCOMPARE(ide.frame->host().shown.size(), std::size_t(1));
        QCOMPARE(ide.frame->host().shown[0].text, std::string("Error"));
    }

    void updateCommandPassesTheAttachedEmulatorsIds() {
        const fs::path tool = install() / "Bin" / "Upgrade.exe", args = home() / "tool-args";
        std::ofstream(tool) << "#!/bin/sh\necho \"$@\" > '" << args.string() << "'\n";
        ::chmod(tool.c_str(), 0755);
        // Polls up to 250 × 20 ms = 5 s until the script has written its arguments. It then
        // deletes the file, so the next trigger is read fresh.
        auto started = [&]() -> std::string {
            for (int i = 0; i < 250 && !(fs::exists(args) && fs::file_size(args) > 0); ++i) QTest::qWait(20);
            auto said = ReadFileBytes(args);
            fs::remove(args);
            return said.ok() ? *said : "(not started)";
        };
        Ide ide(install());
        QVERIFY(ide.frame);
        QAction* update = ide.frame->action(ID_FIRMWARE_UPDATE);
        update->trigger();  // no emulator: the tool keeps its own ids
        // echo with no arguments writes only "\n".
        QCOMPARE(started(), std::string("\n"));
        devsim::SimServer server(home() / "dev");
        auto device = devsim::MakeSimDevice({"emulator", "emu", "vid=0x0483;pid=0x5751;product=QX-LINK2 Emulator"},
                                            {install(), {}});
        QVERIFY(device.ok());
        server.Add(std::move(*device));
        QVERIFY(server.StartThread().ok());
        update->trigger();  // the second entry of the device table is attached
        // The emulator's ids are passed as four hex digits without "0x".
        QCOMPARE(started(), std::string("--vid 0483 --pid 5751\n"));
        server.Stop();
        fs::remove(tool);
    }

    // CheckVersion returning true starts one request, and one balloon follows. Closing the window
    // at the end of the inner scope stores a next-check time of at least the start plus
    // kReminderInterval. A new window then declines to check, so the server still has one hit.
    void reminderShowsTheBalloonAndStoresTheNextCheck() {
        test::LocalHttpServer web(200, "V2.0.0 2026-12-01 new firmware\r\n");
        WriteWebSetting(web.port());
        std::time_t before = std::time(nullptr);
        {
            Ide ide(install());
            QVERIFY(ide.frame);
            auto* notice = ide.frame->findChild<CFirmwareNotice*>();
            QVERIFY(notice);
            QVERIFY(notice->reminder().CheckVersion("V1.9.9"));
            QTRY_COMPARE(notice->balloonsShown(), 1);
            QCOMPARE(web.hits(), 1);
        }
        UserProfile profile(kIdeProfileKey);
        ReminderSettings stored = LoadReminderSettings(profile, 0);
        QCOMPARE(stored.state, 0);
        QVERIFY(stored.time >= before + kReminderInterval);
        // The next window reads the stored Time: no check is due now.
        Ide again(install());
        QVERIFY(!again.frame->findChild<CFirmwareNotice*>()->reminder().CheckVersion("V1.9.9"));
        QCOMPARE(web.hits(), 1);
    }
};

QTEST_MAIN(FirmwareUiTest)
#include "firmware_ui_test.moc"
