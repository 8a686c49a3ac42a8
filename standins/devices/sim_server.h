// The server of qx-devsim: publishes each simulated device in the device folder (a Unix socket
// NAME.sock and, while attached, a listing NAME.info; protocol in common/hid/sim_wire.h), runs
// one poll loop over all sockets, applies the generic faults, delivers late replies on time,
// gives busy devices their slices between reports, and keeps device state in the state folder
// (NAME.state, written atomically shortly after a change and at stop).
// The link model, a full-speed interrupt endpoint each way: a device takes at most one output
// report and gives at most one input report per interval of its link (SimIdentity::linkIntervalUs,
// frames counted from Start()). An output report crosses in the first free interval starting at or
// after the host offers it, and the device has it from that interval's start; its reply crosses in
// the first free interval after that one which starts once the reply latency has passed, and the
// host has it at that interval's end. Reports queue on both sides meanwhile, so pipelined requests
// cost one interval each; a lone request and its reply cost two to three.
// A device that asks for a restart leaves the bus once its replies are out and is attached again
// (OnAttach) after the time it asked for.
//
// Start() fails with a message when the folder or a socket cannot be created. The loop itself
// never fails: a broken connection is closed and the device keeps serving.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "standins/devices/sim_device.h"

namespace qx::devsim {

class SimServer {
public:
    explicit SimServer(fs::path folder);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Adds a device before Start(); its state is loaded from the state folder.
    void Add(std::unique_ptr<SimDevice> device);
    Status Start();
    // Serves until `stop` becomes true; then saves state and removes the sockets.
    void Run(const std::atomic<bool>& stop);
    // In-process use (tests, benchmarks): Start() and Run() on a thread; Stop() ends it.
    Status StartThread();
    void Stop();

    const fs::path& folder() const { return folder_; }
    fs::path SocketPath(const SimDevice& device) const;

private:
    struct Connection;
    struct Published;
    struct Pending;
    using Clock = std::chrono::steady_clock;

    void PollOnce(int timeoutUs);
    void Accept(Published& dev);
    void Serve(Connection& c);
    void HandleFrame(Connection& c, char type, const std::string& data);
    // `takenAt`: when the device got the report; `outFrame`: the interval it crossed in (-1: no
    // link model).
    void HandleOutput(Published& dev, uint64_t connection, const std::string& report, Clock::time_point takenAt,
                      long long outFrame);
    Connection* FindConnection(uint64_t id);
    // The link model: the first frame starting at or after `t`, and when a frame ends.
    long long FrameAt(Clock::time_point t, uint32_t frameUs) const;
    Clock::time_point FrameStart(long long frame, uint32_t frameUs) const;
    Clock::time_point FrameEnd(long long frame, uint32_t frameUs) const { return FrameStart(frame + 1, frameUs); }
    void ProcessInbox();
    void ProcessRestarts();
    void Flush(Connection& c);
    void Detach(Published& dev);
    void UpdateListing(Published& dev);
    void DeliverDue();
    void SaveDirty(bool force);
    int NextTimeout() const;  // microseconds
    void Shutdown();

    fs::path folder_;
    std::vector<std::unique_ptr<Published>> devices_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<Pending> pending_;
    Clock::time_point lastSave_;
    Clock::time_point epoch_;  // frame 0 of the link model
    uint64_t nextConnectionId_ = 1;
    std::atomic<bool> threadStop_{false};
    std::thread thread_;
    bool started_ = false;
};

}  // namespace qx::devsim
