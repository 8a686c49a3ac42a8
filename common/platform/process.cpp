#include "common/platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// What the child needs, prepared before fork: between fork and exec only async-signal-safe
// calls are allowed (the IDE has other threads).
struct ChildPlan {
    char* const* argv;
    const char* workingDir;  // nullptr: stay
    int outFd;
    int errorPipe;  // close-on-exec; receives errno when the start fails
    bool ownGroup;
    pid_t parent;
};

[[noreturn]] void FailChild(int errorPipe) {
    int e = errno;
    while (::write(errorPipe, &e, sizeof e) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// Marks every descriptor from 3 on close-on-exec (the error pipe must stay open until exec).
void CloseOnExecFrom3() {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
    long max = ::sysconf(_SC_OPEN_MAX);
    if (max < 0 || max > 65536) max = 65536;
    for (int fd = 3; fd < max; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void RunChild(const ChildPlan& plan) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != plan.parent) ::_exit(127);  // the caller died before the signal was set
    if (plan.ownGroup) ::setpgid(0, 0);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(plan.outFd, 1) < 0 || ::dup2(plan.outFd, 2) < 0) FailChild(plan.errorPipe);
    if (plan.workingDir && ::chdir(plan.workingDir) != 0) FailChild(plan.errorPipe);
    CloseOnExecFrom3();
    ::execve(plan.argv[0], plan.argv, environ);
    FailChild(plan.errorPipe);
}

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

// Collects what the program prints through the capture pipe.
struct Capture {
    int fd = -1;  // non-blocking read end; -1 when not capturing or at its end
    std::size_t limit = 0;
    std::string* out = nullptr;
    bool cut = false;

    // Reads what is there now (at most `reads` reads, so a helper that keeps writing cannot
    // hold the caller); closes the pipe at its end.
    void Drain(int reads = 256) {
        char buf[65536];
        while (fd >= 0 && reads-- > 0) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return;  // EAGAIN: nothing more for now
            if (n == 0) {
                ::close(fd);
                fd = -1;
                return;
            }
            std::size_t room = limit > out->size() ? limit - out->size() : 0;
            std::size_t keep = static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
            out->append(buf, keep);
            cut = cut || keep < static_cast<std::size_t>(n);
        }
    }
};

// Waits until `pid` ends or `deadline` passes, reading the capture pipe meanwhile; true when
// the program ended.
bool WaitUntil(pid_t pid, Clock::time_point deadline, bool limited, int& status, Capture& capture) {
    Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    long pauseMs = 1;
    for (;;) {
        capture.Drain();
        if (TryReap(pid, status)) {
            capture.Drain(1024);  // what is left in the pipe; a helper that keeps it open is not waited for
            return true;
        }
        auto now = Clock::now();
        if (limited && now >= deadline) return false;
        long waitMs = limited ? static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count())
                              : 0x7fffffff;
        pollfd fds[2];
        nfds_t count = 0;
        if (pidfd.get() >= 0) fds[count++] = {pidfd.get(), POLLIN, 0};
        if (capture.fd >= 0) fds[count++] = {capture.fd, POLLIN, 0};
        if (pidfd.get() < 0) {  // kernels without pidfd: look at the child with a growing pause
            waitMs = waitMs < pauseMs ? waitMs : pauseMs;
            if (pauseMs < 20) pauseMs *= 2;
        }
        ::poll(fds, count, static_cast<int>(waitMs > 0x7fffffff ? 0x7fffffff : waitMs));
    }
}

}  // namespace

ProcessResult RunProcess(const ProcessSpec& spec) {
    ProcessResult result;
    if (spec.argv.empty() || spec.argv[0].empty()) {
        result.errorNumber = ENOENT;
        return result;
    }
    Fd out, captureRead;
    if (spec.captureOutput) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            result.errorNumber = errno;
            return result;
        }
        captureRead.Reset(fds[0]);
        out.Reset(fds[1]);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    } else {
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (spec.appendOutput ? O_APPEND : O_TRUNC);
        out.Reset(::open(spec.outputFile.empty() ? "/dev/null" : spec.outputFile.c_str(), flags, 0644));
    }
    int errorFds[2];
    if (out.get() < 0 || ::pipe2(errorFds, O_CLOEXEC) != 0) {
        result.errorNumber = errno;
        return result;
    }
    Fd errorRead(errorFds[0]), errorWrite(errorFds[1]);
    std::vector<char*> argv;
    for (const auto& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ChildPlan plan{argv.data(), spec.workingDir.empty() ? nullptr : spec.workingDir.c_str(), out.get(),
                   errorWrite.get(), spec.ownGroup, ::getpid()};

    pid_t pid = ::fork();
    if (pid == 0) RunChild(plan);
    if (pid < 0) {
        result.errorNumber = errno;
        return result;
    }
    if (spec.ownGroup) ::setpgid(pid, pid);  // also here, so the group exists before any kill
    out.Reset();
    errorWrite.Reset();
    int childErrno = 0;
    ssize_t n;
    while ((n = ::read(errorRead.get(), &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
    }
    int status = 0;
    if (n == static_cast<ssize_t>(sizeof childErrno)) {  // exec failed
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.errorNumber = childErrno;
        return result;
    }

    Capture capture{captureRead.Release(), spec.captureLimit, &result.output};
    auto deadline = Clock::now() + std::chrono::milliseconds(spec.timeoutMs < 0 ? 0 : spec.timeoutMs);
    bool ended = WaitUntil(pid, deadline, spec.timeoutMs >= 0, status, capture);
    if (!ended) {
        ::kill(spec.ownGroup ? -pid : pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        capture.Drain(1024);
    }
    if (capture.fd >= 0) ::close(capture.fd);
    result.outputCut = capture.cut;
    result.outcome = ended ? ProcessOutcome::Exited : ProcessOutcome::TimedOut;
    result.exitStatus = ended ? ExitStatusOf(status) : -1;
    return result;
}

}  // namespace qx
