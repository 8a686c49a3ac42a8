// The simulated standalone writer's commands, storage and directory.
#include "standins/devices/writer_device.h"

#include <algorithm>

#include "common/protect/protect.h"
#include "standins/devices/sim_bytes.h"
#include "standins/devices/state_blob.h"

namespace qx::devsim {
namespace {

// The size of a directory record, and the only length a storage write accepts.
constexpr std::size_t kRecord = 32;
constexpr std::size_t kReadMax = 32;
constexpr std::size_t kStatusReply = 64;
constexpr std::size_t kStatusByte = 46;
constexpr std::size_t kFontField = 52;
// Storage ends where the font area ends; addresses at or above this lie outside it.
constexpr uint32_t kStorageEnd = WriterDevice::kFontAddress + WriterDevice::kFontSize;

// Stores `v` little-endian at s[i..i+3]; the caller must supply room.
void Store32(std::string& s, std::size_t i, uint32_t v) {
    for (int k = 0; k < 4; ++k) s[i + k] = static_cast<char>(v >> (8 * k));
}
std::string Head(uint8_t a, uint8_t b) { return {static_cast<char>(a), static_cast<char>(b)}; }

// Returns empty for any character that is not a hex digit or for an odd length. Set then rejects
// the result as the wrong size.
std::string ParseHex(std::string_view text) {
    std::string out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return {};
        out += static_cast<char>(hi << 4 | lo);
    }
    return text.size() % 2 ? std::string() : out;
}

}  // namespace

// The directory starts erased (all 0xFF). The default configuration is 16 words of FF 3F followed
// by four zero check bytes, 36 bytes in all.
WriterDevice::WriterDevice(SimIdentity identity, SimEnvironment env)
    : SimDevice(std::move(identity), std::move(env)), directory_(kDirectorySize, '\xFF'), config_(36, '\0') {
    for (int w = 0; w < 16; ++w) config_[2 * w] = '\xFF', config_[2 * w + 1] = '\x3F';
}

// Blocks are kept sparse, one per slot index. With `create` set, a missing block is made fully
// erased before it is returned.
std::string* WriterDevice::Block(uint32_t address, bool create) {
    if (address >= kStorageEnd) return nullptr;
    uint32_t index = address / kSlotSize;
    auto it = blocks_.find(index);
    if (it != blocks_.end()) return &it->second;
    if (!create) return nullptr;
    return &blocks_.emplace(index, std::string(kSlotSize, '\xFF')).first->second;
}

const std::string* WriterDevice::Block(uint32_t address) const {
    auto it = blocks_.find(address / kSlotSize);
    return it == blocks_.end() ? nullptr : &it->second;
}

// Reads byte by byte, so a read may straddle blocks. Bytes in missing blocks or past the storage
// end read as 0xFF.
std::string WriterDevice::ReadStorage(uint32_t address, std::size_t n) const {
    std::string out(n, '\xFF');
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t a = address + static_cast<uint32_t>(i);
        if (const std::string* b = Block(a); b && a < kStorageEnd) out[i] = (*b)[a % kSlotSize];
    }
    return out;
}

// A slot is occupied only when its directory record, unscrambled with the key from the slot's own
// file, begins with the slot number. It must also end with the 8-bit sum of its first 31 bytes.
// Example: bytes 0..30 summing to 0x1234 need byte 31 = 0x34.
bool WriterDevice::Occupied(int slot) const {
    if (slot < 0 || slot >= slots_) return false;
    const uint32_t base = static_cast<uint32_t>(slot) * kSlotSize;
    // The key section: entry 0 of the stored file's section table (offset, size).
    std::string entry = ReadStorage(base + 32, 16);
    uint32_t keyOffset = PayloadGet32(entry, 4), keySize = PayloadGet32(entry, 8);
    // The first section must have type 1 and at least 17 bytes; the key is section bytes 1 to 16.
    if (PayloadGet32(entry, 0) != 1 || keySize < 17 || uint64_t{keyOffset} + 17 > kSlotSize) return false;
    std::string key = ReadStorage(base + keyOffset + 1, 16);
    uint8_t record[kRecord];
    UnscrambleBytes(reinterpret_cast<const uint8_t*>(directory_.data()) + slot * kRecord, record,
                    reinterpret_cast<const uint8_t*>(key.data()), static_cast<uint32_t>(slot * kRecord), kRecord);
    uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < kRecord; ++i) sum = static_cast<uint8_t>(sum + record[i]);
    return record[0] == slot && record[31] == sum;
}

// Sets bit s for each occupied slot s; slots_ is at most 64, so every bit fits.
uint64_t WriterDevice::Occupancy() const {
    uint64_t bits = 0;
    for (int s = 0; s < slots_; ++s)
        if (Occupied(s)) bits |= uint64_t{1} << s;
    return bits;
}

WriterDevice::Reply WriterDevice::Status10() const {
    std::string r(kStatusReply, '\0');
    r[0] = '\xD0';
    r[1] = 0x10;
    Store32(r, 2, kKind);
    r[kStatusByte] = static_cast<char>(updateAdvised_ ? 0x10 : 0);
    Store32(r, kFontField, kFontAddress);
    return r;
}

// Puts the slot count at byte 5 and the occupancy bits little-endian in bytes 6 to 13.
WriterDevice::Reply WriterDevice::Storage11() const {
    std::string r(14, '\0');
    r[0] = '\xD0';
    r[1] = 0x11;
    r[5] = static_cast<char>(slots_);
    uint64_t bits = Occupancy();
    for (int k = 0; k < 8; ++k) r[6 + k] = static_cast<char>(bits >> (8 * k));
    return r;
}

// The configuration area of the chip last programmed from the current slot: the first 16
// option words of the slot's file and the check values of its writer option block (bytes 44-47).
std::optional<std::string> WriterDevice::CurrentFileConfig() const {
    int slot = static_cast<uint8_t>(directory_[kCurrentRecord]);
    if (!Occupied(slot)) return std::nullopt;
    const uint32_t base = static_cast<uint32_t>(slot) * kSlotSize;
    std::string entry0 = ReadStorage(base + 32, 16);
    std::string key = ReadStorage(base + PayloadGet32(entry0, 4) + 1, 16);
    auto plain = [&](uint32_t offset, std::size_t n) {
        std::string bytes = ReadStorage(base + offset, n), out(n, '\0');
        UnscrambleBytes(reinterpret_cast<const uint8_t*>(bytes.data()), reinterpret_cast<uint8_t*>(out.data()),
                        reinterpret_cast<const uint8_t*>(key.data()), base + offset, n);
        return out;
    };
    std::string words, checks;
    // Reads at most 64 sections and skips any that overrun the slot. A later matching section
    // replaces an earlier one.
    const uint32_t count = std::min<uint32_t>(PayloadGet32(ReadStorage(base + 28, 4), 0), 64);
    for (uint32_t i = 0; i < count; ++i) {
        std::string e = ReadStorage(base + 32 + 16 * i, 16);
        uint32_t type = PayloadGet32(e, 0), offset = PayloadGet32(e, 4), size = PayloadGet32(e, 8);
        if (uint64_t{offset} + size > kSlotSize) continue;
        if (type == 0x103 && size > 64) {  // the option section: header, then the option words
            words = plain(offset + 64, std::min<uint32_t>(size - 64, 32));
            // Pads a short option area with 0xFF to the full 32 bytes.
            words.resize(32, '\xFF');
        }
        if (type == 0x07 && size >= 48) checks = plain(offset + 44, 4);        // the writer options
    }
    if (words.empty() || checks.empty()) return std::nullopt;
    return words + checks;
}

WriterDevice::Reply WriterDevice::ConfigArea() const {
    // A configuration set by control wins. Otherwise the current slot's file is used, and failing
    // that the default.
    return Head(0x81, 0) + (configSet_ ? config_ : CurrentFileConfig().value_or(config_));
}

WriterDevice::Reply WriterDevice::WriteStorage(std::string_view req) {
    uint32_t address = PayloadGet32(req, 2);
    uint16_t length = PayloadGet16(req, 6);
    // Erasing also wipes the slot's directory record and drops its block, so the slot reads as
    // erased and unoccupied.
    if (length == 0 && PayloadByte(req, 8) == 1) {  // erase one block
        std::string* block = Block(address, false);
        if (address >= kStorageEnd) return Head(0x80, 1);
        if (block) std::fill(block->begin(), block->end(), '\xFF');
        uint32_t slot = address / kSlotSize;
        if (slot < 64) {
            std::fill_n(directory_.begin() + slot * kRecord, kRecord, '\xFF');
            blocks_.erase(slot);
        }
        MarkDirty();
        return Head(0x80, 0);
    }
    // A write must be exactly one record lying wholly inside one block and inside storage.
    if (length != kRecord || req.size() < 8 + kRecord || address + kRecord > kStorageEnd ||
        address % kSlotSize + kRecord > kSlotSize)
        return Head(0x80, 1);
    // Counts writes since the last D0 02 and refuses the one whose zero-based number equals
    // refuseWrite_. Example: refuse_write 2 refuses the third write. The count advances even when
    // the write is refused.
    if (writesSinceEnd_++ == refuseWrite_) return Head(0x80, 1);
    std::string* block = Block(address, true);
    std::copy_n(req.begin() + 8, kRecord, block->begin() + address % kSlotSize);
    MarkDirty();
    return Head(0x80, 0);
}

WriterDevice::Reply WriterDevice::ReadStorageCmd(std::string_view req) const {
    std::size_t n = PayloadGet16(req, 6);
    // At most 32 bytes, and the two header bytes plus data must fit in the input report after its
    // first byte.
    if (req.size() < 8 || n > kReadMax || n + 2 > identity().inputLength - 1) return Head(0x81, 1);
    return Head(0x81, 0) + ReadStorage(PayloadGet32(req, 2), n);
}

// Gives no reply; a request of the wrong length or out of range is ignored.
void WriterDevice::WriteDirectory(std::string_view req) {
    uint32_t address = PayloadGet32(req, 2);
    if (PayloadGet16(req, 6) != kRecord || req.size() < 8 + kRecord || address + kRecord > kDirectorySize) return;
    std::copy_n(req.begin() + 8, kRecord, directory_.begin() + address);
    MarkDirty();
}

// Dispatches on the first two payload bytes; nullopt means no input report is sent.
std::optional<std::string> WriterDevice::HandleReport(std::string_view payload) {
    uint8_t code = PayloadByte(payload, 0), sub = PayloadByte(payload, 1);
    if (code == 0xD0) {
        switch (sub) {
            case 0x05: return Head(0xD0, 0x05) + firmware_ + '\0';
            case 0x10: return Status10();
            case 0x11: return Storage11();
            case 0x02: writesSinceEnd_ = 0; return std::nullopt;
            default: return std::nullopt;
        }
    }
    if (code == 0x80 && sub == 0x01) return WriteStorage(payload);
    if (code == 0x80 && sub == 0x00) {
        WriteDirectory(payload);
        return std::nullopt;
    }
    if (code == 0x81 && sub == 0x10) return ConfigArea();
    if (code == 0x81 && sub == 0x01) return ReadStorageCmd(payload);
    return std::nullopt;
}

Status WriterDevice::Set(std::string_view key, std::string_view value) {
    // The value is parsed as a number before the key is checked; keys not handled here go to
    // SimDevice::Set.
    auto number = ParseSimNumber(value);
    if (key == "firmware") firmware_ = value;
    else if (key == "slots") {
        if (!number || *number < 1 || *number > 64) return Status::Fail("bad value for slots: " + std::string(value));
        slots_ = static_cast<int>(*number);
    } else if (key == "update_advised" || key == "refuse_write") {
        if (!number) return Status::Fail("bad value for " + std::string(key) + ": " + std::string(value));
        if (key == "update_advised") updateAdvised_ = *number != 0;
        else refuseWrite_ = static_cast<int>(*number);
    } else if (key == "config") {
        std::string bytes = ParseHex(value);
        if (bytes.size() != 36) return Status::Fail("config needs 36 bytes in hexadecimal");
        config_ = bytes;
        configSet_ = true;
    } else return SimDevice::Set(key, value);
    return Status::Ok();
}

std::string WriterDevice::SaveState() const {
    StateBlob blob;
    blob["writer.directory"] = directory_;
    for (const auto& [index, bytes] : blocks_)
        if (std::string kept = TrimErased(bytes); !kept.empty()) blob["writer.block" + std::to_string(index)] = kept;
    return EncodeStateBlob(blob);
}

void WriterDevice::LoadState(std::string_view bytes) {
    StateBlob blob = ParseStateBlob(bytes);
    if (auto it = blob.find("writer.directory"); it != blob.end() && it->second.size() == kDirectorySize)
        directory_ = it->second;
    const std::string prefix = "writer.block";
    for (const auto& [name, data] : blob) {
        if (name.rfind(prefix, 0) != 0 || data.size() > kSlotSize) continue;
        auto index = ParseSimNumber(name.substr(prefix.size()));
        // Entries that are too large, have bad indexes or have a wrongly sized directory are
        // skipped. Shorter block data is padded with 0xFF to a full block.
        if (!index || *index < 0 || static_cast<uint32_t>(*index) >= kStorageEnd / kSlotSize) continue;
        std::string block(kSlotSize, '\xFF');
        std::copy(data.begin(), data.end(), block.begin());
        blocks_[static_cast<uint32_t>(*index)] = std::move(block);
    }
}

}  // namespace qx::devsim
