// The qx-devsim program as a user starts it: found by the transport, stopped by SIGTERM with its
// sockets removed and the chip's memories kept for the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/platform/process.h"
#include "tests/standins/devices/emulator_test_util.h"

namespace qx::test {
namespace {

using namespace std::chrono_literals;

// Owns one qx-devsim child process for the lifetime of a scope. The destructor stops it, so a
// failing assertion cannot leave the simulator running.
class DevSimProgram {
public:
    DevSimProgram(const fs::path& dir, const fs::path& state) {
        std::string program = (fs::path(QX_SAMPLE_DIR) / "qx-devsim").string();
        // --dir is where the simulator puts its sockets and info file. --state is where it keeps
        // the chip's memories between starts, which the second start of the test depends on.
        std::vector<std::string> argv = {program, "--dir", dir.string(), "--state", state.string(),
                                         "--device", "emulator:chip=QX8K16;reply_us=0"};
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> args;
            // execv takes a null-terminated array of non-const char*; the strings live in the
            // child's copy of argv until the exec.
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            std::freopen("/dev/null", "w", stdout);
            execv(args[0], args.data());
            // Reached only when execv fails. _exit skips the atexit handlers and stdio flushes the
            // child inherited from the test process.
            _exit(127);
        }
        // The info file marks the simulator as ready. The wait gives up after 400 × 5 ms = 2 s,
        // and a simulator that never started then fails at the first command.
        for (int i = 0; i < 400 && !fs::exists(dir / "emulator0.info"); ++i) std::this_thread::sleep_for(5ms);
    }
    // SIGTERM, then a bounded wait; the exit status, or -1 when it did not stop.
    int Stop() {
        // -1 means fork never produced a child and 0 means it was already reaped, so the
        // destructor's Stop after an explicit Stop does nothing.
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 400; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                // A child ended by a signal returns -1, so only a clean exit after SIGTERM gives
                // 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(5ms);
        }
        kill(pid_, SIGKILL);
        // A blocking wait reaps the killed child so it does not linger as a zombie.
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return -1;
    }
    ~DevSimProgram() { Stop(); }

private:
    pid_t pid_ = -1;
};

TEST(DevSimProgramTest, ServesStopsCleanlyAndKeepsTheChip) {
    if (!fs::exists(fs::path(QX_SAMPLE_DIR) / "qx-devsim") || !fs::exists(fs::path(QX_SAMPLE_DIR) / "Device"))
        GTEST_SKIP() << "the sample installation is not built";
    TempDir tmp;
    fs::path dir = tmp.path() / "dev", state = tmp.path() / "state";
    ::setenv("QX_DEVSIM_DIR", dir.c_str(), 1);
    ::setenv("QX_HID_BACKENDS", "sim", 1);
    // Sent on both starts; a first reply byte of 0 means the emulator accepted it.
    const std::string program = Bytes({0x0B, 0x12, 0x00, 0x82, 0x16});
    {
        DevSimProgram devsim(dir, state);
        ASSERT_EQ(EmuCommand(program, 5).bytes[0], 0);
        // Two bytes written at 0x200 must survive the restart through the state directory.
        ASSERT_EQ(EmuCommand(WriteCmd(0x200, "\x5A\xA5"), 7).bytes[0], 0);
        EXPECT_EQ(devsim.Stop(), 0);
        EXPECT_FALSE(fs::exists(dir / "emulator0.sock"));
        EXPECT_FALSE(fs::exists(dir / "emulator0.info"));
        EXPECT_TRUE(fs::exists(state / "emulator0.state"));
        // With the process gone, the transport no longer finds the device.
        EXPECT_EQ(EmuCommand(program, 5).rc, kHidNoDevice);
    }
    // Same directory and state path: the new process must load the saved chip, so the read returns
    // the bytes written before the stop.
    DevSimProgram again(dir, state);
    ASSERT_EQ(EmuCommand(program, 5).bytes[0], 0);
    EXPECT_EQ(EmuCommand(ReadCmd(0x200, 2), 2).bytes, "\x5A\xA5");
}

// qxcli devices and qxcli hid send against the running simulator.
TEST(DevSimProgramTest, QxcliListsAndTalksToTheSimulatedEmulator) {
    fs::path sample = QX_SAMPLE_DIR;
    if (!fs::exists(sample / "qxcli") || !fs::exists(sample / "Bin"))
        GTEST_SKIP() << "the sample installation is not built";
    SimTestServer sim;
    // Two emulators share vendor and product ids and differ only in serial, so the listing must
    // show both.
    sim.Add("emulator", "emu", "vid=0x0483;pid=0x5750;product=QX-LINK Emulator;firmware=V1.4;reply_us=0", sample);
    sim.Add("emulator", "emu2", "vid=0x0483;pid=0x5750;product=QX-LINK Emulator;serial=SECOND;reply_us=0", sample);
    sim.Start();
    auto run = [&](std::vector<std::string> args) {
        fs::path out = sim.root() / "out.txt";
        args.insert(args.begin(), {(sample / "qxcli").string(), "--install", sample.string()});
        ProcessResult r = RunProcess({args, {}, out, false, 20000, true});
        auto text = ReadFileBytes(out);
        // -1 stands for a process that did not end; a missing output file gives empty text.
        return std::make_pair(r.ended() ? r.exitStatus : -1, text ? *text : std::string());
    };
    auto [rc, devices] = run({"devices"});
    EXPECT_EQ(rc, 0);
    EXPECT_NE(devices.find("sim    0483:5750  \"QX-LINK Emulator\""), std::string::npos) << devices;
    EXPECT_NE(devices.find("in 65, out 65"), std::string::npos) << devices;
    EXPECT_NE(devices.find("serial \"SECOND\""), std::string::npos) << devices;  // two share the ids
    auto [rc2, version] = run({"hid", "send", "D0", "05", "--read", "8"});
    EXPECT_EQ(rc2, 0);
    EXPECT_EQ(version, "00 05 56 31 2E 34 00 00\n");
    // A malformed hex byte must make qxcli fail.
    auto [rc3, bad] = run({"hid", "send", "0xZZ"});
    EXPECT_NE(rc3, 0);
    // No device with these ids exists, so qxcli fails and prints the error code checked below.
    auto [rc4, absent] = run({"hid", "send", "04", "--vid", "0x1234", "--pid", "1"});
    EXPECT_NE(rc4, 0);
    EXPECT_NE(absent.find("0xE0000003"), std::string::npos) << absent;
}

}  // namespace
}  // namespace qx::test
