// The firmware upgrade through the boot loader of the emulator or the writer: find the device
// by vendor and product id, check its kind against the image, switch it from its application
// into the boot loader (it restarts and comes back), unlock, erase the application area, write
// the image in 1024-byte blocks of 60-byte packets, write the check word into the last word of
// the flash, restart.
//
// Run() is meant for a worker thread: it blocks for the whole upgrade and reports through the
// Host from that thread (status line texts with StatusText, the mismatch box with MessageBox,
// block progress with ProgressRange/ProgressPos); a window's Host posts these to its own thread.
// The first byte of each step's reply must echo the command code (a refusal fails the step).
// The device is always closed at the end. Every failed step ends the upgrade with its status
// text; a device left in its boot loader is upgraded by the next Run() from the information step.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/hid/hid.h"
#include "common/host/host.h"
#include "reflash/core/firmware_image.h"

namespace qx::reflash {

inline constexpr std::size_t kBlockBytes = 1024;
inline constexpr std::size_t kPacketBytes = 60;

// The waits of the upgrade; tests shorten them.
struct UpgradeTimings {
    uint32_t readTimeoutMs = kReflashReadTimeoutMs;
    uint32_t writeTimeoutMs = kReflashWriteTimeoutMs;
    int replyReads = 10;       // reads of one reply before the step fails
    int eraseReplyReads = 30;  // the same for the erase
    uint32_t searchIntervalMs = 1000;  // after the restart into the boot loader
    int searchTries = 10;
};

enum class UpgradeOutcome {
    Done,          // "下载完成"
    NoDevice,      // "设备打开失败"
    Mismatch,      // box "固件与设备不匹配!"
    BadMode,       // the run-mode reply was neither 1 nor 2: ends without a message
    NotBack,       // "APP 获取设备失败"
    TooLarge,      // the image does not fit the application area
    StepFailed,    // a step's "Err ..." text
};

struct UpgradeResult {
    UpgradeOutcome outcome = UpgradeOutcome::StepFailed;
    std::string text;  // the last status text (or the box text)
    uint32_t deviceKind = 0;
    uint32_t applicationStart = 0;
    uint32_t flashKib = 0;
    uint32_t checkWord = 0;
    bool ok() const { return outcome == UpgradeOutcome::Done; }
};

class UpgradeWorker {
public:
    explicit UpgradeWorker(Host& host, UpgradeTimings timings = {}) : host_(host), timings_(timings) {}

    UpgradeResult Run(const FirmwareImage& image, uint16_t vendorId, uint16_t productId);

    // Reports exchanged by the last Run (for the benchmark).
    long long ReportsSent() const { return sent_; }
    long long ReportsRead() const { return read_; }

private:
    bool Command(const Bytes& payload);
    // Waits for one reply of `n` bytes: up to `reads` reads, each within the read time-out.
    bool Await(uint8_t* reply, std::size_t n, int reads);
    bool Step(const Bytes& payload, std::size_t replyBytes, int reads = 0);
    UpgradeResult Fail(UpgradeOutcome outcome, const std::string& text);
    void Status(const std::string& text);

    Host& host_;
    UpgradeTimings timings_;
    _MW_HidPOD device_;
    UpgradeResult result_;
    long long sent_ = 0, read_ = 0;
};

}  // namespace qx::reflash
