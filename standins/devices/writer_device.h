// The simulated standalone writer: burn files in numbered storage slots, a directory of 32-byte
// records, the font library, and the chip configuration area of the last programmed chip.
//
// Commands (byte 0 and 1 of the payload; numbers little-endian):
//   D0 05                         firmware version: D0 05, NUL-terminated text
//   D0 10                         status: D0 10, kind (bytes 2-5, 0x10000), status byte 46
//                                 (bit 4: a firmware update is advised), font address 52-55
//   D0 11                         storage: D0 11, byte 5 the slot count, bytes 6-13 occupancy
//   81 10                         chip configuration area: 81 00, 16 words, program and file
//                                 check values
//   80 01 addr 20 00 data[32]     write 32 bytes of storage; reply 80 00 (80 01: refused)
//   80 01 addr 00 00 01           erase the 0x20000-byte block at addr; reply 80 00
//   80 00 addr 20 00 rec[32]      write one directory record (no reply)
//   81 01 addr len                read storage: 81 00, len bytes (len <= 32)
//   D0 02                         end of a storage transaction (no reply)
// Storage: slot s at s x 0x20000 (slots 0 .. slots-1), the font library above the slots.
// Directory: record s at s x 32, the current-slot record at 0x7C0. A slot counts as occupied
// when its record, unscrambled with the key of the file stored in the slot (key section bytes
// 1-16, counter s x 32), names the slot and carries its 8-bit sum; erasing the slot's block
// clears the record. Storage, directory and font persist in the state file.
//
// Settings (besides the generic ones): firmware=TEXT, slots=N (1-64), update_advised=0|1,
// refuse_write=K (storage write number K, from 0 after the last D0 02, is refused and not
// taken; -1 off), config=HEX (the 16 configuration words' 32 bytes, then 4 check bytes; without
// it the area is that of the current slot's file: its first 16 option words and its program and
// file check values).
#pragma once

#include <map>

#include "standins/devices/sim_device.h"

namespace qx::devsim {

class WriterDevice : public SimDevice {
public:
    static constexpr uint32_t kSlotSize = 0x20000;
    static constexpr uint32_t kDirectorySize = 0x800;
    static constexpr uint32_t kCurrentRecord = 0x7C0;
    static constexpr uint32_t kFontAddress = 64 * kSlotSize;
    static constexpr uint32_t kFontSize = 4 * kSlotSize;
    static constexpr uint32_t kKind = 0x10000;

    WriterDevice(SimIdentity identity, SimEnvironment env);

    const char* Kind() const override { return "writer"; }
    std::optional<std::string> HandleReport(std::string_view payload) override;
    Status Set(std::string_view key, std::string_view value) override;
    std::string SaveState() const override;
    void LoadState(std::string_view bytes) override;

    // For tests: the bytes of storage and whether a slot holds a file.
    std::string ReadStorage(uint32_t address, std::size_t n) const;
    bool Occupied(int slot) const;
    uint64_t Occupancy() const;
    const std::string& FirmwareVersion() const { return firmware_; }

private:
    using Reply = std::optional<std::string>;
    Reply Status10() const;
    Reply Storage11() const;
    Reply ConfigArea() const;
    std::optional<std::string> CurrentFileConfig() const;
    Reply WriteStorage(std::string_view req);
    Reply ReadStorageCmd(std::string_view req) const;
    void WriteDirectory(std::string_view req);
    std::string* Block(uint32_t address, bool create);
    const std::string* Block(uint32_t address) const;

    std::map<uint32_t, std::string> blocks_;  // block index -> 0x20000 bytes
    std::string directory_;
    int writesSinceEnd_ = 0;

    std::string firmware_ = "V2.1.0";
    int slots_ = 60;
    bool updateAdvised_ = false;
    int refuseWrite_ = -1;
    std::string config_;  // 36 bytes
    bool configSet_ = false;
};

}  // namespace qx::devsim
