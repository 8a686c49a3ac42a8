// The qx-devsim program as a user starts it: found by the transport, stopped by SIGTERM with its
// sockets removed and the chip's memories kept for the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/standins/devices/emulator_test_util.h"

namespace qx::test {
namespace {

using namespace std::chrono_literals;

class DevSimProgram {
public:
    DevSimProgram(const fs::path& dir, const fs::path& state) {
        std::string program = (fs::path(QX_SAMPLE_DIR) / "qx-devsim").string();
        std::vector<std::string> argv = {program, "--dir", dir.string(), "--state", state.string(),
                                         "--device", "emulator:chip=QX8K16;reply_us=0"};
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            std::freopen("/dev/null", "w", stdout);
            execv(args[0], args.data());
            _exit(127);
        }
        for (int i = 0; i < 400 && !fs::exists(dir / "emulator0.info"); ++i) std::this_thread::sleep_for(5ms);
    }
    // SIGTERM, then a bounded wait; the exit status, or -1 when it did not stop.
    int Stop() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 400; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(5ms);
        }
        kill(pid_, SIGKILL);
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
    const std::string program = Bytes({0x0B, 0x12, 0x00, 0x82, 0x16});
    {
        DevSimProgram devsim(dir, state);
        ASSERT_EQ(EmuCommand(program, 5).bytes[0], 0);
        ASSERT_EQ(EmuCommand(WriteCmd(0x200, "\x5A\xA5"), 7).bytes[0], 0);
        EXPECT_EQ(devsim.Stop(), 0);
        EXPECT_FALSE(fs::exists(dir / "emulator0.sock"));
        EXPECT_FALSE(fs::exists(dir / "emulator0.info"));
        EXPECT_TRUE(fs::exists(state / "emulator0.state"));
        EXPECT_EQ(EmuCommand(program, 5).rc, kHidNoDevice);
    }
    DevSimProgram again(dir, state);
    ASSERT_EQ(EmuCommand(program, 5).bytes[0], 0);
    EXPECT_EQ(EmuCommand(ReadCmd(0x200, 2), 2).bytes, "\x5A\xA5");
}

}  // namespace
}  // namespace qx::test
