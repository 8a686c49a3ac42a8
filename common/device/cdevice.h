// CDevice: the in-memory model of the selected chip, filled from its device description file
// (Device/<NAME>.dev): memory spaces, configuration words with their option items and current
// values, register groups, the PIC14-to-chip RAM map, password parameters, the burn-file
// header blocks, the writer option block, the pattern and the 80-byte chip header record.
//
// Load() returns false when the description cannot be used (its Flag is not "IDE": the model
// is then left exactly as it was) or when the register pass fails (the values read so far
// stay). The queries never fail: an item whose value matches no choice has no current choice.
// The configuration-word rules themselves live in option_rules.h, shared with the burn-file
// manager's per-chip records.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/host/host.h"
#include "common/platform/files.h"

namespace qx {

inline constexpr int kMaxOptionWords = 16;           // configuration words a chip can have
inline constexpr std::size_t kHeaderBlockSize = 64;  // ROM/EEPROM/OPTION header blocks
inline constexpr std::size_t kChipHeaderSize = 80;   // the chip header record of burn files
inline constexpr std::size_t kWriterBlockMax = 64;   // writer option block
inline constexpr std::size_t kInitValueMax = 16;     // [InitValue] Section_Val
inline constexpr std::size_t kGroupNameMax = 31;     // register group names
inline constexpr std::size_t kRegisterNameMax = 15;  // register names

using HeaderBlock = std::array<uint8_t, kHeaderBlockSize>;
// The blank program word 2^bitWidth - 1, taken as 16 bits.
uint16_t BlankWordOf(int bitWidth);
using ChipHeaderRecord = std::array<uint8_t, kChipHeaderSize>;

// One choice of an option item.
struct stru_ItemDetailInfo {
    std::string text;       // choice text (first part of Item%d_Name_ENU/_CHS)
    uint16_t value = 0;     // Item%d_Val (first part)
    std::string valueText;  // Item%d_Val as stored, both parts (the burn-file writer reads the
                            // second part of the first choice of ItemType 1 items)
    std::string hide;       // Item%d_Hide: comma-separated "%d_%d_%d" keys
    uint16_t resetType = 0;
    uint16_t resetVal = 0;
    uint16_t resetOption = 0;
    uint16_t resetItem = 0;
};

// One option item (a bit field of a configuration word).
struct stru_ItemInfo {
    std::string name;  // first part of Name_ENU/_CHS
    uint8_t bitStart = 0;
    uint8_t bitEnd = 0;
    uint8_t revAddr = 0;  // "Reverse" items: chip-header position (48 + word) of the source word
    uint8_t revBit = 0;
    uint8_t itemType = 0;
    uint8_t resetBit = 0;
    std::vector<stru_ItemDetailInfo> details;  // choices in order

    bool IsFixed() const;    // name "Fixed", any case
    bool IsReverse() const;  // name "Reverse", any case
    bool IsVisible() const { return !IsFixed() && !IsReverse(); }
};

// One configuration word.
struct stru_OptInfo {
    uint16_t address = 0;
    uint16_t initValue = 0;  // low 8 bits of OptInitVal%d
    uint8_t itemCount = 0;   // OptItems%d
    std::vector<stru_ItemInfo> items;
};

// One register line of a register-group block. Fields 2 and 6 are carried unchanged.
struct _GUI_REGISTER {
    std::string name;  // at most 15 characters
    uint8_t field2 = 0;
    uint8_t digits = 0;  // hexadecimal digits the register view shows
    uint8_t bits = 0;    // bits shown
    uint32_t address = 0;
    uint8_t field6 = 0;
    uint32_t value = 0;  // shown until the device is read
};

struct RegisterGroup {
    std::string name;  // at most 31 characters
    int count = 17;    // Count%d: room for this many registers
    std::vector<_GUI_REGISTER> registers;  // the lines read, at most `count`
};

// PIC14 data address -> chip data address.
using RamMap = std::map<uint16_t, uint16_t>;

// [WriterOptionValue]: the writer's option block of burn files.
struct WriterBlock {
    int sectionId = 0;
    int sectionSize = 0;  // at most 64
    int sectionCount = 0;
    std::vector<uint8_t> bytes;  // sectionSize bytes
};

struct RomSpace {
    int start = 0;
    int size = 1024;  // words
    int bitWidth = 0;
    std::string space;  // allowed ranges "0000-07FF ..."
    HeaderBlock header{};
};

struct RamSpace {
    int start = 0x8000;
    int size = 80;
    uint8_t bankL = 0;
    uint8_t bankR = 0;
    uint8_t newCCompilerSupport = 0;
    RamMap map;
};

struct StackSpace {
    int start = 0x9030;
    int size = 8;
};

struct EepromSpace {
    int start = 0;
    int size = 0;  // 0: no EEPROM
    int bitWidth = 0;
    int addressWidth = 16;
    HeaderBlock header{};
};

struct ChipIdentity {
    uint8_t chipNo = 2;
    uint8_t memType = 2;
    uint8_t chipType = 2;
    uint8_t chipSeries = 0;  // low byte of ChipID
    uint8_t cType = 0;       // C_Type
    uint8_t version = 0;     // 1: memory addresses sent to the emulator are halved
    uint8_t resetType = 0;
    uint8_t programSet = 0;  // Program_set
    uint16_t chipId = 0;
    uint16_t memId = 0;
    uint8_t haveVersionCheck2 = 0;
    std::string versionCheck2;
};

struct PasswordInfo {
    uint8_t passWDEn = 0;
    uint8_t passWDSize = 0;
    uint8_t passHidden = 1;  // from CHIP.SYS; 1: the password area is shown
    std::string passOld;     // Pass_OLD
    std::string passNew;     // Pass_NEW
};

struct OptionConfig {
    uint8_t optWords = 0;  // at most 16
    int optStart = 0;
    std::array<uint8_t, kMaxOptionWords> values{};      // current word values
    std::array<uint16_t, kMaxOptionWords> addresses{};  // word addresses
    std::vector<stru_OptInfo> words;                    // optWords entries
    uint16_t visibleItems = 0;  // items named neither "Fixed" nor "Reverse"
    int size = 0;               // configuration words stored in a burn file
    int bitWidth = 0;
    HeaderBlock header{};
};

// A selected choice per item, [word][item] -> choice index (-1: none).
using ChoiceSelection = std::vector<std::vector<int>>;

// One choice that a hide rule removes: word, item within the word (all items counted), choice.
struct ChoiceRef {
    int word = 0;
    int item = 0;
    int choice = 0;
    bool operator==(const ChoiceRef&) const = default;
};

class CDevice {
public:
    CDevice();

    // Loads Device/<name>.dev of the installation folder `install` (falling back to NoDev.dev
    // with a message through `host`). On success the catalogue name is `name`.
    bool Load(const fs::path& install, std::string_view name, Host& host, std::string_view key = {});
    // Releases register groups, pattern, writer block and all option words; counts become 0.
    void Clear();
    // Restores the state of a model before any description is loaded.
    void Reset();

    // Configuration queries (see option_rules.h for the rules).
    int ItemValue(int word, int item) const;      // -1 for an unknown word/item
    int CurrentChoice(int word, int item) const;  // -1: no current choice
    // Composes the words from selected choices; the result (one value per word, low 8 bits
    // significant) replaces the current values and is returned.
    std::vector<uint16_t> ComposeWords(const ChoiceSelection& selected);
    std::vector<ChoiceRef> HiddenChoices(int word, int item, int choice) const;
    bool IsResetAddress(uint32_t address) const;
    void SetWordValue(int word, uint8_t value);  // ignored for an index out of range
    uint8_t WordValue(int word) const;           // 0 for an index out of range

    // Rebuilds the chip header record from the fields (done by Load).
    void BuildChipHeader();
    // The blank program word: 2^bitWidth - 1 (16 bits).
    uint16_t BlankWord() const;
    bool HasEeprom() const { return eeprom.size != 0; }
    bool HasPattern() const { return !pattern.empty(); }

    // Names.
    std::string deviceName = "NoDev";     // [General] Device: used in build commands and burn files
    std::string catalogueName = "NoDev";  // the file name without .dev

    RomSpace rom;
    RamSpace ram;
    StackSpace stack;
    EepromSpace eeprom;
    ChipIdentity id;
    PasswordInfo password;
    OptionConfig option;
    WriterBlock writer;
    std::vector<RegisterGroup> registerGroups;  // group count = registerGroups.size()
    int patSize = 0;
    std::vector<uint8_t> pattern;  // patSize bytes when loaded, empty otherwise
    std::array<uint8_t, kInitValueMax> initValue{};  // [InitValue] Section_Val
    std::size_t initValueCount = 0;                  // bytes the list gave (only those are placed)
    ChipHeaderRecord chipHeader{};
};

// The loading steps of one description into `device` (CDevice::Load calls it).
bool LoadDeviceDescription(CDevice& device, const fs::path& install, std::string_view name,
                           Host& host, std::string_view key = {});

}  // namespace qx
