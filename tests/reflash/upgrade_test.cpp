// The upgrade worker against simulated boot loaders: the whole upgrade from a running
// application, the check word, the kind check, and upgrades cut off at every stage and then
// finished by the next run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/host/recording_host.h"
#include "common/text/text.h"
#include "reflash/core/upgrade_worker.h"
#include "standins/devices/boot_loader_device.h"
#include "tests/standins/devices/sim_test_server.h"

namespace qx::test {
namespace {

using namespace qx::reflash;
using namespace std::chrono_literals;

TEST(FirmwareImageTest, KindAndCheckWord) {
    EXPECT_EQ(ImageKindOf("/x/qx-link_v2.fw"), ImageKind::Emulator);
    EXPECT_EQ(ImageKindOf("QX-WRITER.fw"), ImageKind::Writer);
    EXPECT_EQ(ImageKindOf("QX-LIN.fw"), ImageKind::Unknown);
    // "12345678" as two little-endian words fed most significant bit first, then two erased words
    // (an area of 20 bytes: four words before its last).
    const Bytes image = {'4', '3', '2', '1', '8', '7', '6', '5'};
    EXPECT_EQ(ApplicationCheckWord(image, 20), 0x6D410845u);
    EXPECT_EQ(ApplicationCheckWord(Bytes(16, 0), 20), 0u);  // the image fills the area
    EXPECT_EQ(ApplicationCheckWord(Bytes(20, 0), 20), 0u);
}

// A boot loader with its application, and the worker with short waits.
class UpgradeTest : public ::testing::Test {
protected:
    void Serve(const std::string& kind, const std::string& settings = "") {
        sim.Add(kind, "dev", "vid=0x0483;pid=0x5750;restart_ms=150;erase_ms=50;" + settings);
        sim.Start();
    }
    UpgradeResult Upgrade(const FirmwareImage& image) {
        UpgradeTimings t;
        t.readTimeoutMs = 300;
        t.searchIntervalMs = 100;
        UpgradeWorker worker(host, t);
        UpgradeResult r;
        std::thread([&] { r = worker.Run(image, 0x0483, 0x5750); }).join();  // as a window runs it
        reports = worker.ReportsSent();
        return r;
    }
    static FirmwareImage Image(const std::string& name, std::size_t size) {
        FirmwareImage image{name, ImageKindOf(name), Bytes(size)};
        for (std::size_t i = 0; i < size; ++i) image.bytes[i] = static_cast<uint8_t>(i * 13 + i / 256);
        return image;
    }
    // The device's run mode once it is attached again after a restart (1 boot loader,
    // 2 application).
    int Mode() {
        std::this_thread::sleep_for(250ms);  // a restart takes 150 ms
        for (int i = 0; i < 100; ++i) {
            _MW_HidPOD d = ReflashDevice(0x0483, 0x5750);
            if (OpenReflashDevice(d) == kHidOk) {
                uint8_t cmd[2] = {0xD0, 0x03}, reply[3] = {};
                d.readTimeout = 500;
                bool ok = SendReport(d, cmd, 2) == kHidOk && ReceiveReport(d, reply, 3) == kHidOk;
                CloseDevice(d);
                return ok ? reply[2] : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    SimTestServer sim;
    RecordingHost host;
    long long reports = 0;
};

TEST_F(UpgradeTest, FromTheRunningApplicationToTheNewOne) {
    Serve("emulator+boot");
    FirmwareImage image = Image("QX-LINK_V3.fw", 1025);  // the last block: one packet of one byte
    UpgradeResult r = Upgrade(image);
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"请等待", "下载完成"}));
    EXPECT_EQ(r.deviceKind, 1u);
    EXPECT_EQ(r.applicationStart, 0x08004000u);
    EXPECT_EQ(host.progress, (std::vector<int>{1, 2}));
    EXPECT_EQ(Mode(), 2);  // the new application starts: its check word matches
    // 6 commands before the blocks, 1 + 18 + 1 for the full block, 1 + 1 + 1 for the last one,
    // then the check word and the restart.
    EXPECT_EQ(reports, 6 + 20 + 3 + 2 + 2);
}

TEST_F(UpgradeTest, ABootLoaderGoesStraightToTheInformationStep) {
    Serve("writer+boot", "boot=1");
    auto start = std::chrono::steady_clock::now();
    UpgradeResult r = Upgrade(Image("QX-WRITER.fw", 4096));
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);  // no restart, no search
    EXPECT_EQ(r.deviceKind, 0x10000u);
    EXPECT_EQ(Mode(), 2);
}

TEST_F(UpgradeTest, RefusedImages) {
    Serve("emulator+boot", "flash_kib=24");  // an application area of 8 KiB
    UpgradeResult r = Upgrade(Image("QX-WRITER.fw", 4096));
    EXPECT_EQ(r.outcome, UpgradeOutcome::Mismatch);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "固件与设备不匹配!");
    r = Upgrade(Image("other.fw", 0x2001));  // unknown kind, not checked, but too large
    EXPECT_EQ(r.outcome, UpgradeOutcome::TooLarge);
    EXPECT_EQ(Mode(), 1);  // it had left the application, nothing was erased
    r = Upgrade(Image("other.fw", 0x2000));  // exactly the area: check word 0
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.checkWord, 0u);
    EXPECT_EQ(Mode(), 2);
}

TEST_F(UpgradeTest, NoDeviceAndASlowRestart) {
    UpgradeResult r = Upgrade(Image("QX-LINK.fw", 100));
    EXPECT_EQ(r.outcome, UpgradeOutcome::NoDevice);
    EXPECT_EQ(r.text, "设备打开失败");
    Serve("emulator+boot", "restart_ms=1500");  // back after the ten searches
    r = Upgrade(Image("QX-LINK.fw", 100));
    EXPECT_EQ(r.outcome, UpgradeOutcome::NotBack);
    EXPECT_EQ(r.text, "APP 获取设备失败");
    EXPECT_EQ(Mode(), 1);
    ASSERT_TRUE(Upgrade(Image("QX-LINK.fw", 100)).ok());
}

TEST_F(UpgradeTest, AnUnansweredEraseFailsWithItsText) {
    Serve("emulator+boot", "boot=1;noreply_cmd=0xD7");
    UpgradeTimings t;
    t.readTimeoutMs = 10;
    UpgradeWorker worker(host, t);
    UpgradeResult r = worker.Run(Image("QX-LINK.fw", 100), 0x0483, 0x5750);
    EXPECT_EQ(r.text, "Err DAP_Command_Erase_ALLAPP");
    EXPECT_EQ(worker.ReportsSent(), 5);  // the erase was read 30 times, not sent again
}

TEST_F(UpgradeTest, ARefusedBlockAndLateReplies) {
    Serve("emulator+boot", "boot=1;refuse_cmd=0xE3");
    const FirmwareImage image = Image("QX-LINK.fw", 2048);
    UpgradeResult r = Upgrade(image);
    EXPECT_EQ(r.text, "Err DAP_WQueueCommand_Write_Flash");
    EXPECT_EQ(Mode(), 1);
    // Replies later than one read's time-out are taken by the next read.
    ASSERT_EQ(sim.Control("dev", "refuse_cmd=-1;delay_ms=400"), "ok");
    UpgradeTimings t;
    t.readTimeoutMs = 300;
    UpgradeWorker worker(host, t);
    r = worker.Run(Image("QX-LINK.fw", 64), 0x0483, 0x5750);
    ASSERT_TRUE(r.ok()) << r.text;
    ASSERT_EQ(sim.Control("dev", "delay_ms=0"), "ok");
    EXPECT_EQ(Mode(), 2);
}

// Cut off after unlock, during the erase, after block k, before the check word: the device
// stays in its boot loader and the next upgrade finishes.
TEST_F(UpgradeTest, AnUpgradeCutOffAnywhereIsFinishedByTheNext) {
    Serve("emulator+boot", "boot=1");
    const FirmwareImage image = Image("QX-LINK.fw", 4096);
    // Reports of an upgrade from the boot loader: kind, mode, information, unlock, erase, then
    // 20 per block, the check word, the restart.
    for (int cut : {4, 5, 5 + 20, 5 + 40, 5 + 80}) {
        SCOPED_TRACE(cut);
        // Unplugged and plugged in again in its boot loader: the count starts afresh.
        ASSERT_EQ(sim.Control("dev", "absent=1"), "ok");
        ASSERT_EQ(sim.Control("dev", "boot=1;absent=0;disconnect_after=" + std::to_string(cut)), "ok");
        UpgradeResult r = Upgrade(image);
        EXPECT_EQ(r.outcome, UpgradeOutcome::StepFailed);
        ASSERT_EQ(sim.Control("dev", "disconnect_after=-1;absent=0"), "ok");  // power comes back
        // Before the erase the old application is still whole and starts; after it, the device
        // stays in its boot loader.
        EXPECT_EQ(Mode(), cut == 4 ? 2 : 1);
    }
    ASSERT_TRUE(Upgrade(image).ok());
    EXPECT_EQ(Mode(), 2);
}

}  // namespace
}  // namespace qx::test
