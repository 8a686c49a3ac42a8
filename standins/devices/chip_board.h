// The target board of the simulated emulator: the chip on it, described by the installation's
// device files, and the memories that persist with it.
//  - The chip is either fixed ("chip=NAME", a catalogue name) or follows the identity the host
//    asks for ("chip=auto": the first catalogue entry whose ChipType, ChipNo and MemType match).
//  - Each chip keeps two sets of memories: the chip's own (written by programming, read by
//    blank check and verify) and the emulator's copy (written by download, run by the core).
// Identify returns null when no description matches; nothing fails otherwise.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/device/cdevice.h"
#include "standins/devices/state_blob.h"

namespace qx::devsim {

inline constexpr std::size_t kOptionAreaBytes = 64;
inline constexpr std::size_t kPasswordAreaBytes = 16;

// What the emulator needs to know about a chip.
struct ChipInfo {
    std::string name;  // catalogue name
    CDevice device;
    uint8_t memClass = 0;        // MemType & 0xC3
    uint16_t blankWord = 0xFFFF;  // 0x0000 for classes 0x03, 0x83, 0xC3
    std::size_t optionBytes = 0;  // W: option-area length (bytes 36, 37 of OPTION_Val)
    uint8_t identityOption = 0;   // value of the option word at option start + 0x20
};

struct ChipMemories {
    std::string program;   // 2 bytes per word, low byte first
    std::string eeprom;    // 2 bytes per cell
    std::string options;   // option bytes at 0x8000 + i
    std::string password;  // password area of chips whose class is not 3
};

struct BoardSlot {
    ChipMemories chip;      // the chip itself
    ChipMemories emulator;  // the emulator's own memories (download)
};

class ChipBoard {
public:
    explicit ChipBoard(fs::path install) : install_(std::move(install)) {}

    // "auto" or a catalogue name; false when the name has no description.
    bool SetChip(const std::string& name);
    const std::string& chipSetting() const { return setting_; }

    // The chip for an identity block (byte 0 MemType, possibly + 0x10; 2 ChipType; 3 ChipNo).
    // A fixed chip is returned whatever the block says; the caller compares.
    const ChipInfo* Identify(uint8_t memType, uint8_t chipType, uint8_t chipNo);
    const ChipInfo* current() const { return current_; }
    BoardSlot& slot();  // memories of the current chip (created blank)

    // Erases the chip's own memories to the blank state (for class 3, the one set it has).
    void EraseChip();

    void Save(StateBlob& blob) const;
    void Load(const StateBlob& blob);

private:
    const ChipInfo* Describe(const std::string& name);
    ChipMemories Blank(const ChipInfo& info) const;
    // Makes `info` the current chip and fits its memories to its description.
    void Select(const ChipInfo* info);

    fs::path install_;
    std::string setting_ = "auto";
    std::map<std::string, std::unique_ptr<ChipInfo>> described_;  // by catalogue name
    std::vector<std::string> catalogue_;
    bool scanned_ = false;
    const ChipInfo* current_ = nullptr;
    std::map<std::string, BoardSlot> slots_;  // by catalogue name
};

}  // namespace qx::devsim
