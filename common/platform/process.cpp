#include "common/platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;

// Owns the file actions and attributes of one posix_spawn call.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Returns 0 or an errno value.
    int Prepare(const ProcessSpec& spec, int outFd) {
        int rc = posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions_, outFd, 1);
        if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions_, outFd, 2);
        if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        if (rc == 0 && !spec.workingDir.empty())
            rc = posix_spawn_file_actions_addchdir_np(&actions_, spec.workingDir.c_str());
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (spec.ownGroup) flags |= POSIX_SPAWN_SETPGROUP;
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        if (rc == 0) rc = posix_spawnattr_setflags(&attr_, flags);
        if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr_, &all);
        if (rc == 0) rc = posix_spawnattr_setsigmask(&attr_, &none);
        if (rc == 0 && spec.ownGroup) rc = posix_spawnattr_setpgroup(&attr_, 0);
        return rc;
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

int ExitStatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Reaps `pid` if it has ended; true when it has.
bool TryReap(pid_t pid, int& status) {
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r == 0) return false;
        if (errno != EINTR) return true;  // nothing left to wait for
    }
}

// Waits until `pid` ends or `deadline` passes; true when it ended.
bool WaitUntil(pid_t pid, Clock::time_point deadline, bool limited, int& status) {
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (TryReap(pid, status)) {
            if (pidfd >= 0) ::close(pidfd);
            return true;
        }
        auto now = Clock::now();
        if (limited && now >= deadline) break;
        long waitMs = limited
            ? static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count())
            : -1;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(waitMs > 0x7fffffff ? 0x7fffffff : waitMs));
        } else {  // kernels without pidfd: poll the child with a growing pause
            std::this_thread::sleep_for(pause);
            if (pause < std::chrono::milliseconds(20)) pause *= 2;
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    return false;
}

}  // namespace

ProcessResult RunProcess(const ProcessSpec& spec) {
    ProcessResult result;
    if (spec.argv.empty() || spec.argv[0].empty()) {
        result.errorNumber = ENOENT;
        return result;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (spec.appendOutput ? O_APPEND : O_TRUNC);
    const char* outPath = spec.outputFile.empty() ? "/dev/null" : spec.outputFile.c_str();
    int outFd = ::open(outPath, flags, 0644);
    if (outFd < 0) {
        result.errorNumber = errno;
        return result;
    }
    std::vector<char*> argv;
    for (const auto& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup;
    pid_t pid = -1;
    int rc = setup.Prepare(spec, outFd);
    if (rc == 0) rc = ::posix_spawn(&pid, argv[0], setup.actions(), setup.attr(), argv.data(), environ);
    ::close(outFd);
    if (rc != 0) {
        result.errorNumber = rc;
        return result;
    }

    auto deadline = Clock::now() + std::chrono::milliseconds(spec.timeoutMs < 0 ? 0 : spec.timeoutMs);
    int status = 0;
    if (WaitUntil(pid, deadline, spec.timeoutMs >= 0, status)) {
        result.outcome = ProcessOutcome::Exited;
        result.exitStatus = ExitStatusOf(status);
        return result;
    }
    ::kill(spec.ownGroup ? -pid : pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.outcome = ProcessOutcome::TimedOut;
    result.exitStatus = -1;
    return result;
}

}  // namespace qx
