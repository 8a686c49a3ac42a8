// The poll loop of qx-devsim.
#include "standins/devices/sim_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <cstring>

#include "common/hid/sim_wire.h"
#include "common/ini/ini.h"

namespace qx::devsim {
namespace {

// NextTimeout turns this into microseconds and uses it as the longest wait when nothing is due, so
// the loop sees a stop request within about this long.
constexpr int kIdlePollMs = 50;          // how often the loop looks at the stop flag when idle
// Without `force`, SaveDirty writes at most once per this period, so a burst of changes costs one
// write per device.
constexpr auto kSaveDelay = std::chrono::milliseconds(300);

// Builds four bytes: the input length and then the output length, each as low byte then high byte,
// keeping only the low 16 bits. Example: 64 and 64 give 0x40 0x00 0x40 0x00.
std::string LengthsData(std::size_t in, std::size_t out) {
    return {static_cast<char>(in & 0xFF), static_cast<char>(in >> 8), static_cast<char>(out & 0xFF),
            static_cast<char>(out >> 8)};
}

}  // namespace

// Each is held by unique_ptr, so its address stays fixed as devices_ grows; connections and
// pending replies keep raw pointers to it.
struct SimServer::Published {
    std::unique_ptr<SimDevice> device;
    int listenFd = -1;
    // Tracks whether NAME.info was last written (true) or removed (false), so UpdateListing only
    // touches the file when attachment changes.
    bool listed = false;
    // Compared against faults.disconnectAfter in HandleOutput; UpdateListing resets it to zero
    // when it writes the listing on attach.
    long long reports = 0;  // reports received since the device was last attached
    // The link model: output reports waiting for their frame, and the next free frame of each
    // direction (frames counted from the server's start).
    struct Inbound {
        // The start of the frame the report crosses in; ProcessInbox hands it to the device once
        // this time has passed.
        Clock::time_point due;
        long long frame;
        uint64_t connection;
        std::string report;
    };
    // Stays in frame order because HandleFrame draws frames from the rising nextOutFrame.
    std::deque<Inbound> inbox;
    // The lowest frame the next report each way may take, so two reports never share an interval.
    // This makes pipelined requests cost one interval each.
    long long nextOutFrame = 0, nextInFrame = 0;
    // A restart the device asked for: it leaves once its replies are out, back at reattachAt.
    std::optional<uint32_t> restartMs;
    // Set when the device is detached for a restart; ProcessRestarts attaches it again once this
    // time has passed and then clears it.
    std::optional<Clock::time_point> reattachAt;
};

// Replies name their connection by `id`, not by pointer. A connection that closes before its reply
// is due is simply not found, and the reply is dropped.
struct SimServer::Connection {
    int fd = -1;
    Published* dev = nullptr;
    uint64_t id = 0;
    SimFrameReader reader;
    std::string out;                  // replies gathered while one read is handled
    // The latest due time given to any reply on this connection. HandleOutput never schedules a
    // reply before it, so a short-delay reply cannot overtake a slower earlier one.
    std::chrono::steady_clock::time_point lastDue;  // replies leave in order
    bool closed = false;
    // The host stopped reading (it closed after a failed transfer): replies are dropped, but the
    // reports it had already sent are still carried out, as a device works through its queue.
    bool peerGone = false;
};

// `dev` lets ProcessRestarts tell whether a device still has replies in flight.
struct SimServer::Pending {
    Clock::time_point due;
    uint64_t connection;
    std::string frame;
    const Published* dev = nullptr;
};

SimServer::SimServer(fs::path folder) : folder_(std::move(folder)) {}

// Stop joins the thread, whose Run already ends with Shutdown; the second Shutdown then returns at
// once because started_ is false.
SimServer::~SimServer() {
    Stop();
    Shutdown();
}

fs::path SimServer::SocketPath(const SimDevice& device) const {
    return folder_ / (device.identity().name + ".sock");
}

// ClearDirty right after loading keeps the loaded state from being written straight back. With no
// state file, the device keeps its constructed state.
void SimServer::Add(std::unique_ptr<SimDevice> device) {
    const fs::path& stateDir = device->env().stateDir;
    if (!stateDir.empty()) {
        auto bytes = ReadFileBytes(stateDir / (device->identity().name + ".state"));
        if (bytes) device->LoadState(*bytes);
        device->ClearDirty();
    }
    auto pub = std::make_unique<Published>();
    pub->device = std::move(device);
    devices_.push_back(std::move(pub));
}

Status SimServer::Start() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_)) return Status::Fail("cannot create " + folder_.string());
    for (auto& dev : devices_) {
        dev->listenFd = ListenSimSocket(SocketPath(*dev->device));
        if (dev->listenFd < 0) return Status::Fail("cannot listen on " + SocketPath(*dev->device).string());
        UpdateListing(*dev);
    }
    started_ = true;
    // Sets epoch_, frame 0 of the link model, to the moment Start succeeds.
    lastSave_ = Clock::now();
    epoch_ = lastSave_;
    return Status::Ok();
}

// Writes the listing when the device becomes attached and removes it when it becomes absent;
// nothing happens while attachment is unchanged. The result of saving is ignored.
void SimServer::UpdateListing(Published& dev) {
    fs::path listing = folder_ / (dev.device->identity().name + ".info");
    bool attached = !dev.device->faults().absent;
    if (attached == dev.listed) return;
    dev.listed = attached;
    if (!attached) {
        std::error_code ec;
        fs::remove(listing, ec);
        return;
    }
    const SimIdentity& id = dev.device->identity();
    IniDocument doc;
    doc.SetString("Device", "Kind", dev.device->Kind());
    doc.SetInt("Device", "VID", id.vendorId);
    doc.SetInt("Device", "PID", id.productId);
    doc.SetString("Device", "Product", id.product);
    doc.SetString("Device", "Manufacturer", id.manufacturer);
    doc.SetString("Device", "Serial", id.serial);
    // Counting restarts with each attach, so disconnectAfter counts reports since the device last
    // appeared.
    dev.reports = 0;
    (void)doc.Save(listing.string());
}

// Queued output reports are dropped. Every connection to this device is marked closed, and
// PollOnce closes and removes them. Replies still in pending_ then find no open connection and are
// discarded when due.
void SimServer::Detach(Published& dev) {
    dev.device->faults().absent = true;
    dev.inbox.clear();
    UpdateListing(dev);
    for (auto& c : connections_)
        if (c->dev == &dev) c->closed = true;
}

// Each pass waits for input or the next due time, then hands over reports whose frame has begun,
// then sends due replies, and only then checks restarts. Because restarts come last, a reply sent
// in this pass already counts as out. Busy devices get a Tick every pass.
void SimServer::Run(const std::atomic<bool>& stop) {
    while (!stop.load()) {
        PollOnce(NextTimeout());
        ProcessInbox();
        DeliverDue();
        ProcessRestarts();
        for (auto& dev : devices_)
            if (dev->device->Busy()) dev->device->Tick();
        SaveDirty(false);
    }
    Shutdown();
}

// Returns microseconds. It returns 0 while any device is busy. Otherwise it returns the time left
// until the earliest pending reply, queued report or reattach, capped at 50000. Example: one reply
// due in 3.2 ms and nothing else gives 3200. A requested restart caps the wait at 1000 so the
// check repeats soon.
int SimServer::NextTimeout() const {
    for (const auto& dev : devices_)
        if (dev->device->Busy()) return 0;
    long long timeout = kIdlePollMs * 1000LL;
    auto now = Clock::now();
    auto until = [&](Clock::time_point due) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(due - now).count();
        // A time already past gives 0, and the clamp never raises the current minimum.
        timeout = std::clamp<long long>(left, 0, timeout);
    };
    for (const Pending& p : pending_) until(p.due);
    for (const auto& dev : devices_) {
        if (!dev->inbox.empty()) until(dev->inbox.front().due);
        if (dev->reattachAt) until(*dev->reattachAt);
        if (dev->restartMs) timeout = std::min(timeout, 1000LL);
    }
    return static_cast<int>(timeout);
}

// The fds array holds one listener per device, in devices_ order, followed by one entry per
// connection. Connections that Accept adds during this pass lie beyond `existing` and are first
// polled on the next pass.
void SimServer::PollOnce(int timeoutUs) {
    std::vector<pollfd> fds;
    for (auto& dev : devices_) fds.push_back({dev->listenFd, POLLIN, 0});
    for (auto& c : connections_) fds.push_back({c->fd, POLLIN, 0});
    timespec ts{timeoutUs / 1'000'000, (timeoutUs % 1'000'000) * 1000L};
    if (::ppoll(fds.data(), fds.size(), &ts, nullptr) > 0) {
        for (std::size_t i = 0; i < devices_.size(); ++i)
            if (fds[i].revents & POLLIN) Accept(*devices_[i]);
        std::size_t existing = fds.size() - devices_.size();
        for (std::size_t i = 0; i < existing; ++i)
            if (fds[devices_.size() + i].revents & (POLLIN | POLLHUP | POLLERR)) Serve(*connections_[i]);
    }
    // Closed sockets are closed and removed only here, after all serving. This keeps Connection
    // pointers valid for the whole pass.
    std::erase_if(connections_, [](const std::unique_ptr<Connection>& c) {
        if (c->closed) ::close(c->fd);
        return c->closed;
    });
}

// Takes every waiting connection until accept4 fails. New sockets are non-blocking and get
// increasing ids starting at 1.
void SimServer::Accept(Published& dev) {
    for (;;) {
        int fd = ::accept4(dev.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->dev = &dev;
        c->id = nextConnectionId_++;
        connections_.push_back(std::move(c));
    }
}

// Makes one recv per wakeup. The reader keeps partial frames across reads. EAGAIN and EINTR leave
// the connection open, while end of stream or any other error closes it.
void SimServer::Serve(Connection& c) {
    char buf[4096];
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n <= 0) {
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) c.closed = true;
        return;
    }
    c.reader.Append(buf, static_cast<std::size_t>(n));
    char type;
    std::string data;
    while (!c.closed && c.reader.Next(type, data)) HandleFrame(c, type, data);
    if (c.reader.Broken()) c.closed = true;
    Flush(c);
}

// Handles three frame types. A control frame applies settings, calls OnAttach if they made an
// absent device present, and answers "ok" or an error. A hello frame reports the lengths, or zeros
// while noCaps or absent. An output frame is taken only while present and only at exactly
// outputLength bytes.
void SimServer::HandleFrame(Connection& c, char type, const std::string& data) {
    SimDevice& device = *c.dev->device;
    if (type == kSimFrameControl) {
        bool wasAbsent = device.faults().absent;
        Status s = device.Apply(data);
        if (wasAbsent && !device.faults().absent) device.OnAttach();
        UpdateListing(*c.dev);
        c.out += EncodeSimFrame(kSimFrameControl, s ? "ok" : "error: " + s.message());
    } else if (type == kSimFrameHello) {
        const SimIdentity& id = device.identity();
        std::string lengths = device.faults().noCaps || device.faults().absent
                                  ? LengthsData(0, 0)
                                  : LengthsData(id.inputLength, id.outputLength);
        c.out += EncodeSimFrame(kSimFrameHello, lengths);
    } else if (type == kSimFrameOutput && !device.faults().absent &&
               data.size() == device.identity().outputLength) {
        if (uint32_t frameUs = device.identity().linkIntervalUs; frameUs > 0) {
            // Example with a 1000 µs interval: a report offered 2500 µs after epoch gets frame 3,
            // which starts at 3000. A second report in the same pass gets frame 4 through
            // nextOutFrame.
            long long frame = std::max(FrameAt(Clock::now(), frameUs), c.dev->nextOutFrame);
            c.dev->nextOutFrame = frame + 1;
            c.dev->inbox.push_back({FrameStart(frame, frameUs), frame, c.id, data});
        } else {
            // Without a link model the report is handled at once, with outFrame -1.
            HandleOutput(*c.dev, c.id, data, Clock::now(), -1);
        }
    }
    // Anything else is dropped, as the bus drops a report of the wrong length.
}

long long SimServer::FrameAt(Clock::time_point t, uint32_t frameUs) const {
    long long us = std::chrono::duration_cast<std::chrono::microseconds>(t - epoch_).count();
    // Rounds up to the next frame start. At 1000 µs intervals, 2000 µs gives frame 2 and 2001 µs
    // gives frame 3; times before the epoch give 0.
    return std::max(0LL, (us + frameUs - 1) / frameUs);
}

SimServer::Clock::time_point SimServer::FrameStart(long long frame, uint32_t frameUs) const {
    return epoch_ + std::chrono::microseconds(frame * static_cast<long long>(frameUs));
}

// Takes reports from the front only while their frame has started. While the device is absent, its
// queue waits untouched.
void SimServer::ProcessInbox() {
    auto now = Clock::now();
    for (auto& dev : devices_)
        while (!dev->inbox.empty() && dev->inbox.front().due <= now && !dev->device->faults().absent) {
            Published::Inbound in = std::move(dev->inbox.front());
            dev->inbox.pop_front();
            HandleOutput(*dev, in.connection, in.report, in.due, in.frame);
        }
}

// A requested restart waits until the device has no queued reports and no pending replies. It then
// detaches the device and schedules reattachment. Reattachment clears absent, calls OnAttach and
// writes the listing, which also resets the report count.
void SimServer::ProcessRestarts() {
    auto now = Clock::now();
    for (auto& dev : devices_) {
        bool repliesOut = dev->inbox.empty() &&
                          std::none_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.dev == dev.get(); });
        if (dev->restartMs && repliesOut) {
            Detach(*dev);
            dev->reattachAt = now + std::chrono::milliseconds(*dev->restartMs);
            dev->restartMs.reset();
        }
        if (dev->reattachAt && now >= *dev->reattachAt) {
            dev->reattachAt.reset();
            dev->device->faults().absent = false;
            dev->device->OnAttach();
            UpdateListing(*dev);
        }
    }
}

SimServer::Connection* SimServer::FindConnection(uint64_t id) {
    for (auto& c : connections_)
        if (c->id == id) return c.get();
    return nullptr;
}

// The first byte of the report is dropped before the device sees it. The reply delay and the
// restart request are taken for every report, even ones that get no reply. The report that brings
// the count to disconnectAfter detaches the device and gets no reply.
void SimServer::HandleOutput(Published& dev, uint64_t connection, const std::string& report, Clock::time_point takenAt,
                             long long outFrame) {
    SimDevice& device = *dev.device;
    SimFaults& faults = device.faults();
    std::string payload = report.substr(1);
    std::optional<std::string> reply = device.HandleReport(payload);
    const uint32_t slowMs = device.TakeReplyDelayMs();
    if (auto restart = device.TakeRestart()) dev.restartMs = *restart;
    ++dev.reports;
    if (faults.disconnectAfter >= 0 && dev.reports >= faults.disconnectAfter) {
        Detach(dev);
        return;
    }
    // A reply is suppressed when noReply is set, or when the payload's first byte equals
    // noReplyCommand.
    bool swallowed = faults.noReply ||
                     (faults.noReplyCommand >= 0 && !payload.empty() &&
                      static_cast<uint8_t>(payload[0]) == faults.noReplyCommand);
    Connection* c = FindConnection(connection);
    if (!reply || swallowed || !c) return;
    // Byte 0 of the input report stays zero. The reply fills the bytes after it and is cut or
    // zero-padded to inputLength. Example: inputLength 65 and a 70-byte reply copy 64 bytes.
    std::string input(device.identity().inputLength, '\0');
    std::copy_n(reply->begin(), std::min(reply->size(), input.size() - 1), input.begin() + 1);
    auto delay = std::chrono::microseconds(device.identity().replyLatencyUs) +
                 std::chrono::milliseconds(faults.replyDelayMs + slowMs);
    auto now = Clock::now();
    Clock::time_point due = takenAt + delay;
    if (uint32_t frameUs = device.identity().linkIntervalUs; frameUs > 0) {
        // Counted from the scheduled times, not from when this loop got round to the report, so
        // a late wake-up never costs the reply an interval. The earliest answer is in the interval
        // after the request's.
        long long frame = std::max({FrameAt(due, frameUs), outFrame + 1, dev.nextInFrame});
        // Example with a 1000 µs interval and no latency: a request in frame 3 has due 3000, which
        // gives frame 3. outFrame + 1 raises this to frame 4, which ends at 5000, two intervals
        // after the request.
        dev.nextInFrame = frame + 1;
        due = FrameEnd(frame, frameUs);
    } else if (delay.count() == 0 && c->lastDue <= now) {
        c->out += EncodeSimFrame(kSimFrameInput, input);
        return;
    }
    c->lastDue = std::max(due, c->lastDue);
    pending_.push_back({c->lastDue, c->id, EncodeSimFrame(kSimFrameInput, input), &dev});
}

// A failed send marks the host gone. The buffer is cleared either way, so replies never pile up.
void SimServer::Flush(Connection& c) {
    if (!c.closed && !c.peerGone && !c.out.empty() && !SendAll(c.fd, c.out, 1000)) c.peerGone = true;
    c.out.clear();
}

// Each due reply is sent if its connection is still open and reading, and it is removed from
// pending_ whether or not it was sent.
void SimServer::DeliverDue() {
    auto now = Clock::now();
    std::erase_if(pending_, [&](const Pending& p) {
        if (p.due > now) return false;
        for (auto& c : connections_)
            if (c->id == p.connection && !c->closed && !c->peerGone && !SendAll(c->fd, p.frame, 1000))
                c->peerGone = true;
        return true;
    });
}

// The dirty flag is cleared only after a successful write, so a failed write is retried a period
// later. Devices with no state folder are never saved.
void SimServer::SaveDirty(bool force) {
    auto now = Clock::now();
    if (!force && now - lastSave_ < kSaveDelay) return;
    lastSave_ = now;
    for (auto& dev : devices_) {
        SimDevice& d = *dev->device;
        if (!d.Dirty() || d.env().stateDir.empty()) continue;
        std::error_code ec;
        fs::create_directories(d.env().stateDir, ec);
        if (WriteFileAtomic(d.env().stateDir / (d.identity().name + ".state"), d.SaveState())) d.ClearDirty();
    }
}

// The started_ guard makes it run only once per Start. It does a final forced save, then removes
// every listing and socket file.
void SimServer::Shutdown() {
    if (!started_) return;
    started_ = false;
    SaveDirty(true);
    for (auto& c : connections_) ::close(c->fd);
    connections_.clear();
    pending_.clear();
    for (auto& dev : devices_) {
        std::error_code ec;
        fs::remove(folder_ / (dev->device->identity().name + ".info"), ec);
        fs::remove(SocketPath(*dev->device), ec);
        if (dev->listenFd >= 0) ::close(dev->listenFd);
        dev->listenFd = -1;
        dev->listed = false;
    }
}

// Start runs on the calling thread, so its failure is returned before any thread exists.
Status SimServer::StartThread() {
    if (Status s = Start(); !s) return s;
    threadStop_ = false;
    thread_ = std::thread([this] { Run(threadStop_); });
    return Status::Ok();
}

// When no thread was started, this only sets the flag.
void SimServer::Stop() {
    threadStop_ = true;
    if (thread_.joinable()) thread_.join();
}

}  // namespace qx::devsim
