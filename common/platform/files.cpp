/*
 * Implements the shared file helpers with POSIX calls and std::filesystem. Reading uses one
 * descriptor and a buffer reserved to the file's size. Name lookups fall back to a case-blind
 * directory scan, one path component at a time. The per-user folders come from the XDG environment
 * variables, then (for Documents) user-dirs.dirs in the configuration folder, then fixed places
 * under HOME, which itself falls back to /tmp. Error messages carry the path and the strerror
 * text, so each one is built before any later system call can change errno.
 */
#include "common/platform/files.h"
#include "common/platform/install_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace qx {
namespace {

std::string SysError(const std::string& what, const fs::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// An unset or empty HOME gives /tmp, so the folders built on it still have an absolute base.
fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::path("/tmp");
}

// Reads DIR from ~/.config/user-dirs.dirs, e.g. XDG_DOCUMENTS_DIR="$HOME/Documents".
std::optional<fs::path> XdgUserDir(std::string_view key) {
    // A missing file fails the first getline, and the result is nullopt.
    std::ifstream in(ConfigFolder() / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // The key must start the line and be followed directly by '=', so XDG_DOCUMENTS_DIR does
        // not match a key that merely begins with it.
        if (line.rfind(std::string(key) + "=", 0) != 0) continue;
        std::string v = line.substr(key.size() + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = HomeFolder().string() + v.substr(5);
        // A value that is not absolute after expansion is skipped, and the search goes on with the
        // next line.
        if (!v.empty() && v.front() == '/') return fs::path(v);
    }
    return std::nullopt;
}

}  // namespace

Result<std::string> ReadFileBytes(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error{SysError("cannot open", path)};
    std::string data;
    struct stat st {};  // a regular file is read into one buffer of its size
    // Reserving up front lets a regular file be read with no reallocation; pipes and empty files
    // grow as they are read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The message is built before close, which may overwrite errno.
            std::string msg = SysError("cannot read", path);
            ::close(fd);
            return Error{msg};
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Each byte goes through unsigned char because tolower on a negative char is undefined.
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

std::string ToUpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string ToLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<fs::path> FindCaseInsensitive(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    fs::path exact = dir / std::string(name);
    // An exact match costs one stat; the directory is scanned only when that fails, and a scan
    // error just ends the loop with nullopt.
    if (fs::exists(exact, ec)) return exact;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (EqualsNoCase(entry.path().filename().string(), name)) return entry.path();
    }
    return std::nullopt;
}

fs::path ResolveCaseInsensitive(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    fs::path current = path.root_path();
    // For "/d/Conf/a.ini" on a disk holding "/d/CONF/A.INI", "Conf" and "a.ini" are each replaced
    // by the entry found in the folder resolved so far.
    for (const auto& part : path.relative_path()) {
        fs::path candidate = current / part;
        if (fs::exists(candidate, ec)) {
            current = candidate;
            continue;
        }
        // A relative path starts with an empty current, so its first component is searched in ".".
        auto found = FindCaseInsensitive(current.empty() ? fs::path(".") : current, part.string());
        if (!found) return path;
        current /= found->filename();
    }
    return current;
}

std::string NativeSeparators(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

fs::path ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute value is used; a relative or empty XDG_CONFIG_HOME falls back to ~/.config.
    if (xdg && *xdg == '/') return fs::path(xdg);
    return HomeFolder() / ".config";
}

fs::path StateFolder() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && *xdg == '/') return fs::path(xdg);
    return HomeFolder() / ".local" / "state";
}

fs::path CacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return fs::path(xdg);
    return HomeFolder() / ".cache";
}

fs::path DocumentsFolder() {
    // QX_DOCUMENTS_DIR wins even when relative; then user-dirs.dirs, then ~/Documents.
    if (const char* over = std::getenv("QX_DOCUMENTS_DIR"); over && *over) return fs::path(over);
    if (auto xdg = XdgUserDir("XDG_DOCUMENTS_DIR")) return *xdg;
    return HomeFolder() / "Documents";
}

fs::path TempFolder() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? fs::path(t) : fs::path("/tmp");
}

Result<fs::path> CreateUniqueTempFile(std::string_view prefix) {
    std::string tmpl = (TempFolder() / (std::string(prefix) + "XXXXXX")).string();
    // mkstemp replaces the six X's in place and creates the file exclusively, so the name cannot
    // clash with an existing file.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return Error{SysError("cannot create a temporary file in", TempFolder())};
    ::close(fd);
    return fs::path(tmpl);
}

}  // namespace qx
