// The burn-file manager's record of one catalogue entry: every device-description key the
// Translator reads, including the writer options (WO_Item%d) and the rolling-code block
// (ROLLING_SET). Differences from the IDE's model: OptAddr%d/OptInitVal%d are read as int
// (hexadecimal only with "0x"), words 16 or more above OptStart are skipped, and the pair
// texts use the part chosen by the item's ItemType (an item with a non-zero ItemType but no
// second parts gets an empty name and no choices).
// Reading never fails; missing keys give their defaults; counts are capped as in
// common/device/device_reader.h (256 writer options, 256 rolling items).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/device/cdevice.h"
#include "common/ini/ini.h"

namespace qx {

// One WO_Item%d: a writer option of the writer option block.
struct WriterOptionItem {
    std::string nameEnu, nameChs;  // whole strings
    int revAddr = 0, revBit = 0;
    uint8_t fileDownloadSpace = 0, blank = 0, prgram = 0, verify = 0, pat = 0, erase = 0;
    int addr = 0;  // byte offset in the option block
    int bitStart = 0, bitEnd = 0;
    int itemCount = 0;
    struct Choice {
        std::string nameEnu, nameChs;
        int value = 0;
    };
    std::vector<Choice> choices;  // itemCount entries

    const std::string& Name(bool chinese) const { return chinese ? nameChs : nameEnu; }
    bool IsFixed() const;
    bool IsReverse() const;
};

// One rolling item of ROLLING_SET.
struct RollingItem {
    std::string name;
    int value = 0;
    int mode = 0;  // ROLLING_MODE_%d
};

inline constexpr std::size_t kRollingBlockSize = 24;

struct RollingSet {
    int sectionId = 0;
    int sectionSize = 0;  // at most 24
    int sectionCount = 0;
    std::array<uint8_t, kRollingBlockSize> bytes{};  // Section_Val0, Section_Val1
    int itemCount = 0;
    std::vector<RollingItem> items;
};

struct TranslatorDevice {
    std::string catalogueName;  // upper case
    std::string deviceName;     // [General] Device
    int memType = 2;
    int haveVersionCheck1 = 0;
    std::string versionCheck1;
    int haveVersionCheck2 = 0;
    std::string versionCheck2;
    int passWDEn = 0;
    int passWDSize = 0;
    int passHidden = 1;  // from CHIP.SYS

    RomSpace rom{0, 0, 0, {}, {}};  // Space is not read here
    int romBitWide = 8;             // [ROM] BitWide: 8 or 16, the display width
    EepromSpace eeprom;             // AddressWidth is not read here

    // Option words within 16 addresses of OptStart only; optWords counts them.
    int optWords = 0;
    int optStart = 0;
    int optSize = 0;
    int optBitWidth = 0;
    HeaderBlock optHeader{};
    std::vector<stru_OptInfo> words;

    WriterBlock writer;
    std::vector<WriterOptionItem> writerItems;
    RollingSet rolling;

    bool HasEeprom() const { return eeprom.size != 0; }
    uint16_t BlankWord() const;
    // The initial word values at index address - OptStart (16 entries).
    std::array<uint8_t, kMaxOptionWords> InitialWordValues() const;
};

// Reads one decoded description. `chinese` selects the *_CHS names; `chipSys` (may be null)
// supplies PassHidden from the chip's section of CHIP.SYS.
TranslatorDevice ReadTranslatorDevice(const IniDocument& ini, std::string_view catalogueName,
                                      bool chinese, const IniDocument* chipSys = nullptr);

}  // namespace qx
