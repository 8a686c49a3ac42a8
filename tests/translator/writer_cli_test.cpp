// qxcli burn and qxcli writer as separate processes against the simulated writer: a file made by
// one process is downloaded by the next, listed with its comment, and erased again.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/common/qxcli_run.h"
#include "tests/standins/devices/sim_test_server.h"

namespace qx::test {
namespace {

// Fixture that drives qxcli as a child process against one simulated writer. Every Run replaces
// out, so Says only ever looks at the output of the most recent command.
class WriterCliTest : public ::testing::Test {
protected:
    // Skips when the sample installation lacks qxcli or Device, because every test starts those as
    // processes. Otherwise it registers a writer with eight slots and starts the simulator before
    // any test body runs.
    void SetUp() override {
        if (!fs::exists(sample / "qxcli") || !fs::exists(sample / "Device"))
            GTEST_SKIP() << "the sample installation is not built (qxcli, Device)";
        sim.Add("writer", "writer", "vid=0x0483;pid=0x5760;product=QX-Writer;slots=8");
        sim.Start();
    }
    // Returns the exit status of qxcli run in the simulator's root and keeps its output in out,
    // for the Says checks and the failure messages that follow.
    int Run(std::vector<std::string> args) {
        int status;
        std::tie(status, out) = RunQxcli(sim.root(), std::move(args));
        return status;
    }
    // Plain substring search, so a multi-line expectation must match contiguous text, tabs and
    // newlines included.
    bool Says(const std::string& text) const { return out.find(text) != std::string::npos; }

    fs::path sample = QX_SAMPLE_DIR;
    SimTestServer sim;
    std::string out;
};

// Each command is a fresh process, so every later step sees the writer's state, not memory.
// Without --slot the file lands in slot 0 of the empty writer. The listing then shows slots 0 and
// 3 with the comment, and erase 0 clears slot 0 while slot 3 keeps its file.
TEST_F(WriterCliTest, DownloadListEraseAcrossProcesses) {
    const std::string file = (sim.root() / "lot7.QXP").string();
    ASSERT_EQ(Run({"burn", "new", "QX2E16", "-o", file, "--comment", "lot 7"}), 0) << out;
    ASSERT_EQ(Run({"writer", "download", file}), 0) << out;
    EXPECT_TRUE(Says("into slot 0")) << out;
    ASSERT_EQ(Run({"writer", "download", file, "--slot", "3"}), 0) << out;
    ASSERT_EQ(Run({"writer", "slots"}), 0) << out;
    // Listing format: the slot number, a tab, then the stored comment or Idle in parentheses, one
    // slot per line.
    EXPECT_TRUE(Says("0\t(lot 7)\n1\t(Idle)\n2\t(Idle)\n3\t(lot 7)\n")) << out;
    ASSERT_EQ(Run({"writer", "status"}), 0) << out;
    EXPECT_TRUE(Says("Slots: 8\nOccupied: 0 3")) << out;
    ASSERT_EQ(Run({"writer", "erase", "0"}), 0) << out;
    ASSERT_EQ(Run({"writer", "slots"}), 0) << out;
    EXPECT_TRUE(Says("0\t(Idle)\n")) << out;
    EXPECT_TRUE(Says("3\t(lot 7)\n")) << out;
    ASSERT_EQ(Run({"writer", "erase", "all"}), 0) << out;
    ASSERT_EQ(Run({"writer", "status"}), 0) << out;
    EXPECT_TRUE(Says("Occupied: none")) << out;
    ASSERT_EQ(Run({"writer", "read-config"}), 0) << out;
    EXPECT_TRUE(Says("Chip Configration Area:")) << out;
}

// Exit status 1 marks a refused or malformed request, 2 an unknown subcommand, and 0 the help
// text.
TEST_F(WriterCliTest, RefusalsAndBadInput) {
    const std::string file = (sim.root() / "lot.QXP").string();
    ASSERT_EQ(Run({"burn", "new", "QX2E16", "-o", file}), 0) << out;
    EXPECT_EQ(Run({"writer", "download", file, "--slot", "9"}), 1) << out;  // 8 slots
    EXPECT_TRUE(Says("The storage of the burner file is not exist!")) << out;
    // A slot that is not a number fails with the same status as one out of range.
    EXPECT_EQ(Run({"writer", "download", file, "--slot", "x"}), 1) << out;
    EXPECT_EQ(Run({"writer", "download", (sim.root() / "none.QXP").string()}), 1) << out;
    EXPECT_EQ(Run({"writer", "erase", "12"}), 1) << out;
    EXPECT_EQ(Run({"writer", "font", (sim.root() / "none.bin").string()}), 1) << out;
    EXPECT_EQ(Run({"writer", "frobnicate"}), 2) << out;
    EXPECT_EQ(Run({"writer", "--help"}), 0) << out;
    EXPECT_TRUE(Says("read-config")) << out;
    // Marking the writer absent through the simulator's control channel makes status fail and
    // report that no writer is connected.
    ASSERT_EQ(sim.Control("writer", "absent=1"), "ok");
    EXPECT_EQ(Run({"writer", "status"}), 1) << out;
    EXPECT_TRUE(Says("No writer is connected.")) << out;
}

TEST_F(WriterCliTest, AWriterThatVanishesMidDownloadTakesTheRetry) {
    const std::string file = (sim.root() / "lot.QXP").string();
    ASSERT_EQ(Run({"burn", "new", "QX2E16", "-o", file, "--comment", "kept"}), 0) << out;
    ASSERT_EQ(Run({"writer", "download", file, "--slot", "0"}), 0) << out;
    ASSERT_EQ(Run({"writer", "status"}), 0) << out;  // the slot's records are in
    ASSERT_EQ(sim.Control("writer", "absent=1"), "ok");
    // Order matters: the writer first vanishes, then comes back primed to drop the link partway
    // through, so the download into slot 1 fails while slot 0 keeps its file.
    ASSERT_EQ(sim.Control("writer", "absent=0;disconnect_after=60"), "ok");
    EXPECT_EQ(Run({"writer", "download", file, "--slot", "1"}), 1) << out;
    EXPECT_TRUE(Says("USB disconnected during download, please download again......")) << out;
    // Clearing both faults lets the retry into the same slot succeed, and both slots then list the
    // comment.
    ASSERT_EQ(sim.Control("writer", "disconnect_after=-1;absent=0"), "ok");
    ASSERT_EQ(Run({"writer", "download", file, "--slot", "1"}), 0) << out;
    ASSERT_EQ(Run({"writer", "slots"}), 0) << out;
    EXPECT_TRUE(Says("0\t(kept)\n1\t(kept)\n")) << out;
}

}  // namespace
}  // namespace qx::test
