// The Translator's link to the standalone writer: the connection poll, the firmware version and
// storage state, and every operation on the writer (download, erase, slot lists, chip
// configuration read-back, font library, firmware notice). Qt-free; messages, output lines and
// progress go through the Host. Every operation is one series of exchanges: open the device of
// the chosen kind, exchange, close. A window stops its poll timer around each call and restarts
// it at 1000 ms afterwards; all calls come from one thread (the window's, or qxcli's).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/hid/hid.h"
#include "common/host/host.h"
#include "translator/job/burn_job.h"
#include "translator/writer/writer_protocol.h"

namespace qx::writer {

inline constexpr uint32_t kPollIntervalMs = 1000;

struct WriterState {
    bool connected = false;
    bool foundMissing = true;
    bool statusPending = true;
    std::string firmwareVersion;
    int slotCount = 0;
    uint64_t occupancy = 0;
    int downloadSlot = -1;
    bool downloadBusy = false;
    int packetIndex = 0;
    int filePackets = 0, patternPackets = 0, pattern2Packets = 0;
    WriterStatus status;
    uint16_t vendorId = 0, productId = 0;  // of the device the last successful poll found
};

enum class WriterResult {
    Done,
    NoWriter,         // no device of the chosen kind answered
    Cancelled,        // nothing to do (a value the command ignores, no font file)
    FirmwareTooLow,   // text 106
    StorageFull,      // text 107
    NoSuchSlot,       // text 164
    Disconnected,     // text 104: a transfer failed
    BuildFailed,      // the burn file could not be built
};

// One entry of the slot lists of the options page.
struct SlotListEntry {
    int value = 0;
    std::string downloadText;  // "<choice> (Idle)" / "<choice>(<comment>)" / "<choice>"
    std::string eraseText;     // "<choice>(Erase)" / "Erase All"
};

class WriterLink {
public:
    // `table`: the Translator's device table; `kind`: 0 "PM" (writer) or 1 "IDE" (emulator).
    WriterLink(HidDeviceTable table, uint8_t kind, Host& host);

    const WriterState& state() const { return state_; }
    uint8_t kind() const { return kind_; }

    // The timer poll: true when a writer is present (RefreshWriterInfo runs when it was missing).
    bool PollWriter();
    // D0 05 (and, when the status is pending, D0 10 with the firmware notice for kind 0).
    void RefreshWriterInfo();

    // D0 11: slot count and occupancy into the state (kind-independent).
    WriterResult QueryStorage();

    // Algorithm of the download for the job as it stands (the window saves a modified job
    // first): slot option value `slotValue` (0xFF: first free).
    WriterResult DownloadJob(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env,
                             int slotValue);
    // Erase one slot (value below the slot count) or all slots (0xFF); any other value: nothing.
    WriterResult EraseStorage(int value);
    // The download and erase drop-downs for the choices of the slot option.
    std::vector<SlotListEntry> SlotLists(const TranslatorDevice& dev, bool chinese);
    // The stored comment of an occupied slot (inside the running series, or a series of its
    // own); nullopt when it cannot be read.
    std::optional<std::string> ReadSlotComment(int slot);
    // 81 10: the configuration area lines into the output pane (nothing for another reply).
    WriterResult ReadChipConfiguration();
    // Writes a font library (the bytes of a GB2312_12_Font*.bin file) from the address the status
    // reply gives; the replies still outstanding at the end are not waited for.
    WriterResult UpgradeFontLibrary(Bytes font);

    // Called with the firmware notice text whenever a status reply advises an update (kind 0);
    // with FWUPDATANOTICE on, the window starts a WriterNoticeCheck with it (writer_notice.h).
    std::function<void(const std::string& notice)> onFirmwareNotice;

private:
    bool Open();
    void Close();
    bool Exchange(const Bytes& payload, uint8_t* reply, std::size_t n);
    bool Send(const Bytes& payload);
    std::optional<std::string> QueryVersion();
    bool RefreshStorageMap();
    bool RefreshSlotCount();
    // Storage writes with the eight-report window: packet k goes to address(k) with data(k);
    // fillers of 0xFF complete the packets sent to a multiple of 8. With `drain`, every reply
    // is read before returning. False when a transfer fails.
    bool WindowedWrite(int packets, const std::function<uint32_t(int)>& address,
                       const std::function<const uint8_t*(int)>& data, int progressEnd, bool drain);
    bool ReadAck();
    WriterResult Disconnected();

    HidDeviceTable table_;
    uint8_t kind_;
    Host& host_;
    HidCurrentDevice device_;
    WriterState state_;
};

// Step 1 of the download for a modified job: asks text 105 (yes/no); yes asks `choosePath` for
// where to save (the window's save dialog; nullopt: cancelled), rebuilds with KeepKey, writes the
// file atomically and clears `modified`. True when the download may go on (also for a job that
// is not modified); false on no, cancel or a failed save (its message shown).
bool SaveBeforeDownload(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env, Host& host,
                        const std::function<std::optional<fs::path>()>& choosePath);

// The font library of "Upgrade Font Library": the last (by name) file of <install>/Font whose
// name begins with "GB2312_12_Font" and ends in ".bin" (any case); nullopt when there is none.
std::optional<fs::path> FindFontLibrary(const fs::path& install);

// The message of a result (texts 104, 106, 107, 164, ...); empty for Done and Cancelled.
std::string WriterResultText(WriterResult r);

}  // namespace qx::writer
