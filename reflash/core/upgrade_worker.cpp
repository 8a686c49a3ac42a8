/*
 * Runs a firmware upgrade over HID reports. It opens the device and checks its kind and run mode,
 * restarting it into the boot loader when needed, then reads the flash layout. Next it unlocks,
 * erases the application area, sends the image block by block, writes the check word and restarts
 * the device. Every step sends a command report and polls for a reply. Status and Fail record the
 * text in result_ and report it through host_, and every return path closes the device.
 */
#include "reflash/core/upgrade_worker.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/text/text.h"

namespace qx::reflash {
namespace {

// applicationStart must lie in the flash from here up to flashKib KiB above it.
constexpr uint32_t kFlashBase = 0x08000000;
constexpr uint8_t kModeBoot = 1, kModeApp = 2;

// Little-endian: Put32(b, 0x08004000) appends 00 40 00 08.
void Put32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Little-endian; p[3] is widened first so that shifting it by 24 stays in unsigned arithmetic.
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

void UpgradeWorker::Status(const std::string& text) {
    result_.text = text;
    host_.StatusText(text);
}

// A mismatch goes to host_.Error and not to the status line; an empty text (BadMode) leaves the
// status unchanged.
UpgradeResult UpgradeWorker::Fail(UpgradeOutcome outcome, const std::string& text) {
    if (!text.empty()) {
        if (outcome == UpgradeOutcome::Mismatch) {
            result_.text = text;
            host_.Error(text);
        } else {
            Status(text);
        }
    }
    result_.outcome = outcome;
    CloseDevice(device_);
    return result_;
}

bool UpgradeWorker::Command(const Bytes& payload) {
    ++sent_;
    // sent_ counts attempts, including sends that fail.
    return SendReport(device_, payload.data(), payload.size()) == kHidOk;
}

// Timeouts and abandoned reads are retried, up to `reads` attempts in all; any other code ends the
// wait at once.
bool UpgradeWorker::Await(uint8_t* reply, std::size_t n, int reads) {
    for (int i = 0; i < reads; ++i) {
        uint32_t rc = ReceiveReport(device_, reply, n, nullptr, HidReadMode::FlushWhenPending);
        if (rc == kHidOk) {
            ++read_;
            return true;
        }
        if (rc != kHidTimeout && rc != kHidAbandoned) return false;  // the device has gone
    }
    return false;
}

// The reply's first byte must echo the command code: a boot loader that refuses a command
// answers otherwise, and the step fails.
bool UpgradeWorker::Step(const Bytes& payload, std::size_t replyBytes, int reads) {
    // Zeroed so a failed read cannot match an old reply; a reads value of 0 or less means the
    // default replyReads.
    uint8_t reply[kHidMaxPayload] = {};
    return Command(payload) && Await(reply, replyBytes, reads > 0 ? reads : timings_.replyReads) &&
           reply[0] == payload[0];
}

UpgradeResult UpgradeWorker::Run(const FirmwareImage& image, uint16_t vendorId, uint16_t productId) {
    // Reset so that counters and fields from an earlier run never carry over.
    result_ = {};
    sent_ = read_ = 0;
    const std::string errInfo = Text("reflash.err_info");
    // 1. Find the device.
    Status(Text("reflash.wait"));
    device_ = ReflashDevice(vendorId, productId);
    device_.readTimeout = timings_.readTimeoutMs;
    device_.writeTimeout = timings_.writeTimeoutMs;
    if (OpenReflashDevice(device_) != kHidOk) return Fail(UpgradeOutcome::NoDevice, Text("reflash.open_device_failed"));

    // 2. Kind check.
    uint8_t reply[64] = {};
    if (!Command({0xD0, 0x10}) || !Await(reply, 6, timings_.replyReads))
        return Fail(UpgradeOutcome::StepFailed, errInfo);
    // The kind follows an optional echo: when reply[1] is 0x10 it starts at byte 2, otherwise at
    // byte 1. Only images of a known kind are checked; a writer image needs 0x10000.
    result_.deviceKind = Get32(reply[1] == 0x10 ? reply + 2 : reply + 1);
    if (image.kind != ImageKind::Unknown && result_.deviceKind != DeviceKindFor(image.kind))
        return Fail(UpgradeOutcome::Mismatch, Text("reflash.mismatch"));

    // 3. Run mode.
    if (!Command({0xD0, 0x03}) || !Await(reply, 3, timings_.replyReads)) return Fail(UpgradeOutcome::StepFailed, errInfo);
    // The reply must echo D0 03 and report boot loader (1) or application (2); anything else fails
    // with no text.
    if (reply[0] != 0xD0 || reply[1] != 0x03 || (reply[2] != kModeBoot && reply[2] != kModeApp))
        return Fail(UpgradeOutcome::BadMode, "");

    // 4. From the application into the boot loader: it restarts and comes back.
    if (reply[2] == kModeApp) {
        // After these two commands the device restarts into the boot loader, so the handle is
        // closed and reopened.
        if (!Step({0xD0, 0x04}, 3) || !Step({0xD0, 0x02}, 3)) return Fail(UpgradeOutcome::StepFailed, errInfo);
        CloseDevice(device_);
        bool back = false;
        // Up to searchTries opens, each after a pause of searchIntervalMs; 10 tries at 500 ms
        // allow about five seconds.
        for (int i = 0; i < timings_.searchTries && !back; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timings_.searchIntervalMs));
            back = OpenReflashDevice(device_) == kHidOk;
        }
        if (!back) return Fail(UpgradeOutcome::NotBack, Text("reflash.not_back"));
        if (!Command({0xD0, 0x03})) return Fail(UpgradeOutcome::StepFailed, errInfo);
        int reads = timings_.replyReads;
        // One mode query, then single replies are read while the device still reports application
        // mode, at most replyReads in all.
        do {
            if (reads-- <= 0 || !Await(reply, 3, 1)) return Fail(UpgradeOutcome::StepFailed, errInfo);
        } while (reply[2] == kModeApp);
        if (reply[2] != kModeBoot) return Fail(UpgradeOutcome::StepFailed, errInfo);
    }

    // 5. Device information.
    if (!Command({0xD0, 0x01}) || !Await(reply, 64, timings_.replyReads)) return Fail(UpgradeOutcome::StepFailed, errInfo);
    // Flash size in KiB sits at bytes 18 and 19 and the application start at 20 to 23, both
    // little-endian.
    result_.flashKib = static_cast<uint32_t>(reply[18] | reply[19] << 8);
    result_.applicationStart = Get32(reply + 20);
    // Computed in 64 bits: with 128 KiB and a start of 0x08004000, flashEnd is 0x08020000,
    // areaLength 0x1C000 and lastWord 0x0801FFFC; the start must leave room for two words.
    const uint64_t flashEnd = kFlashBase + uint64_t{result_.flashKib} * 1024;
    if (result_.applicationStart < kFlashBase || result_.applicationStart + 8 > flashEnd)
        return Fail(UpgradeOutcome::StepFailed, errInfo);
    const auto areaLength = static_cast<uint32_t>(flashEnd - result_.applicationStart);
    const auto lastWord = static_cast<uint32_t>(flashEnd - 4);
    if (image.bytes.size() > areaLength) return Fail(UpgradeOutcome::TooLarge, Text("reflash.too_large"));

    // 6. Unlock, 7. erase.
    if (!Step({0xD1}, 2)) return Fail(UpgradeOutcome::StepFailed, Text("reflash.err_unlock"));
    // Erase takes D7, start and length; it gets its own reply allowance (eraseReplyReads).
    Bytes erase{0xD7};
    Put32(erase, result_.applicationStart);
    Put32(erase, areaLength);
    if (!Step(erase, 2, timings_.eraseReplyReads)) return Fail(UpgradeOutcome::StepFailed, Text("reflash.err_erase"));

    // 8. Blocks of 1024 bytes in packets of 60.
    const std::size_t blocks = (image.bytes.size() + kBlockBytes - 1) / kBlockBytes;
    host_.ProgressRange(0, static_cast<int>(blocks));
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::size_t from = i * kBlockBytes, length = std::min(kBlockBytes, image.bytes.size() - from);
        // Each block opens with E0 00 00 00, and its packets are then numbered from 1.
        if (!Step({0xE0, 0x00, 0x00, 0x00}, 2)) return Fail(UpgradeOutcome::StepFailed, Text("reflash.err_block_start"));
        for (std::size_t at = 0, number = 1; at < length; at += kPacketBytes, ++number) {
            const std::size_t n = std::min(kPacketBytes, length - at);
            // Each packet holds E0, its number, a 16-bit length and the data; a 452-byte block
            // sends 8 packets of 60, the last with 32 bytes.
            Bytes packet{0xE0, static_cast<uint8_t>(number)};
            Put16(packet, static_cast<uint32_t>(n));
            packet.insert(packet.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(from + at),
                          image.bytes.begin() + static_cast<std::ptrdiff_t>(from + at + n));
            if (!Step(packet, 2)) return Fail(UpgradeOutcome::StepFailed, Text("reflash.err_packet"));
        }
        // E3 with the block's flash address, its length and two zero bytes writes the block that
        // was just sent.
        Bytes write{0xE3};
        Put32(write, result_.applicationStart + static_cast<uint32_t>(from));
        Put16(write, static_cast<uint32_t>(length));
        write.push_back(0);
        write.push_back(0);
        if (!Step(write, 2)) return Fail(UpgradeOutcome::StepFailed, Text("reflash.err_write_block"));
        host_.ProgressPos(static_cast<int>(i + 1));
    }

    // 9. The check word, 10. restart.
    result_.checkWord = ApplicationCheckWord(image.bytes, areaLength);
    Bytes check{0xD5};
    Put32(check, lastWord);
    Put16(check, 4);
    Put32(check, result_.checkWord);
    if (!Step(check, 2)) return Fail(UpgradeOutcome::StepFailed, Text("reflash.err_check_word"));
    // D0 02 00 restarts the device; the reply must echo D0.
    if (!Step({0xD0, 0x02, 0x00}, 3)) return Fail(UpgradeOutcome::StepFailed, errInfo);
    Status(Text("reflash.done"));
    result_.outcome = UpgradeOutcome::Done;
    CloseDevice(device_);
    return result_;
}

}  // namespace qx::reflash
