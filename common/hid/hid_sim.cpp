// Back end "sim": devices served by qx-devsim over Unix sockets (protocol in sim_wire.h).
// Enumeration reads the listings NAME.info of the device folder in name order; opening
// connects to NAME.sock and asks for the report lengths. The input-report queue is the
// socket's receive side: a report that arrives after a read timed out waits there for the next
// read, as a late report waits in a HID driver's queue.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "common/hid/hid.h"
#include "common/hid/hid_backend.h"
#include "common/hid/sim_wire.h"
#include "common/ini/ini.h"

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;

class SimConnection : public HidConnection {
public:
    explicit SimConnection(int fd) : fd_(fd) {}
    ~SimConnection() override { ::close(fd_); }

    // The hello exchange: asks for the report lengths.
    bool Hello(uint32_t timeoutMs) {
        if (!SendAll(fd_, EncodeSimFrame(kSimFrameHello, {}), timeoutMs)) return false;
        std::string data;
        if (WaitFrame(kSimFrameHello, data, timeoutMs) != kHidOk || data.size() < 4) return false;
        lengths_.input = static_cast<uint8_t>(data[0]) | (static_cast<uint8_t>(data[1]) << 8);
        lengths_.output = static_cast<uint8_t>(data[2]) | (static_cast<uint8_t>(data[3]) << 8);
        return true;
    }

    bool ReportLengths(HidReportLengths& lengths) override {
        if (dead_ || lengths_.input == 0 || lengths_.output == 0) return false;
        lengths = lengths_;
        return true;
    }

    uint32_t Write(const uint8_t* report, std::size_t length, uint32_t timeoutMs) override {
        if (dead_) return kHidCapsFailed;
        std::string_view bytes(reinterpret_cast<const char*>(report), length);
        if (SendAll(fd_, EncodeSimFrame(kSimFrameOutput, bytes), timeoutMs)) return kHidOk;
        dead_ = true;  // a frame cut short leaves the stream unusable
        return kHidTimeout;
    }

    uint32_t Read(uint8_t* report, std::size_t length, uint32_t timeoutMs) override {
        std::string data;
        uint32_t rc = WaitFrame(kSimFrameInput, data, timeoutMs);
        if (rc != kHidOk) return rc;
        std::memset(report, 0, length);
        std::memcpy(report, data.data(), std::min(length, data.size()));
        return kHidOk;
    }

    void FlushInput() override {
        Receive(0);
        char type;
        std::string data;
        while (reader_.Next(type, data)) {
        }
    }

private:
    // Reads whatever the socket holds, waiting up to timeoutMs for the first bytes.
    // False when the peer has closed the connection.
    bool Receive(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return true;
        char buf[4096];
        ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            dead_ = true;
            return false;
        }
        if (n > 0) reader_.Append(buf, static_cast<std::size_t>(n));
        return true;
    }

    uint32_t WaitFrame(char wanted, std::string& data, uint32_t timeoutMs) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        bool polled = false;
        char type;
        for (;;) {
            while (reader_.Next(type, data))
                if (type == wanted) return kHidOk;
            if (reader_.Broken() || dead_) return kHidCapsFailed;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 && polled) return kHidTimeout;
            polled = true;
            if (!Receive(static_cast<int>(std::max<long long>(left.count(), 0)))) return kHidCapsFailed;
        }
    }

    int fd_;
    bool dead_ = false;
    HidReportLengths lengths_;
    SimFrameReader reader_;
};

class Sim : public HidBackend {
public:
    const char* Name() const override { return "sim"; }

    std::vector<HidInterfaceInfo> Enumerate() override {
        std::vector<HidInterfaceInfo> list;
        std::error_code ec;
        fs::path dir = DevSimFolder();
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".info") continue;
            auto doc = IniDocument::Load(entry.path().string());
            if (!doc) continue;
            HidInterfaceInfo info;
            info.backend = Name();
            info.path = fs::path(entry.path()).replace_extension(".sock").string();
            info.vendorId = static_cast<uint16_t>(doc->GetInt("Device", "VID", 0));
            info.productId = static_cast<uint16_t>(doc->GetInt("Device", "PID", 0));
            info.product = doc->GetString("Device", "Product");
            info.manufacturer = doc->GetString("Device", "Manufacturer");
            info.serial = doc->GetString("Device", "Serial");
            list.push_back(std::move(info));
        }
        std::sort(list.begin(), list.end(),
                  [](const HidInterfaceInfo& a, const HidInterfaceInfo& b) { return a.path < b.path; });
        return list;
    }

    std::unique_ptr<HidConnection> Open(const HidInterfaceInfo& info) override {
        int fd = ConnectSimSocket(info.path);
        if (fd < 0) return nullptr;
        auto connection = std::make_unique<SimConnection>(fd);
        // A device answers its hello at once; a short wait keeps a dead server from stalling
        // the enumeration.
        constexpr uint32_t kHelloTimeoutMs = 1000;
        if (!connection->Hello(kHelloTimeoutMs)) return nullptr;
        return connection;
    }
};

}  // namespace

HidBackend& SimBackend() {
    static Sim backend;
    return backend;
}

}  // namespace qx
