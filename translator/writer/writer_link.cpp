// The writer link: series of exchanges, the poll, version and storage state, erase, slot lists
// and the configuration-area read-back.
#include "translator/writer/writer_link.h"

#include <algorithm>

#include "common/protect/protect.h"
#include "common/text/text.h"
#include "translator/job/load_burn_file.h"
#include "translator/writer/writer_notice.h"

namespace qx::writer {

WriterLink::WriterLink(HidDeviceTable table, uint8_t kind, Host& host)
    : table_(std::move(table)), kind_(kind), host_(host) {}

// A failed open marks the link disconnected and the status pending, so the next RefreshWriterInfo
// asks for the status again.
bool WriterLink::Open() {
    if (OpenDevice(table_, device_, kind_) != kHidOk) {
        state_.statusPending = true;
        state_.connected = false;
        return false;
    }
    return true;
}

void WriterLink::Close() { CloseDevice(device_); }

bool WriterLink::Send(const Bytes& payload) { return SendReport(device_, payload.data(), payload.size()) == kHidOk; }

// The reply is read only after the payload is sent, and the result is true only when both
// transfers succeed.
bool WriterLink::Exchange(const Bytes& payload, uint8_t* reply, std::size_t n) {
    return Send(payload) && ReceiveReport(device_, reply, n) == kHidOk;
}

// Opens and closes at once, only to test presence. foundMissing starts true, so the first
// successful poll, and the first one after any failed poll, also runs RefreshWriterInfo.
bool WriterLink::PollWriter() {
    if (!Open()) {
        host_.StatusText(Text("tr.128"));
        state_.foundMissing = true;
        return false;
    }
    Close();
    state_.connected = true;
    state_.vendorId = device_.vendorId;
    state_.productId = device_.productId;
    if (state_.foundMissing) {
        state_.foundMissing = false;
        RefreshWriterInfo();
    }
    return true;
}

// Also puts the version in the status text. Callers use the optional as a success flag.
std::optional<std::string> WriterLink::QueryVersion() {
    uint8_t reply[kVersionReply] = {};
    if (!Exchange(VersionCommand(), reply, sizeof reply)) return std::nullopt;
    state_.firmwareVersion = VersionFromReply(reply, sizeof reply);
    host_.StatusText(state_.firmwareVersion);
    return state_.firmwareVersion;
}

void WriterLink::RefreshWriterInfo() {
    if (!Open()) return;
    bool ok = QueryVersion().has_value();
    // Pending is cleared before the status exchange, so a failed exchange is not retried until an
    // open fails again. Only links of kind kHidKindWriter ask for the status.
    if (ok && state_.statusPending) {
        state_.statusPending = false;
        uint8_t reply[kStatusReply] = {};
        if (kind_ == kHidKindWriter && Exchange(StatusCommand(), reply, sizeof reply)) {
            state_.status = StatusFromReply(reply);
            if (state_.status.UpdateAdvised() && onFirmwareNotice)
                onFirmwareNotice(FirmwareNoticeText(device_.notice));
        }
    }
    Close();
}

// RefreshStorageMap and RefreshSlotCount send the same StorageCommand, one exchange each, and
// parse the reply differently. A reply the parser rejects keeps the old value but still returns
// true.
bool WriterLink::RefreshStorageMap() {
    uint8_t reply[kStorageMapReply] = {};
    if (!Exchange(StorageCommand(), reply, sizeof reply)) return false;
    if (auto bits = OccupancyFromReply(reply)) state_.occupancy = *bits;
    return true;
}

bool WriterLink::RefreshSlotCount() {
    uint8_t reply[kStorageSizeReply] = {};
    if (!Exchange(StorageCommand(), reply, sizeof reply)) return false;
    if (auto count = SlotCountFromReply(reply)) state_.slotCount = *count;
    return true;
}

WriterResult WriterLink::QueryStorage() {
    if (!Open()) return WriterResult::NoWriter;
    // The first failed exchange skips the rest and gives Disconnected; a failed open gives
    // NoWriter.
    bool ok = QueryVersion() && RefreshSlotCount() && RefreshStorageMap();
    Close();
    return ok ? WriterResult::Done : WriterResult::Disconnected;
}

// The slot count is refreshed before the value is judged. A value below it erases that slot at
// slot * kSlotBytes. kEraseAll erases slots 0..kSlotsUsed - 1 and stops at the first failure. Only
// the transfer is checked, not what the acknowledgement says.
WriterResult WriterLink::EraseStorage(int value) {
    if (!Open()) return WriterResult::NoWriter;
    WriterResult result = WriterResult::Done;
    uint8_t ack[kAckReply];
    auto erase = [&](int slot) { return Exchange(StorageEraseCommand(static_cast<uint32_t>(slot) * kSlotBytes), ack, sizeof ack); };
    if (!RefreshSlotCount()) result = WriterResult::Disconnected;
    else if (value >= 0 && value < state_.slotCount) {
        if (!erase(value)) result = WriterResult::Disconnected;
    } else if (value == kEraseAll) {
        for (int s = 0; s < kSlotsUsed && result == WriterResult::Done; ++s)
            if (!erase(s)) result = WriterResult::Disconnected;
    } else {
        result = WriterResult::Cancelled;
    }
    // The end of transaction is sent after Cancelled too; only a failed transfer skips it.
    if (result != WriterResult::Disconnected) Send(EndTransactionCommand());
    Close();
    return result;
}

std::optional<std::string> WriterLink::ReadSlotComment(int slot) {
    // When the device is not open, it opens, calls itself with the device now open, and closes.
    // SlotLists calls it with the device already open.
    if (!device_.IsOpen()) {  // a series of its own
        if (!Open()) return std::nullopt;
        auto comment = ReadSlotComment(slot);
        Close();
        return comment;
    }
    const uint32_t base = static_cast<uint32_t>(slot) * kSlotBytes;
    // Reads n bytes in pieces of at most kPacketBytes, dropping the two leading bytes of each
    // reply.
    auto read = [&](uint32_t address, std::size_t n, Bytes& into) {
        for (std::size_t done = 0; done < n;) {
            uint16_t piece = static_cast<uint16_t>(std::min<std::size_t>(kPacketBytes, n - done));
            uint8_t reply[kPacketBytes + 2] = {};
            if (!Exchange(StorageReadCommand(address + static_cast<uint32_t>(done), piece), reply, piece + 2u))
                return false;
            into.insert(into.end(), reply + 2, reply + 2 + piece);
            done += piece;
        }
        return true;
    };
    auto get32 = [](const Bytes& b, std::size_t i) {
        // Little-endian; the top byte is cast first, so the shift by 24 is not done on a signed
        // int.
        return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
    };
    Bytes entries, key, comment;
    // The 32 bytes at slot offset 32 give the key's offset and size at 4 and 8, and the comment's
    // at 20 and 24. The key must be at least kKeySectionSize, both sections must lie inside the
    // slot, and the comment is capped at 4096 bytes.
    if (!read(base + 32, 32, entries)) return std::nullopt;
    uint32_t keyOffset = get32(entries, 4), keySize = get32(entries, 8);
    uint32_t commentOffset = get32(entries, 20), commentSize = get32(entries, 24);
    if (keySize < burn::kKeySectionSize || uint64_t{keyOffset} + keySize > kSlotBytes ||
        uint64_t{commentOffset} + commentSize > kSlotBytes || commentSize > 4096)
        return std::nullopt;
    if (!read(base + keyOffset, burn::kKeySectionSize, key) || !read(base + commentOffset, commentSize, comment))
        return std::nullopt;
    Bytes plain(comment.size());
    // Unscrambling uses the key from byte 1 and the comment's absolute storage address.
    UnscrambleBytes(comment.data(), plain.data(), key.data() + 1, base + commentOffset, comment.size());
    std::string text(plain.begin(), plain.end());
    // The text ends at the first NUL.
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

// Uses the first writer item with fileDownloadSpace == 1; without one, or without a writer, the
// list is empty. The map is read once, and if that fails every slot shows as idle.
std::vector<SlotListEntry> WriterLink::SlotLists(const TranslatorDevice& dev, bool chinese) {
    std::vector<SlotListEntry> list;
    auto item = std::find_if(dev.writerItems.begin(), dev.writerItems.end(),
                             [](const WriterOptionItem& i) { return i.fileDownloadSpace == 1; });
    if (item == dev.writerItems.end() || !Open()) return list;
    bool mapRead = RefreshStorageMap();
    for (const auto& choice : item->choices) {
        SlotListEntry e;
        e.value = choice.value;
        const std::string& name = chinese ? choice.nameChs : choice.nameEnu;
        if (choice.value == kFirstFreeSlot) {
            e.downloadText = name;
            e.eraseText = Text("tr.122");
        } else {
            // Values outside 0..63 would shift past the 64-bit map, so they count as idle.
            bool occupied = mapRead && choice.value >= 0 && choice.value < 64 && (state_.occupancy >> choice.value & 1);
            std::optional<std::string> comment = occupied ? ReadSlotComment(choice.value) : std::nullopt;
            // An unreadable comment gives empty parentheses.
            e.downloadText = occupied ? name + "(" + comment.value_or("") + ")" : name + Text("tr.119");
            e.eraseText = name + Text("tr.121");
        }
        list.push_back(std::move(e));
    }
    Close();
    return list;
}

WriterResult WriterLink::ReadChipConfiguration() {
    if (!Open()) return WriterResult::NoWriter;
    uint8_t reply[kConfigReply] = {};
    bool ok = Exchange(ConfigCommand(), reply, sizeof reply);
    Close();
    // The device is closed before parsing, and a reply with no lines still gives Done.
    if (!ok) return WriterResult::Disconnected;
    if (auto lines = ConfigurationLines(reply))
        for (const std::string& line : *lines) host_.Output(burn::kBurnOutput, line);
    return WriterResult::Done;
}

std::string WriterResultText(WriterResult r) {
    switch (r) {
        case WriterResult::Disconnected: return Text("tr.104");
        case WriterResult::FirmwareTooLow: return Text("tr.106");
        case WriterResult::StorageFull: return Text("tr.107");
        case WriterResult::NoSuchSlot: return Text("tr.164");
        case WriterResult::NoWriter: return Text("tr.128");
        case WriterResult::BuildFailed: return Text("writer.build_failed");
        default: return {};
    }
}

}  // namespace qx::writer
