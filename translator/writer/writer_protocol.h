// The standalone writer's command payloads and reply fields, and the byte stream a download
// sends. Pure functions: no device traffic here (see writer_link.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "translator/burnfile/burn_bytes.h"

namespace qx::writer {

using burn::Bytes;

inline constexpr std::size_t kPacketBytes = 32;        // data bytes of one storage write
inline constexpr std::size_t kWindow = 8;              // storage writes sent before the first reply
inline constexpr uint32_t kSlotBytes = 0x20000;        // one slot, one erase block
inline constexpr uint32_t kPacketsPerSlot = kSlotBytes / kPacketBytes;
inline constexpr int kSlotsUsed = 60;                  // slots 0-59
inline constexpr uint8_t kFirstFreeSlot = 0xFF;        // the slot option's "first free slot"
inline constexpr uint8_t kEraseAll = 0xFF;
inline constexpr uint32_t kCurrentSlotRecord = 0x7C0;

// Reply bytes used.
inline constexpr std::size_t kVersionReply = 42;
inline constexpr std::size_t kStatusReply = 64;
inline constexpr std::size_t kStorageSizeReply = 6;
inline constexpr std::size_t kStorageMapReply = 14;
inline constexpr std::size_t kConfigReply = 46;
inline constexpr std::size_t kAckReply = 2;

Bytes VersionCommand();          // D0 05
Bytes StatusCommand();           // D0 10
Bytes StorageCommand();          // D0 11
Bytes ConfigCommand();           // 81 10
Bytes EndTransactionCommand();   // D0 02
Bytes StorageWriteCommand(uint32_t address, const uint8_t* data32);
Bytes StorageEraseCommand(uint32_t address);
Bytes DirectoryWriteCommand(uint32_t address, const std::array<uint8_t, kPacketBytes>& record);
Bytes StorageReadCommand(uint32_t address, uint16_t length);  // length <= 32

// D0 05: the text from byte 2 when byte 1 is 0x05, else from byte 1, up to the first NUL.
std::string VersionFromReply(const uint8_t* reply, std::size_t n);
struct WriterStatus {
    uint8_t status = 0;
    uint32_t fontAddress = 0;
    bool UpdateAdvised() const { return (status & 0x10) != 0; }
};
// D0 10 (64 bytes): status byte 46 and font address 52-55 when byte 1 is 0x10, one byte
// earlier otherwise.
WriterStatus StatusFromReply(const uint8_t* reply);
// D0 11: the slot count (byte 5) and the occupancy (bytes 6-13); nullopt when byte 1 is not 0x11.
std::optional<int> SlotCountFromReply(const uint8_t* reply);
std::optional<uint64_t> OccupancyFromReply(const uint8_t* reply);

// The packets of a download: the file image, the first pattern data taking its pattern packets
// x 32 bytes (0xFF past its end), then the second pattern data; the last packet padded with 0xFF.
struct DownloadStream {
    Bytes bytes;
    int filePackets = 0;
    int totalPackets = 0;
};
DownloadStream MakeDownloadStream(const Bytes& image, const Bytes& pattern1, int patternPackets,
                                  const Bytes& pattern2, int pattern2Packets);

// The per-slot directory record: byte 0 = slot, bytes 1-30 = 0, byte 31 = the 8-bit sum.
std::array<uint8_t, kPacketBytes> DirectoryRecord(int slot);
// The same, scrambled with the file's key (bytes 1-16 of its key section), counter slot x 32.
std::array<uint8_t, kPacketBytes> ScrambledDirectoryRecord(int slot, const uint8_t key[16]);

// The slot a download goes to: the option value itself, or for 0xFF the lowest free slot of
// 0-59; nullopt when every slot is taken.
std::optional<int> ChooseSlot(int optionValue, uint64_t occupancy);

// The "Chip Configration Area:" line and the check-value line of a configuration-area reply
// (46 bytes); nullopt when reply byte 1 is not 0.
std::optional<std::array<std::string, 2>> ConfigurationLines(const uint8_t* reply);

}  // namespace qx::writer
