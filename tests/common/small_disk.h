// A limited file system for tests of full-disk behaviour: `body` runs in a child process that
// sees a tmpfs of the given size mounted on a folder (in a mount namespace of its own, with a
// user namespace when the test does not run as root), so nothing outside the child notices.
// GoogleTest assertions do not cross the process boundary: the body returns a code and
// writes what the parent should see into files outside the mount.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qx::test {

inline constexpr int kNoSmallDisk = 77;  // the child's status when the system allows no mount

namespace detail {
inline bool WriteProcFile(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

inline bool EnterMountNamespace() {
    if (::geteuid() == 0) return ::unshare(CLONE_NEWNS) == 0;
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteProcFile("/proc/self/setgroups", "deny");
    return WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}
}  // namespace detail

// The child's exit status: the body's result, kNoSmallDisk when no tmpfs could be mounted,
// or 128 + signal when it died.
inline int RunOnSmallDisk(const std::filesystem::path& dir, std::size_t bytes, const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        std::string options = "size=" + std::to_string(bytes);
        if (!detail::EnterMountNamespace() || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
            ::_exit(kNoSmallDisk);
        int rc = body();
        std::fflush(nullptr);
        ::_exit(rc);
    }
    int status = 0;
    if (pid < 0) return kNoSmallDisk;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace qx::test
