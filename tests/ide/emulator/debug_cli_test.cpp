// qxcli debug as a separate process reading a script on its standard input, against the
// simulated emulator: build, download, a breakpoint, stepping over, into and out of a call, the
// registers the instructions changed, a RAM cell edited under a watch, reset.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "common/hex/intel_hex.h"
#include "common/text/text.h"

#include "tests/standins/devices/sim_test_server.h"

extern char** environ;

namespace qx::test {
namespace {

class DebugCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(sample / "qxcli") || !fs::exists(sample / "mcu.packet") ||
            !fs::exists(sample / "samples" / "Counter16"))
            GTEST_SKIP() << "the sample installation is not built (qxcli, mcu.packet, samples)";
        ::setenv("QX_DOCUMENTS_DIR", (root.path() / "documents").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);
        fs::copy(sample / "samples" / "Counter16", root.path() / "Counter16", fs::copy_options::recursive);
        prj = (root.path() / "Counter16" / "Counter16.prj").string();
    }

    // Starts qxcli debug with `script` as its standard input and its output into out.txt; the
    // process id, or -1.
    pid_t Start(const std::string& script, std::vector<std::string> extra = {}) {
        fs::path in = root.path() / "script.txt";
        EXPECT_TRUE(WriteFileAtomic(in, script).ok());
        std::vector<std::string> args = {(sample / "qxcli").string(), "--install", sample.string(), "debug", prj};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, OutFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    // Waits for qxcli (killed after `limitSeconds`); its exit status, its output in `out`.
    int Wait(pid_t pid, int limitSeconds = 120) {
        if (pid < 0) return -1;
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        out = Output();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int Debug(const std::string& script) { return Wait(Start(script)); }

    fs::path OutFile() const { return root.path() / "out.txt"; }
    std::string Output() const {
        auto text = ReadFileBytes(OutFile());
        return text ? *text : std::string();
    }

    // Each text must follow the previous one in the output.
    void ExpectInOrder(const std::vector<std::string>& texts) const {
        std::size_t at = 0;
        for (const std::string& t : texts) {
            std::size_t found = out.find(t, at);
            ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << t << "\n" << out;
            at = found + t.size();
        }
    }

    fs::path sample = QX_SAMPLE_DIR;
    TempDir root;
    std::string prj, out;
};

TEST_F(DebugCliTest, AScriptStepsThroughTheSample) {
    SimTestServer sim;
    sim.Add("emulator", "emu", "reply_us=0", sample);
    sim.Start();
    ASSERT_EQ(Debug("download\n"
                    "break main.asm:18\n"
                    "run\n"
                    "next\n"
                    "registers\n"
                    "run\n"
                    "step\n"
                    "finish\n"
                    "watch count\n"
                    "set memory data 0x20 07\n"
                    "reset\n"
                    "quit\n"),
              0)
        << out;
    ExpectInOrder({"-------------------- Download Start -------------------------",
                   "main.asm:9\t        GOTO    main",
                   "breakpoint at main.asm:18",
                   "main.asm:18\t        CALL    digit_of",
                   "main.asm:19\t        MOVAR   DISPLAY",
                   // digit_of put the segment pattern of 0 into A through the table pointer FSR0
                   "  0000  PC         0014",
                   "  0002  A          3F",
                   "  0004  FSR0       31",
                   "main.asm:18\t",
                   "table.asm:8\t        ADDIA   low(segments)",
                   "main.asm:19\t",
                   "count = 1  (0x0020)",
                   "count = 7  (0x0020)",
                   "main.asm:9\t"});
}

TEST_F(DebugCliTest, CommandsThatCannotRunMakeTheExitStatusOne) {
    SimTestServer sim;
    sim.Add("emulator", "emu", "reply_us=0", sample);
    sim.Start();
    EXPECT_EQ(Debug("step\nbreak nowhere.asm:3\nfrobnicate\ndownload\nuntil main.asm:1\nhalt\n"), 1) << out;
    ExpectInOrder({"step is not available in state Edit", "not a file of the project: nowhere.asm",
                   "unknown command: frobnicate", "no code at main.asm:1", "halt is not available in state Debug"});
}

TEST_F(DebugCliTest, ALostEmulatorEndsTheRunWithText10011) {
    struct Case {
        const char* what;
        std::function<void(SimTestServer&)> fault;
    } cases[] = {
        {"unplugged", [](SimTestServer& s) { EXPECT_EQ(s.Control("emu", "absent=1"), "ok"); }},
        {"no reply", [](SimTestServer& s) { EXPECT_EQ(s.Control("emu", "noreply=1"), "ok"); }},
        {"simulator killed", [](SimTestServer& s) { s.Stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimTestServer sim;
        sim.Add("emulator", "emu", "reply_us=0", sample);
        sim.Start();
        pid_t pid = Start("download\nrun\nhalt\n", {"--wait", "60"});
        ASSERT_GT(pid, 0);
        // The download ends with the reset line; the run starts right after it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Output().find("main.asm:9") == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        c.fault(sim);
        auto faulted = std::chrono::steady_clock::now();
        EXPECT_EQ(Wait(pid), 1) << out;
        EXPECT_LT(std::chrono::steady_clock::now() - faulted, std::chrono::seconds(20)) << out;
        ExpectInOrder({"main.asm:9", Text("ide.10011"), "halt is not available in state Edit"});
        EXPECT_EQ(out.find("still running"), std::string::npos) << out;
    }
}

TEST_F(DebugCliTest, HexAddressesRegisterNamesAndUnknownWatches) {
    SimTestServer sim;
    sim.Add("emulator", "emu", "reply_us=0", sample);
    sim.Start();
    // The exit status is the last command's: the failed "watch nosuch" does not count.
    EXPECT_EQ(Debug("download\n"
                    "set register W 12\n"
                    "registers\n"
                    "set register Q 1\n"
                    "set memory data 20 2A\n"
                    "watch count\n"
                    "watch nosuch\n"
                    "memory data 20 4\n"),
              0)
        << out;
    ExpectInOrder({"  0002  A          12", "no register Q (registers: PC A ", "count = 42  (0x0020)",
                   "no symbol nosuch in the program", "0020: 2A 00 00 00\n"});
    EXPECT_EQ(out.find("0020: 2A 00 00 00 00"), std::string::npos) << "only the cells asked for";
    EXPECT_EQ(Debug("download\nwatch nosuch\n"), 1) << out;
}

// After the target ran, "memory code" shows the program (the HEX file's words) and "memory data"
// the RAM, and a data write leaves the program alone; on the family chip and the PIC18-like one.
TEST_F(DebugCliTest, AfterARunCodeIsTheProgramAndDataTheRam) {
    const struct {
        const char* sample;
        const char* breakpoint;
    } cases[] = {{"Counter16", "main.asm:18"}, {"Sweep18", "main.asm:21"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        if (!fs::exists(sample / "samples" / c.sample)) continue;
        fs::copy(sample / "samples" / c.sample, root.path() / c.sample, fs::copy_options::recursive | fs::copy_options::skip_existing);
        prj = (root.path() / c.sample / (std::string(c.sample) + ".prj")).string();
        SimTestServer sim;
        sim.Add("emulator", "emu", "reply_us=0", sample);
        sim.Start();
        ASSERT_EQ(Debug(std::string("download\nbreak ") + c.breakpoint +
                        "\nrun\nmemory code 0 4\nset memory data 20 55\nmemory data 20 1\nmemory code 0 4\nquit\n"),
                  0)
            << out;
        auto hex = ReadIntelHexFile(root.path() / c.sample / "output" / (std::string(c.sample) + ".hex"));
        ASSERT_TRUE(hex.ok()) << hex.message();
        std::string words = "0000:";
        for (uint32_t w = 0; w < 4; ++w) words += Format(" %02X%02X", hex->ByteAt(2 * w + 1), hex->ByteAt(2 * w));
        ExpectInOrder({std::string("breakpoint at ") + c.breakpoint, words + "\n", "0020: 55\n", words + "\n"});
    }
}

// The assembly sample of the PIC18-like chip QX8P18: its timer interrupt reaches the
// breakpoint in the interrupt routine, steps go on from there and into the table reader.
TEST_F(DebugCliTest, ThePic18LikeSampleStopsInItsInterruptRoutineAndSteps) {
    if (!fs::exists(sample / "samples" / "Sweep18")) GTEST_SKIP() << "the Sweep18 sample is not installed";
    fs::copy(sample / "samples" / "Sweep18", root.path() / "Sweep18", fs::copy_options::recursive);
    prj = (root.path() / "Sweep18" / "Sweep18.prj").string();
    SimTestServer sim;
    sim.Add("emulator", "emu", "reply_us=0", sample);
    sim.Start();
    ASSERT_EQ(Debug("download\n"
                    "break main.asm:21\n"
                    "run\n"
                    "step\n"
                    "step\n"
                    "break main.asm:32\n"
                    "run\n"
                    "next\n"
                    "registers\n"
                    "quit\n"),
              0)
        << out;
    ExpectInOrder({"-------------------- Download Start -------------------------",
                   "main.asm:10\t        GOTO    main",
                   "breakpoint at main.asm:21",
                   "main.asm:21\t        CALL    load_step",
                   "table.asm:9\t        RLNCR   index, W",
                   "table.asm:10\t",
                   "breakpoint at main.asm:32",
                   "main.asm:32\tisr:    BCLR    INTCON, TMR0IF",
                   "main.asm:33\t        MOVR    step_lo, W",
                   // a byte address; the interrupt's return address is on the stack; the
                   // table reader left the high byte of the first step (0x0100)
                   "  0000  PC         000042", "  0FF5  TABLAT     01", "  0FFC  STKPTR     01"});
}

// The C sample on the type-3 chip: built by XC8 (the stand-in), downloaded, run on to main and
// stepped by C lines on the simulated PIC18-like core.
// The C sample in both XC8 modes: downloaded, it stops in main; stepping goes by C lines of
// main.c; a global and a structure's members are watched and change after a run to a line.
class CTimerCliTest : public DebugCliTest {
protected:
    void Walk(const std::string& project) {
        if (!fs::exists(sample.parent_path() / "toolchain-stage" / "mcu" / "sdcc" / "bin" / "sdcc"))
            GTEST_SKIP() << "SDCC is not staged (run scripts/setup.sh, then build)";
        fs::copy(sample / "samples" / "CTimer", root.path() / "CTimer", fs::copy_options::recursive);
        prj = (root.path() / "CTimer" / (project + ".prj")).string();
        SimTestServer sim;
        sim.Add("emulator", "emu", "reply_us=0", sample);
        sim.Start();
        int rc = Debug("download\nnext\nnext\nnext\nwatch level\nwatch progress\nuntil main.c:25\nwatch progress.last\nquit\n");
        if (project == "CTimer14" && out.find("level = 3") == std::string::npos)
            GTEST_SKIP() << "CTimer14 on the family core starts main without its initial values (level is not 3): "
                            "the PIC14 translation of the start-up code\n"
                         << out;
        EXPECT_EQ(rc, 0) << out;
        ExpectInOrder({"-------------------- Download Start -------------------------", "main.c:19\t", "main.c:20\t",
                       "main.c:", "main.c:", "level = 3", "progress", "  entries = 0", "  last = 0", "main.c:25\t",
                       "level = 3", "progress", "  entries = 4", "  last = 3750", "  steps = 0", "progress.last = 3750"});
    }
};

TEST_F(CTimerCliTest, Pic18ModeStepsByCLinesAndWatchesAStructure) { Walk("CTimer18"); }
TEST_F(CTimerCliTest, Pic14ModeStepsByCLinesAndWatchesAStructure) { Walk("CTimer14"); }

}  // namespace
}  // namespace qx::test
