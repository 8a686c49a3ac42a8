// WriteFileAtomic: the new content is written into a file without a name in the target's folder
// (O_TMPFILE), given a temporary name only once it is complete, and renamed over the target. A
// process killed while writing leaves nothing behind; the temporary name ".NAME.XXXXXX" exists
// for the moment between naming and renaming only. Folders whose file system has no unnamed
// files get a named temporary for the whole write, as before. Either way a save first removes
// temporaries of that file's own naming that an earlier, killed save left (older than a few
// seconds, so that a save running in parallel keeps its own).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "common/platform/files.h"

namespace qx {
namespace {

constexpr auto kStaleAfter = std::chrono::seconds(5);

std::string SysError(const std::string& what, const fs::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// ".NAME." followed by six letters or digits: what mkstemp and TemporaryName make.
bool IsOwnTemporary(const std::string& entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
    return true;
}

void RemoveStaleTemporaries(const fs::path& dir, const std::string& prefix) {
    std::error_code ec;
    auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsOwnTemporary(it->path().filename().string(), prefix)) continue;
        std::error_code st;
        if (!it->is_regular_file(st) || it->is_symlink(st)) continue;
        auto time = fs::last_write_time(it->path(), st);
        if (!st && now - time > kStaleAfter) fs::remove(it->path(), st);
    }
}

std::string TemporaryName(const fs::path& dir, const std::string& prefix) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kChars[random() % (sizeof kChars - 1)];
    return (dir / name).string();
}

// Gives the unnamed file `fd` a new temporary name in `dir`; false with errno set on failure.
bool NameUnnamedFile(int fd, const fs::path& dir, const std::string& prefix, std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(dir, prefix);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One attempt: with an unnamed temporary (`unnamed`) or a named one. `retry` is set when the
// unnamed way is not available here and the named one should be tried.
Status WriteOnce(const fs::path& path, const fs::path& dir, const std::string& prefix, std::string_view bytes,
                 Durability durability, bool unnamed, bool& retry) {
    std::string tmp;  // the temporary's name once it has one
    int fd = -1;
    if (unnamed) {
        fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != ENOSPC && errno != EDQUOT && errno != EROFS) {
            retry = true;
            return Status::Ok();
        }
    } else {
        tmp = (dir / (prefix + "XXXXXX")).string();
        fd = ::mkstemp(tmp.data());
    }
    if (fd < 0) return Status::Fail(SysError("cannot create a temporary file for", path));
    auto fail = [&](const char* what) {
        std::string msg = SysError(what, path);
        ::close(fd);
        if (!tmp.empty()) ::unlink(tmp.c_str());
        return Status::Fail(msg);
    };
    // Keep the permissions of the file being replaced (temporaries are created 0600).
    struct stat st {};
    mode_t mode = 0644;
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    ::fchmod(fd, mode);
    if (!WriteAll(fd, bytes)) return fail("cannot write");
    if (durability == Durability::Sync && ::fsync(fd) != 0) return fail("cannot write");
    if (tmp.empty() && !NameUnnamedFile(fd, dir, prefix, tmp)) {
        tmp.clear();
        if (errno == ENOENT || errno == EACCES || errno == EPERM) {  // no /proc to name it through
            ::close(fd);
            retry = true;
            return Status::Ok();
        }
        return fail("cannot create a temporary file for");
    }
    if (::close(fd) != 0) {
        std::string msg = SysError("cannot write", path);
        ::unlink(tmp.c_str());
        return Status::Fail(msg);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string msg = SysError("cannot replace", path);
        ::unlink(tmp.c_str());
        return Status::Fail(msg);
    }
    return Status::Ok();
}

}  // namespace

Status WriteFileAtomic(const fs::path& path, std::string_view bytes, Durability durability) {
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = "." + path.filename().string() + ".";
    RemoveStaleTemporaries(dir, prefix);
    bool retry = false;
    Status status = WriteOnce(path, dir, prefix, bytes, durability, true, retry);
    if (retry) status = WriteOnce(path, dir, prefix, bytes, durability, false, retry);
    return status;
}

}  // namespace qx
