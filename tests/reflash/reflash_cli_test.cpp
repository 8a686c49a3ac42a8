// qxcli reflash as a separate process against simulated boot loaders: both devices upgraded,
// a mismatched image refused, an upgrade cut off and finished by the next run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <tuple>

#include "tests/common/qxcli_run.h"
#include "tests/standins/devices/sim_test_server.h"

namespace qx::test {
namespace {

class ReflashCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(sample / "qxcli") || !fs::exists(sample / "Bin"))
            GTEST_SKIP() << "the sample installation is not built (qxcli, Bin)";
        sim.Add("emulator+boot", "emu", "vid=0x0483;pid=0x5750;product=QX-LINK Emulator;restart_ms=300;erase_ms=50");
        sim.Add("writer+boot", "writer", "vid=0x0483;pid=0x5760;product=QX-Writer;restart_ms=300;erase_ms=50");
        sim.Start();
        for (const char* name : {"QX-LINK_V3.fw", "QX-WRITER_V3.fw"}) {
            std::string bytes(20000, '\0');
            for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + name[3]);
            ASSERT_TRUE(WriteFileAtomic(sim.root() / name, bytes).ok());
        }
    }
    int Run(std::vector<std::string> args) {
        int status;
        std::tie(status, out) = RunQxcli(sim.root(), std::move(args));
        return status;
    }
    bool Says(const std::string& text) const { return out.find(text) != std::string::npos; }
    std::string Image(const char* name) const { return (sim.root() / name).string(); }
    // Waits until the device is listed again after its restart.
    void WaitFor(const std::string& name) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a restart takes 300 ms
        for (int i = 0; i < 200 && !fs::exists(sim.folder() / (name + ".info")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    fs::path sample = QX_SAMPLE_DIR;
    SimTestServer sim;
    std::string out;
};

TEST_F(ReflashCliTest, UpgradesBothDevicesAndRefusesAMismatch) {
    ASSERT_EQ(Run({"reflash", Image("QX-LINK_V3.fw")}), 0) << out;
    EXPECT_EQ(out, "请等待\n下载完成\n");
    ASSERT_EQ(Run({"reflash", Image("QX-WRITER_V3.fw"), "--vid", "0x0483", "--pid", "5760"}), 0) << out;
    WaitFor("emu");
    EXPECT_EQ(Run({"reflash", Image("QX-WRITER_V3.fw")}), 1) << out;
    EXPECT_TRUE(Says("固件与设备不匹配!")) << out;
    EXPECT_EQ(Run({"reflash", Image("missing.fw")}), 1);
    EXPECT_TRUE(Says("打开Bin错误")) << out;
    EXPECT_EQ(Run({"reflash", Image("QX-LINK_V3.fw"), "--pid", "xyz"}), 1);
    EXPECT_EQ(Run({"reflash", "--help"}), 0);
    EXPECT_TRUE(Says("reflash IMAGE [--vid V --pid P]")) << out;
}

TEST_F(ReflashCliTest, AnUpgradeCutOffMidWayIsFinishedByTheNextRun) {
    // In its boot loader: kind, mode, information, unlock, erase, then 20 reports per block;
    // report 60 falls into the third block.
    ASSERT_EQ(sim.Control("writer", "boot=1;disconnect_after=60"), "ok");
    EXPECT_EQ(Run({"reflash", Image("QX-WRITER_V3.fw"), "--pid", "0x5760"}), 1) << out;
    EXPECT_TRUE(Says("Err DAP_WQueueCommands")) << out;
    EXPECT_EQ(Run({"reflash", Image("QX-WRITER_V3.fw"), "--pid", "0x5760"}), 1) << out;
    EXPECT_TRUE(Says("设备打开失败")) << out;
    ASSERT_EQ(sim.Control("writer", "disconnect_after=-1;absent=0"), "ok");  // plugged in again
    ASSERT_EQ(Run({"reflash", Image("QX-WRITER_V3.fw"), "--pid", "0x5760"}), 0) << out;
    WaitFor("writer");
    ASSERT_EQ(Run({"writer", "status"}), 0) << out;  // the new application answers
}

}  // namespace
}  // namespace qx::test
