// The USB HID transport shared by IDE, Translator and Reflash: the device tables, discovery and
// opening of a device, the framing of a payload into a report, the time-outs and the result codes.
// Command bytes live in the protocol layers above (emulator, writer, boot loader); the back ends
// below (hid_backend.h) never see one.
//
// Every operation returns a result code: 0 on success, kHidTimeout when a wait ran out,
// kHidNoDevice when no entry of the table is present, kHidWriteClosed for a write on a closed
// device, kHidCapsFailed for a read on a closed device or when the report lengths cannot be read
// (also for a payload that does not fit the device's report, and for a reply shorter than asked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qx {

struct ChipSettings;
class HidConnection;

inline constexpr uint32_t kHidOk = 0;
inline constexpr uint32_t kHidTimeout = 0x102;     // the wait ran out
inline constexpr uint32_t kHidAbandoned = 0x80;    // the wait was abandoned
inline constexpr uint32_t kHidNoDevice = 0xE0000003;
inline constexpr uint32_t kHidWriteClosed = 0xE0000004;
inline constexpr uint32_t kHidCapsFailed = 0xE0000005;

// Report buffers hold 128 bytes: report id + at most 127 payload bytes.
inline constexpr std::size_t kHidReportBufferSize = 128;
inline constexpr std::size_t kHidMaxPayload = kHidReportBufferSize - 1;

inline constexpr uint32_t kHidDefaultTimeoutMs = 5000;  // IDE and Translator, read and write
inline constexpr uint32_t kReflashReadTimeoutMs = 7000;
inline constexpr uint32_t kReflashWriteTimeoutMs = 500;
inline constexpr uint16_t kReflashDefaultVid = 0x0483;
inline constexpr uint16_t kReflashDefaultPid = 0x5750;

inline constexpr uint8_t kHidKindWriter = 0;
inline constexpr uint8_t kHidKindEmulator = 1;

// One candidate device; a device table is an ordered array of them.
struct _MW_HidPOD {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint32_t readTimeout = kHidDefaultTimeoutMs;   // ms
    uint32_t writeTimeout = kHidDefaultTimeoutMs;  // ms
    std::shared_ptr<HidConnection> handle;         // empty: closed
    std::string name;    // fragment the product string must contain (empty: any)
    std::string notice;  // carried for the writer's firmware notice
    uint8_t kind = kHidKindEmulator;

    bool IsOpen() const { return handle != nullptr; }
};

// The current device: the record of the device last opened, plus the long-reply flag that the
// emulator protocol sets from the reply of its chip-mode command.
struct HidCurrentDevice : _MW_HidPOD {
    uint8_t longReply = 0;
};

using HidDeviceTable = std::vector<_MW_HidPOD>;

// IDE: the IDEDevice_Item%d entries (kind 1).
HidDeviceTable IdeDeviceTable(const ChipSettings& settings);
// Translator: the PMDevice_Item%d entries (kind 0), then the IDEDevice_Item%d entries (kind 1).
HidDeviceTable TranslatorDeviceTable(const ChipSettings& settings);
// Reflash: the one device of its window (7000 ms reads, 500 ms writes).
_MW_HidPOD ReflashDevice(uint16_t vendorId, uint16_t productId);

// How FindDevice accepts an interface.
enum class HidMatch { IdsAndName, IdsOnly };

// Enumerates every back end's interfaces and keeps the first one whose ids (and, with
// IdsAndName, product string) match and whose report lengths can be read; its handle stays in
// `entry`. False when none matches.
bool FindDevice(_MW_HidPOD& entry, HidMatch match = HidMatch::IdsAndName);

// IDE (kindFilter < 0) and Translator (kindFilter = the kind chosen in its menu): walks the
// table, probes each entry and opens the first present one into `current`. kHidNoDevice when the
// table is exhausted; `current` then keeps the values of the last entry tried.
uint32_t OpenDevice(const HidDeviceTable& table, HidCurrentDevice& current, int kindFilter = -1);
// Reflash: its one device, matched on ids alone.
uint32_t OpenReflashDevice(_MW_HidPOD& device);

// Frames `payload` (n bytes) into one whole output report and writes it within the write
// time-out. `written` (optional) is n on success.
uint32_t SendReport(_MW_HidPOD& device, const uint8_t* payload, std::size_t n,
                    std::size_t* written = nullptr);

// What ReceiveReport does when no report is waiting at once.
enum class HidReadMode {
    Wait,              // IDE and Translator: wait up to the read time-out
    FlushWhenPending,  // Reflash: flush the input-report queue first, then wait
};

// Reads one whole input report within the read time-out and copies its first n payload bytes
// (report byte 1 onward) into `buffer`. On any failure the buffer is left untouched.
uint32_t ReceiveReport(_MW_HidPOD& device, uint8_t* buffer, std::size_t n,
                       std::size_t* read = nullptr, HidReadMode mode = HidReadMode::Wait);

void CloseDevice(_MW_HidPOD& device);

}  // namespace qx
