/*
 * Reads one decoded device description into a TranslatorDevice. General keys come first, then ROM
 * and EEPROM through the shared device reader, then the option words, the writer option block with
 * its items, and the rolling-code set. Each count read from the file is clamped to a fixed maximum
 * before the loop that uses it. Missing keys take the defaults passed to GetInt and GetString.
 */
#include "common/catalogue/translator_device.h"

#include <algorithm>

#include "common/device/device_reader.h"
#include "common/device/device_values.h"
#include "common/settings/settings.h"
#include "common/text/text.h"

namespace qx {
namespace {

constexpr int kMaxWriterItems = 256;
constexpr int kMaxRollingItems = 256;

// Keeps only the low eight bits, so 0x1FF and -1 both become 0xFF.
uint8_t Byte(int v) { return static_cast<uint8_t>(v & 0xFF); }

void ReadOptions(const IniDocument& ini, bool chinese, TranslatorDevice& t) {
    t.optStart = ini.GetInt("Option", "OptStart", 0);
    t.optSize = ini.GetInt("Option", "Size", 0);
    t.optBitWidth = ini.GetInt("Option", "BitWidth", 0);
    ReadByteList(ini, "Option", "OPTION_Val", t.optHeader);
    // The clamp bounds the loop, and a negative OptWords reads no words.
    int count = std::clamp(ini.GetInt("Option", "OptWords", 0), 0, kMaxOptionWords);
    for (int w = 0; w < count; ++w) {
        stru_OptInfo word;
        // Read as int: hexadecimal only with "0x".
        int address = ini.GetInt("Option", Format("OptAddr%d", w), 0);
        // A word's index in the option image is its distance from OptStart. With OptStart 0x10,
        // address 0x13 lands at index 3, while 0x0F is dropped.
        int d = address - t.optStart;
        if (d < 0 || d >= kMaxOptionWords) continue;  // no place in the option image
        word.address = static_cast<uint16_t>(address & 0xFFFF);
        // Only the low byte of the initial value is kept, matching the byte-wide array that
        // InitialWordValues builds.
        word.initValue = static_cast<uint16_t>(ini.GetInt("Option", Format("OptInitVal%d", w), 0) & 0xFF);
        int items = std::clamp(ini.GetInt("Option", Format("OptItems%d", w), 0), 0, kMaxOptionItems);
        word.itemCount = Byte(items);
        for (int i = 0; i < items; ++i) word.items.push_back(ReadOptionItem(ini, w, i, chinese, true));
        t.words.push_back(std::move(word));
    }
    // optWords counts the words kept, not the OptWords key, so skipped addresses make it smaller.
    t.optWords = static_cast<int>(t.words.size());
}

WriterOptionItem ReadWriterItem(const IniDocument& ini, int index) {
    const std::string s = Format("WO_Item%d", index);
    WriterOptionItem it;
    it.nameEnu = ini.GetString(s, "Name_ENU");
    it.nameChs = ini.GetString(s, "Name_CHS");
    it.revAddr = ini.GetInt(s, "RevAddr", 0);
    it.revBit = ini.GetInt(s, "RevBit", 0);
    it.fileDownloadSpace = Byte(ini.GetInt(s, "FileDownloadSpace", 0));
    it.blank = Byte(ini.GetInt(s, "Blank", 0));
    it.prgram = Byte(ini.GetInt(s, "Prgram", 0));
    it.verify = Byte(ini.GetInt(s, "Verify", 0));
    it.pat = Byte(ini.GetInt(s, "PAT", 0));
    it.erase = Byte(ini.GetInt(s, "Erase", 0));
    it.addr = ini.GetInt(s, "addr", 0);
    it.bitStart = ini.GetInt(s, "BitStart", 0);
    it.bitEnd = ini.GetInt(s, "BitEnd", 0);
    // choices ends up with exactly itemCount entries because the loop follows the clamped count. A
    // missing choice key gives empty names and value 0.
    it.itemCount = std::clamp(ini.GetInt(s, "ItemCount", 0), 0, kMaxItemChoices);
    for (int c = 0; c < it.itemCount; ++c) {
        const std::string p = Format("Item%d_", c);
        it.choices.push_back({ini.GetString(s, p + "Name_ENU"), ini.GetString(s, p + "Name_CHS"),
                              ini.GetInt(s, p + "Val", 0)});
    }
    return it;
}

void ReadWriterBlock(const IniDocument& ini, TranslatorDevice& t) {
    t.writer = ReadWriterOptionBlock(ini);
    // The block's sectionCount is taken as the number of WO_Item sections, numbered from 0 and
    // capped at 256.
    int items = std::clamp(t.writer.sectionCount, 0, kMaxWriterItems);
    for (int i = 0; i < items; ++i) t.writerItems.push_back(ReadWriterItem(ini, i));
}

void ReadRolling(const IniDocument& ini, RollingSet& r) {
    const std::string_view s = "ROLLING_SET";
    r.sectionId = ini.GetInt(s, "Section_ID", 0);
    // The clamp to the 24-byte block keeps sectionSize within bytes.
    r.sectionSize = std::clamp(ini.GetInt(s, "Section_Size", 0), 0, static_cast<int>(kRollingBlockSize));
    r.sectionCount = ini.GetInt(s, "Section_Count", 0);
    ReadByteList(ini, s, "Section_Val", r.bytes, 2);
    r.itemCount = std::clamp(ini.GetInt(s, "ItemCount", 0), 0, kMaxRollingItems);
    for (int i = 0; i < r.itemCount; ++i)
        r.items.push_back({ini.GetString(s, Format("Item%d_Name", i)), ini.GetInt(s, Format("Item%d_Val", i), 0),
                           ini.GetInt(s, Format("ROLLING_MODE_%d", i), 0)});
}

}  // namespace

// Case is ignored, so "FIXED" and "fixed" both count.
bool WriterOptionItem::IsFixed() const { return EqualsNoCase(nameEnu, "Fixed"); }
bool WriterOptionItem::IsReverse() const { return EqualsNoCase(nameEnu, "Reverse"); }

uint16_t TranslatorDevice::BlankWord() const { return BlankWordOf(rom.bitWidth); }

std::array<uint8_t, kMaxOptionWords> TranslatorDevice::InitialWordValues() const {
    std::array<uint8_t, kMaxOptionWords> values{};
    // For words kept by ReadOptions, address - optStart lies within 0..kMaxOptionWords-1, so the
    // index stays in range. Slots with no word stay 0.
    for (const stru_OptInfo& w : words) values[static_cast<std::size_t>(w.address - optStart)] = static_cast<uint8_t>(w.initValue);
    return values;
}

TranslatorDevice ReadTranslatorDevice(const IniDocument& ini, std::string_view catalogueName, bool chinese,
                                      const IniDocument* chipSys) {
    TranslatorDevice t;
    t.catalogueName = ToUpperAscii(catalogueName);
    t.deviceName = ini.GetString("General", "Device");
    t.memType = ini.GetInt("General", "MemType", 2);
    t.haveVersionCheck1 = ini.GetInt("General", "HaveVersionCheck1", 0);
    t.versionCheck1 = ini.GetString("General", "VersionCheck1");
    t.haveVersionCheck2 = ini.GetInt("General", "HaveVersionCheck2", 0);
    t.versionCheck2 = ini.GetString("General", "VersionCheck2");
    t.passWDEn = ini.GetInt("General", "PassWDEn", 0);
    t.passWDSize = ini.GetInt("General", "PassWDSize", 0);
    // Without CHIP.SYS, passHidden keeps its default of 1.
    if (chipSys) t.passHidden = ReadChipPasswords(*chipSys, t.catalogueName).passHidden;

    ReadRomSection(ini, t.rom);
    // Whatever ReadRomSection put in space is dropped.
    t.rom.space.clear();
    t.romBitWide = ini.GetInt("ROM", "BitWide", 8);
    ReadEepromSection(ini, t.eeprom);

    ReadOptions(ini, chinese, t);
    ReadWriterBlock(ini, t);
    ReadRolling(ini, t.rolling);
    return t;
}

}  // namespace qx
