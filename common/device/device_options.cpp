/*
 * Reads the Option section and each Option<w>_Item<i> section into an OptionConfig.
 * ReadOptionWords fixes the word count, then reads each word's address, initial value and items;
 * ReadOptionItem reads an item and, through ReadChoice, its choices. Texts come from Name_CHS or
 * Name_ENU according to the caller's language flag. Pair texts give their first part unless a
 * translator reading selects the second. Counts are clamped to the limits of device_reader.h
 * before any vector is filled.
 */
#include <algorithm>

#include "common/device/device_reader.h"
#include "common/device/device_values.h"
#include "common/device/option_rules.h"
#include "common/text/text.h"

namespace qx {
namespace {

uint8_t Byte(int v) { return static_cast<uint8_t>(v & 0xFF); }
uint16_t Word(long long v) { return static_cast<uint16_t>(v & 0xFFFF); }

int Decimal(std::string_view text) {
    auto v = ParseProfileNumber(text);
    // 0 when ParseProfileNumber yields no number.
    return v ? static_cast<int>(*v) : 0;
}

std::string NameKey(bool chinese) { return chinese ? "Name_CHS" : "Name_ENU"; }

stru_ItemDetailInfo ReadChoice(const IniDocument& ini, const std::string& section, int c,
                               bool chinese, int part) {
    stru_ItemDetailInfo d;
    const std::string prefix = Format("Item%d_", c);
    std::string text = ini.GetString(section, prefix + NameKey(chinese));
    d.valueText = ini.GetString(section, prefix + "Val");
    // A second part is used only where it exists.
    int textPart = (part == 1 && HasSecondPart(text)) ? 1 : 0;
    int valuePart = (part == 1 && HasSecondPart(d.valueText)) ? 1 : 0;
    // Text and value choose their part independently: with part 1, "3,5" gives 5 while a plain "3"
    // still gives 3.
    d.text = PairPart(text, textPart);
    d.value = Word(Decimal(PairPart(d.valueText, valuePart)));
    d.hide = ini.GetString(section, prefix + "Hide");
    d.resetType = Word(ini.GetInt(section, prefix + "ResetType", 0));
    d.resetVal = Word(ini.GetInt(section, prefix + "ResetVal", 0));
    d.resetOption = Word(ini.GetInt(section, prefix + "ResetOption", 0));
    d.resetItem = Word(ini.GetInt(section, prefix + "ResetItem", 0));
    return d;
}

}  // namespace

stru_ItemInfo ReadOptionItem(const IniDocument& ini, int word, int item, bool chinese, bool translatorParts) {
    const std::string section = Format("Option%d_Item%d", word, item);
    stru_ItemInfo it;
    it.itemType = Byte(ini.GetInt(section, "ItemType", 0));
    const int part = (translatorParts && it.itemType != 0) ? 1 : 0;
    // Unlike choices, the name and ItemCount take the selected part without falling back to the
    // first.
    it.name = PairPart(ini.GetString(section, NameKey(chinese)), part);
    it.revAddr = Byte(ini.GetInt(section, "RevAddr", 0));
    it.revBit = Byte(ini.GetInt(section, "RevBit", 0));
    it.bitStart = Byte(ini.GetInt(section, "BitStart", 0));
    it.bitEnd = Byte(ini.GetInt(section, "BitEnd", 0));
    it.resetBit = Byte(ini.GetInt(section, "ResetBit", 0));
    int choices = std::clamp(Decimal(PairPart(ini.GetString(section, "ItemCount"), part)), 0, kMaxItemChoices);
    it.details.reserve(static_cast<std::size_t>(choices));
    for (int c = 0; c < choices; ++c) it.details.push_back(ReadChoice(ini, section, c, chinese, translatorParts ? part : 0));
    return it;
}

void ReadOptionWords(const IniDocument& ini, bool chinese, OptionConfig& option) {
    option.optStart = ini.GetInt("Option", "OptStart", 0);
    option.size = ini.GetInt("Option", "Size", 0);
    option.bitWidth = ini.GetInt("Option", "BitWidth", 0);
    ReadByteList(ini, "Option", "OPTION_Val", option.header);
    int count = std::clamp(ini.GetInt("Option", "OptWords", 0), 0, kMaxOptionWords);
    option.optWords = Byte(count);
    option.words.clear();
    for (int w = 0; w < count; ++w) {
        stru_OptInfo word;
        // Addresses and initial values are hexadecimal with or without "0x".
        word.address = Word(ParseHexText(ini.GetString("Option", Format("OptAddr%d", w))));
        // Only the low 8 bits are kept: "0x1A5" gives 0xA5.
        word.initValue = ParseHexText(ini.GetString("Option", Format("OptInitVal%d", w))) & 0xFF;
        int items = std::clamp(ini.GetInt("Option", Format("OptItems%d", w), 0), 0, kMaxOptionItems);
        word.itemCount = Byte(items);
        for (int i = 0; i < items; ++i) word.items.push_back(ReadOptionItem(ini, w, i, chinese, false));
        // The clamp keeps w below 16, so the fixed arrays are indexed in range; current values
        // start as each word's initial value.
        option.addresses[static_cast<std::size_t>(w)] = word.address;
        option.values[static_cast<std::size_t>(w)] = static_cast<uint8_t>(word.initValue);
        option.words.push_back(std::move(word));
    }
    // Counted once all words are read, over the items of every word.
    option.visibleItems = static_cast<uint16_t>(CountVisibleItems(option.words));
}

}  // namespace qx
