// One simulated USB HID device of qx-devsim. A device kind (emulator, and later writer and boot
// loader) is one class derived from SimDevice: it turns the payload of one output report into
// the payload of one input report (or no reply), may run work between reports (Tick), and keeps
// its state in a blob that the server stores in the state folder.
//
// Settings ("key=value", from the command line, the configuration file or a control frame) set
// the identity and inject faults. Set() returns a failed Status naming an unknown key or a bad
// value; nothing changes then.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/platform/files.h"
#include "common/platform/result.h"

namespace qx::devsim {

// Faults every device kind can show; the server applies them.
struct SimFaults {
    bool absent = false;      // not attached: no listing, the transport does not find it
    bool noCaps = false;      // its capabilities (report lengths) cannot be read
    bool noReply = false;     // no report ever comes back
    int noReplyCommand = -1;  // no reply to this command byte only (-1: off)
    uint32_t replyDelayMs = 0;   // every reply comes this late
    int disconnectAfter = -1;    // drops off the bus after this many reports (-1: never)
};

struct SimIdentity {
    std::string name;  // socket and state file stem
    uint16_t vendorId = 0x0483;
    uint16_t productId = 0x5750;
    std::string product = "QX-LINK Emulator";
    std::string manufacturer = "QX";
    std::string serial;
    std::size_t inputLength = 65;  // report id byte included
    std::size_t outputLength = 65;
    // How long the device takes to answer a report (the firmware's work; without the link model
    // also the USB schedule). Reports keep arriving meanwhile, so pipelined writes overlap.
    uint32_t replyLatencyUs = 1000;
    // The USB link: at most one report per direction per interrupt interval (full speed, 1 ms);
    // a reply crosses at the earliest in the interval after its request's (timing in
    // sim_server.h). 0: no link model.
    uint32_t linkIntervalUs = 1000;
};

// What a device needs from its surroundings.
struct SimEnvironment {
    fs::path install;   // installation folder (Device/ with the chip descriptions)
    fs::path stateDir;  // where device state persists; empty: nothing persists
};

class SimDevice {
public:
    SimDevice(SimIdentity identity, SimEnvironment env)
        : identity_(std::move(identity)), env_(std::move(env)) {}
    virtual ~SimDevice() = default;
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    virtual const char* Kind() const = 0;
    // The payload of one output report (report id removed) -> reply payload, or none.
    virtual std::optional<std::string> HandleReport(std::string_view payload) = 0;
    // True while the device has work to do between reports (a running target).
    virtual bool Busy() const { return false; }
    // Does a bounded slice of that work.
    virtual void Tick() {}
    // The device is attached again (powered up) after it was absent.
    virtual void OnAttach() {}

    // Requests the server makes of a device after each report: a longer wait before this reply
    // (a slow command), and a restart (the device leaves the bus once its replies are out and
    // comes back after the given time). Each is taken once.
    uint32_t TakeReplyDelayMs() { return std::exchange(replyDelayMs_, 0); }
    std::optional<uint32_t> TakeRestart() { return std::exchange(restartMs_, std::nullopt); }

    // Applies one setting; derived kinds handle theirs and pass the rest to this one.
    virtual Status Set(std::string_view key, std::string_view value);
    // Applies "key=value;key=value..."; stops at the first failure.
    Status Apply(std::string_view settings);

    // State kept across restarts.
    virtual std::string SaveState() const { return {}; }
    virtual void LoadState(std::string_view) {}
    bool Dirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }

    const SimIdentity& identity() const { return identity_; }
    SimFaults& faults() { return faults_; }
    const SimEnvironment& env() const { return env_; }

protected:
    void MarkDirty() { dirty_ = true; }
    void DelayReply(uint32_t ms) { replyDelayMs_ = ms; }
    void Restart(uint32_t offlineMs) { restartMs_ = offlineMs; }

private:
    SimIdentity identity_;
    SimEnvironment env_;
    SimFaults faults_;
    bool dirty_ = false;
    uint32_t replyDelayMs_ = 0;
    std::optional<uint32_t> restartMs_;
};

// "0x1F", "31" -> number; nullopt for anything else.
std::optional<long long> ParseSimNumber(std::string_view text);

}  // namespace qx::devsim
