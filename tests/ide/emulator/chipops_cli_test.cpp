// qxcli program / verify / blank / erase / download / clear-memory as separate processes against
// the simulated emulator: the chip keeps what one process programmed for the next one, and for
// the next start of the simulator.
#include <stdlib.h>

#include "common/platform/process.h"
#include "tests/standins/devices/sim_test_server.h"

namespace qx::test {
namespace {

class ChipOpsCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(sample / "qxcli") || !fs::exists(sample / "mcu.packet") ||
            !fs::exists(sample / "samples" / "Blink14"))
            GTEST_SKIP() << "the sample installation is not built (qxcli, mcu.packet, samples)";
        // The build refuses project folders with '.' or '-' in their path.
        std::string tmpl = "/tmp/qxchipopsXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        ::setenv("QX_DOCUMENTS_DIR", (root / "documents").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        fs::copy(sample / "samples", root / "samples", fs::copy_options::recursive);
        // The copy starts unbuilt, whatever an earlier run left in the sample installation.
        for (const char* folder : {"output", "obj"}) fs::remove_all(root / "samples" / "Blink14" / folder);
        prj = (root / "samples" / "Blink14" / "Blink14.prj").string();
    }
    void TearDown() override {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
    // Exit status of qxcli with `args`; stdout and stderr in `out`.
    int Run(std::vector<std::string> args) {
        fs::path file = root / "out.txt";
        args.insert(args.begin(), {(sample / "qxcli").string(), "--install", sample.string()});
        ProcessResult r = RunProcess({args, {}, file, false, 60000, true});
        auto text = ReadFileBytes(file);
        out = text ? *text : std::string();
        return r.ended() ? r.exitStatus : -1;
    }
    bool Says(const std::string& text) const { return out.find(text) != std::string::npos; }

    fs::path sample = QX_SAMPLE_DIR;
    fs::path root;
    std::string prj, out;
};

TEST_F(ChipOpsCliTest, TheChipKeepsWhatEachProcessDidToIt) {
    const fs::path state = root / "state";
    {
        SimTestServer sim;
        sim.Add("emulator", "emu", "reply_us=0", sample, state);
        sim.Start();
        ASSERT_EQ(Run({"program", prj}), 1) << out;  // nothing built yet
        ASSERT_EQ(Run({"program", prj, "--build"}), 0) << out;
        EXPECT_TRUE(Says("-------------------- Programming Successful (2048)-------------------------\n")) << out;
        ASSERT_EQ(Run({"verify", prj}), 0) << out;
        EXPECT_TRUE(Says("---------Chip verification successful(2048 Words)--------------\n")) << out;
        EXPECT_EQ(Run({"blank", prj}), 1) << out;
        EXPECT_TRUE(Says("    Blank Check Error : ADDRESS = 0000")) << out;
        EXPECT_TRUE(Says("Chip empty check failed!")) << out;
    }
    SimTestServer again;  // a new start of the simulator reads the chip back from its state
    again.Add("emulator", "emu", "reply_us=0", sample, state);
    again.Start();
    ASSERT_EQ(Run({"verify", prj}), 0) << out;
    ASSERT_EQ(Run({"erase", prj}), 0) << out;
    EXPECT_TRUE(Says("----------------Erase Successful(2060 Words)------------\n"
                     "Ensure the code is correct with 'BlankCheck Chip'\n")) << out;
    ASSERT_EQ(Run({"blank", prj}), 0) << out;
    EXPECT_TRUE(Says("---------Chip empty check successful(2048 Words)---------")) << out;
    ASSERT_EQ(Run({"download", prj}), 0) << out;
    EXPECT_TRUE(Says("-------------------- Download Start -------------------------")) << out;
    EXPECT_EQ(Run({"clear-memory", prj}), 0) << out;
    ASSERT_EQ(again.Control("emu", "absent=1"), "ok");
    EXPECT_EQ(Run({"erase", prj}), 1) << out;
    EXPECT_TRUE(Says("Chip erase failed!")) << out;
    EXPECT_EQ(Run({"verify"}), 2);
}

}  // namespace
}  // namespace qx::test
