// Frames, the device folder and socket helpers of the simulated-device protocol.
#include "common/hid/sim_wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace qx {

// Empty variables count as unset. The last fallback adds the user id, giving each user of the
// temporary folder a separate device folder.
fs::path DevSimFolder() {
    if (const char* dir = std::getenv("QX_DEVSIM_DIR"); dir && *dir) return dir;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        return fs::path(run) / "qx-devsim";
    return TempFolder() / ("qx-devsim-" + std::to_string(::getuid()));
}

// Only the low 16 bits of the size are written, low byte first: 300 bytes of data give the length
// bytes 0x2C, 0x01.
std::string EncodeSimFrame(char type, std::string_view data) {
    std::string frame;
    frame.reserve(kSimFrameHeader + data.size());
    frame += type;
    frame += static_cast<char>(data.size() & 0xFF);
    frame += static_cast<char>((data.size() >> 8) & 0xFF);
    frame.append(data);
    return frame;
}

// An incomplete frame stays buffered until a later Append completes it. Once broken, the reader
// never yields a frame again, since Clear empties only the buffer.
bool SimFrameReader::Next(char& type, std::string& data) {
    if (broken_ || buffer_.size() < kSimFrameHeader) return false;
    std::size_t len = static_cast<uint8_t>(buffer_[1]) | (static_cast<uint8_t>(buffer_[2]) << 8);
    // The length is checked from the header alone, so an oversized frame is refused before its
    // data arrives.
    if (len > kSimFrameMax) {
        broken_ = true;
        return false;
    }
    if (buffer_.size() < kSimFrameHeader + len) return false;
    type = buffer_[0];
    data.assign(buffer_, kSimFrameHeader, len);
    buffer_.erase(0, kSimFrameHeader + len);
    return true;
}

namespace {

// A Unix stream socket and the address of `path`; -1 when the path is too long.
int SocketFor(const fs::path& path, sockaddr_un& addr, int flags) {
    addr = {};
    addr.sun_family = AF_UNIX;
    std::string p = path.string();
    // The path must leave room for its terminating NUL in sun_path.
    if (p.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
}

}  // namespace

int ConnectSimSocket(const fs::path& socketPath) {
    sockaddr_un addr;
    int fd = SocketFor(socketPath, addr, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ListenSimSocket(const fs::path& socketPath) {
    sockaddr_un addr;
    int fd = SocketFor(socketPath, addr, SOCK_NONBLOCK);
    if (fd < 0) return -1;
    ::unlink(addr.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends without blocking and waits for writability between attempts until the deadline;
// MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. On false, part of the data
// may already have been sent.
bool SendAll(int fd, std::string_view bytes, uint32_t timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
    return true;
}

// Only the first complete frame is read; an answer of another type, a time-out or a closed socket
// gives the failure result. The receive deadline starts after the send, so the whole call can take
// up to about twice timeoutMs.
Result<std::string> SendSimControl(const fs::path& socketPath, std::string_view settings,
                                   uint32_t timeoutMs) {
    int fd = ConnectSimSocket(socketPath);
    if (fd < 0) return Result<std::string>::Fail("cannot connect to " + socketPath.string());
    SimFrameReader reader;
    char type = 0;
    std::string data;
    bool sent = SendAll(fd, EncodeSimFrame(kSimFrameControl, settings), timeoutMs);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (sent && !reader.Next(type, data)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[512];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        reader.Append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (type != kSimFrameControl) return Result<std::string>::Fail("no answer from " + socketPath.string());
    return data;
}

}  // namespace qx
