/*
 * Builds the writer's command payloads, decodes fields from its replies and lays out the byte
 * stream a download sends. Storage commands share one header: a code byte, a sub-code byte, a
 * 32-bit little-endian address and a 16-bit little-endian length, followed by data or an erase
 * flag. The reply decoders read fixed offsets and check byte 1 first. Slot choice reads the
 * occupancy bitmap that OccupancyFromReply returns, and directory records are checksummed and may
 * be scrambled with a counter derived from the slot.
 */
#include "translator/writer/writer_protocol.h"

#include <algorithm>
#include <cstdio>

#include "common/protect/protect.h"
#include "common/text/text.h"

namespace qx::writer {
namespace {

// Little-endian: 0x12345678 is appended as 78 56 34 12.
void Put32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

Bytes Storage(uint8_t code, uint8_t sub, uint32_t address, uint16_t length) {
    Bytes b{code, sub};
    Put32(b, address);
    b.push_back(static_cast<uint8_t>(length));
    b.push_back(static_cast<uint8_t>(length >> 8));
    return b;
}

}  // namespace

Bytes VersionCommand() { return {0xD0, 0x05}; }
Bytes StatusCommand() { return {0xD0, 0x10}; }
Bytes StorageCommand() { return {0xD0, 0x11}; }
Bytes ConfigCommand() { return {0x81, 0x10}; }
Bytes EndTransactionCommand() { return {0xD0, 0x02}; }

Bytes StorageWriteCommand(uint32_t address, const uint8_t* data32) {
    Bytes b = Storage(0x80, 0x01, address, kPacketBytes);
    b.insert(b.end(), data32, data32 + kPacketBytes);
    return b;
}

Bytes StorageEraseCommand(uint32_t address) {
    // An erase sends length 0 and one 0x01 byte in place of data.
    Bytes b = Storage(0x80, 0x01, address, 0);
    b.push_back(0x01);
    return b;
}

Bytes DirectoryWriteCommand(uint32_t address, const std::array<uint8_t, kPacketBytes>& record) {
    Bytes b = Storage(0x80, 0x00, address, kPacketBytes);
    b.insert(b.end(), record.begin(), record.end());
    return b;
}

Bytes StorageReadCommand(uint32_t address, uint16_t length) { return Storage(0x81, 0x01, address, length); }

std::string VersionFromReply(const uint8_t* reply, std::size_t n) {
    std::size_t from = reply[1] == 0x05 ? 2 : 1;
    std::string text;
    for (std::size_t i = from; i < n && reply[i]; ++i) text += static_cast<char>(reply[i]);
    return text;
}

WriterStatus StatusFromReply(const uint8_t* reply) {
    // When byte 1 is not 0x10, the status byte is read from 45 and the font address from 51-54.
    std::size_t shift = reply[1] == 0x10 ? 0 : 1;
    return {reply[46 - shift], burn::Get32(reply + 52 - shift)};
}

std::optional<int> SlotCountFromReply(const uint8_t* reply) {
    if (reply[1] != 0x11) return std::nullopt;
    return reply[5];
}

std::optional<uint64_t> OccupancyFromReply(const uint8_t* reply) {
    if (reply[1] != 0x11) return std::nullopt;
    uint64_t bits = 0;
    // Bytes 6-13 are read little-endian, so bit i of the result holds slot i.
    for (int k = 0; k < 8; ++k) bits |= uint64_t{reply[6 + k]} << (8 * k);
    return bits;
}

DownloadStream MakeDownloadStream(const Bytes& image, const Bytes& pattern1, int patternPackets,
                                  const Bytes& pattern2, int pattern2Packets) {
    DownloadStream s;
    // Rounds up: a 100-byte image needs 4 packets.
    s.filePackets = static_cast<int>((image.size() + kPacketBytes - 1) / kPacketBytes);
    s.bytes = image;
    // Negative packet counts are treated as zero.
    Bytes first(static_cast<std::size_t>(std::max(0, patternPackets)) * kPacketBytes, 0xFF);
    std::copy_n(pattern1.begin(), std::min(first.size(), pattern1.size()), first.begin());
    // The pattern starts right after the image's last byte. With a 100-byte image and 2 pattern
    // packets it fills bytes 100-163.
    s.bytes.insert(s.bytes.end(), first.begin(), first.end());
    std::size_t second = std::min(pattern2.size(), static_cast<std::size_t>(std::max(0, pattern2Packets)) * kPacketBytes);
    s.bytes.insert(s.bytes.end(), pattern2.begin(), pattern2.begin() + static_cast<std::ptrdiff_t>(second));
    s.totalPackets = s.filePackets + std::max(0, patternPackets) + std::max(0, pattern2Packets);
    // Continuing that case with 10 bytes of second pattern and 1 packet for it, the stream holds
    // 174 bytes and the total is 7 packets. Resizing pads it with 0xFF to 224 bytes.
    s.bytes.resize(static_cast<std::size_t>(s.totalPackets) * kPacketBytes, 0xFF);
    return s;
}

std::array<uint8_t, kPacketBytes> DirectoryRecord(int slot) {
    std::array<uint8_t, kPacketBytes> r{};
    r[0] = static_cast<uint8_t>(slot);
    uint8_t sum = 0;
    // Only byte 0 is nonzero, so the sum equals the slot: slot 5 gives byte 31 = 5.
    for (std::size_t i = 0; i + 1 < kPacketBytes; ++i) sum = static_cast<uint8_t>(sum + r[i]);
    r[kPacketBytes - 1] = sum;
    return r;
}

std::array<uint8_t, kPacketBytes> ScrambledDirectoryRecord(int slot, const uint8_t key[16]) {
    std::array<uint8_t, kPacketBytes> plain = DirectoryRecord(slot), out{};
    // The counter is slot x 32, so slot 3 is scrambled from offset 96.
    ScrambleBytes(plain.data(), out.data(), key, static_cast<uint32_t>(slot) * kPacketBytes, kPacketBytes);
    return out;
}

std::optional<int> ChooseSlot(int optionValue, uint64_t occupancy) {
    // Any value other than 0xFF is returned unchecked, without testing occupancy or range.
    if (optionValue != kFirstFreeSlot) return optionValue;
    for (int i = 0; i < kSlotsUsed; ++i)
        if (!(occupancy >> i & 1)) return i;
    return std::nullopt;
}

std::optional<std::array<std::string, 2>> ConfigurationLines(const uint8_t* reply) {
    if (reply[1] != 0) return std::nullopt;
    std::string line = "Chip Configration Area:";
    char buf[512];
    for (int w = 0; w < 16; ++w) {
        // Sixteen words come from bytes 2-33, each printed high byte first. The line is rebuilt
        // through buf on every pass.
        std::snprintf(buf, sizeof buf, "%s  %02X%02X ", line.c_str(), reply[3 + 2 * w], reply[2 + 2 * w]);
        line = buf;
    }
    // The check-value line prints bytes 37/36 and then 35/34, high byte first.
    std::snprintf(buf, sizeof buf, " %s: %02X%02X  %s: %02X%02X", Text("tr.142").c_str(), reply[37], reply[36],
                  Text("tr.143").c_str(), reply[35], reply[34]);
    return std::array<std::string, 2>{line, buf};
}

}  // namespace qx::writer
