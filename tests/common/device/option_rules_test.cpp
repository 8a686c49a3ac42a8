// Configuration-word rules: item fields, composing words, hide rules, reset addresses, and the
// model's defaults.
#include <gtest/gtest.h>

#include "common/device/cdevice.h"
#include "common/device/option_rules.h"

namespace qx {
namespace {

// Builds a choice whose text is "v" plus its value; hide is the comma-separated rule list that
// HiddenChoices matches.
stru_ItemDetailInfo Choice(uint16_t value, std::string hide = "") {
    stru_ItemDetailInfo c;
    c.text = "v" + std::to_string(value);
    c.value = value;
    c.hide = std::move(hide);
    return c;
}

// Bits start..end are inclusive, counted from bit 0 of the word.
stru_ItemInfo Item(std::string name, uint8_t start, uint8_t end, std::vector<stru_ItemDetailInfo> choices) {
    stru_ItemInfo it;
    it.name = std::move(name);
    it.bitStart = start;
    it.bitEnd = end;
    it.details = std::move(choices);
    return it;
}

// revAddr names a header byte, 48 for option word 0 and 49 for word 1; the item's bit becomes the
// inverse of bit revBit of that word.
stru_ItemInfo Reverse(uint8_t bit, uint8_t revAddr, uint8_t revBit) {
    stru_ItemInfo it = Item("REVERSE", bit, bit, {});
    it.revAddr = revAddr;
    it.revBit = revBit;
    return it;
}

// itemCount follows the item list so the two agree.
stru_OptInfo Word(uint16_t address, std::vector<stru_ItemInfo> items) {
    stru_OptInfo w;
    w.address = address;
    w.items = std::move(items);
    w.itemCount = static_cast<uint8_t>(w.items.size());
    return w;
}

// With optStart 0x8000, addresses 0x8000, 0x8001 map to header bytes 48, 49.
CDevice WithWords(std::vector<stru_OptInfo> words) {
    CDevice d;
    d.option.optStart = 0x8000;
    d.option.words = std::move(words);
    d.option.optWords = static_cast<uint8_t>(d.option.words.size());
    return d;
}

TEST(DeviceModel, DefaultsBeforeAnyLoad) {
    CDevice d;
    EXPECT_EQ(d.catalogueName, "NoDev");
    EXPECT_EQ(d.deviceName, "NoDev");
    EXPECT_EQ(d.rom.size, 1024);
    EXPECT_EQ(d.ram.start, 0x8000);
    EXPECT_EQ(d.ram.size, 80);
    EXPECT_EQ(d.stack.start, 0x9030);
    EXPECT_EQ(d.stack.size, 8);
    EXPECT_FALSE(d.HasEeprom());
    EXPECT_TRUE(d.registerGroups.empty());
    EXPECT_FALSE(d.HasPattern());
    // The unloaded name is upper-cased and space-padded to seven header bytes.
    EXPECT_EQ(std::string(d.chipHeader.begin(), d.chipHeader.begin() + 7), "NODEV  ");
}

// 0b10110100 has bits 2-4 = 101, so ItemValue is 5; CurrentChoice returns the first choice holding
// that value (index 1, not 2), and -1 when none does; ItemValue gives -1 for a word index out of
// range.
TEST(DeviceModel, ItemValueAndCurrentChoice) {
    CDevice d = WithWords({Word(0x8000, {Item("Osc", 2, 4, {Choice(1), Choice(5), Choice(5)})})});
    d.SetWordValue(0, 0b10110100);  // bits 2-4 = 0b101
    EXPECT_EQ(d.ItemValue(0, 0), 5);
    EXPECT_EQ(d.CurrentChoice(0, 0), 1);  // the first choice with that value
    d.SetWordValue(0, 0b00001000);
    EXPECT_EQ(d.CurrentChoice(0, 0), -1);
    EXPECT_EQ(d.ItemValue(3, 0), -1);
    // Bits 6 to 9 are clipped to the 8-bit word, leaving bits 6-7: 0xC0.
    EXPECT_EQ(ItemMask(Item("x", 6, 9, {})), 0xC0);  // taken as 8 bits
}

// The selection holds a choice index per item, -1 for none; ComposeWords builds each word from
// scratch, so the earlier 0xFF survives in no uncovered bit, and the results are stored back as
// word values.
TEST(DeviceModel, ComposeClearsUncoveredBitsAndAppliesFixedAndReverse) {
    CDevice d = WithWords({
        Word(0x8000, {Item("Low", 0, 3, {Choice(2), Choice(9)}), Reverse(7, 49, 0)}),
        Word(0x8001, {Item("fixed", 1, 2, {Choice(3)}), Item("Mode", 0, 0, {Choice(0), Choice(1)}),
                      Reverse(5, 48, 0)}),
    });
    d.SetWordValue(0, 0xFF);
    // Nothing is selected for "fixed", yet its only choice (3) is still applied; words are
    // composed in order, so word 0's reverse bit sees word 1 still 0.
    auto words = d.ComposeWords({{1, -1}, {-1, 1, -1}});
    // Word 0: value 9 in bits 0-3; bits 4-6 clear; the Reverse item reads word 1, still 0.
    EXPECT_EQ(words[0], 0x89);
    // Word 1: fixed 0b11 in bits 1-2, Mode 1 in bit 0; bit 0 of word 0 is 1, so bit 5 stays 0.
    EXPECT_EQ(words[1], 0x07);
    EXPECT_EQ(d.WordValue(0), 0x89);
    EXPECT_EQ(d.WordValue(1), 0x07);
}

// The same item composes two ways: IDE rules give one value per word with the reverse bit at
// BitEnd (bit 3, 0x08); translator rules give 16 slots indexed by address - 0x8000 (slot 2) and
// use BitStart (bit 1, 0x02).
TEST(DeviceModel, TranslatorComposeIndexesByAddressAndSetsBitStart) {
    std::vector<stru_OptInfo> words = {Word(0x8002, {Item("Reverse", 1, 3, {})})};
    words[0].items[0].revAddr = 48;
    auto ide = ComposeOptionWords(words, {}, IdeComposeRules());
    auto tr = ComposeOptionWords(words, {}, TranslatorComposeRules(0x8000));
    ASSERT_EQ(ide.size(), 1u);
    EXPECT_EQ(ide[0], 0x08);  // bit BitEnd
    ASSERT_EQ(tr.size(), 16u);
    EXPECT_EQ(tr[2], 0x02);  // bit BitStart at index address - OptStart
}

// A hide rule is split on commas and hides its choice when a whole element equals the key
// word_item_choice of the choice just made; "11_2_3" and " 1_2_3" do not match "1_2_3".
TEST(DeviceModel, HideRulesMatchWholeElementsOnly) {
    CDevice d = WithWords({
        Word(0x8000, {Item("A", 0, 1, {Choice(0), Choice(1)})}),
        Word(0x8001, {Item("B", 0, 0, {Choice(0)}), Item("Fixed", 1, 1, {Choice(1, "1_2_3")}),
                      Item("C", 2, 3, {Choice(0, "0_0_1,1_2_3"), Choice(1, "11_2_3"), Choice(2, " 1_2_3"),
                                       Choice(3, "1_2_3,")})}),
    });
    auto hidden = d.HiddenChoices(1, 2, 3);
    // The changed item itself is not touched; a hidden "Fixed" item is not visible at all.
    EXPECT_TRUE(hidden.empty());
    // Key 1_0_0 appears in no rule.
    hidden = d.HiddenChoices(1, 0, 0);
    EXPECT_TRUE(hidden.empty());
    // Key 0_0_1 is listed only by C's first choice, reported as word 1, item 2, choice 0.
    hidden = d.HiddenChoices(0, 0, 1);
    EXPECT_EQ(hidden, (std::vector<ChoiceRef>{{1, 2, 0}}));
    EXPECT_TRUE(HideRuleMatches("0_0_1,1_2_3", "1_2_3"));
    EXPECT_FALSE(HideRuleMatches("11_2_3", "1_2_3"));
    EXPECT_FALSE(HideRuleMatches("1_2_33", "1_2_3"));
    EXPECT_EQ(HideKey(1, 2, 3), "1_2_3");
}

// A key from word 1 hides a choice in word 0: "1_2_3,0_5_5" lists it, "21_2_3" does not.
TEST(DeviceModel, HideKeyOfAnotherWordHidesAmongOthers) {
    CDevice d = WithWords({
        Word(0x8000, {Item("A", 0, 0, {Choice(0, "1_2_3,0_5_5"), Choice(1, "21_2_3")})}),
        Word(0x8001, {Item("B", 0, 0, {}), Item("C", 1, 1, {}), Item("D", 2, 3, {Choice(0), Choice(1), Choice(2), Choice(3)})}),
    });
    EXPECT_EQ(d.HiddenChoices(1, 2, 3), (std::vector<ChoiceRef>{{0, 0, 0}}));
}

// Only items with resetBit give reset addresses; Vector has none, so its resetVal counts only when
// Boot's chosen choice, with resetType 1, points through resetOption/resetItem to Vector and takes
// the resetVal of Vector's current choice.
TEST(DeviceModel, ResetAddressesByTypeZeroAndOne) {
    stru_ItemInfo vector = Item("Vector", 0, 1, {Choice(0), Choice(1)});
    vector.details[0].resetVal = 0x0000;
    vector.details[1].resetVal = 0x0100;
    stru_ItemInfo linked = Item("Boot", 2, 2, {Choice(0), Choice(1)});
    linked.resetBit = 1;
    linked.details[1].resetType = 1;
    linked.details[1].resetOption = 0;
    linked.details[1].resetItem = 0;
    stru_ItemInfo odd = Item("Odd", 3, 3, {Choice(0)});
    odd.resetBit = 1;
    odd.details[0].resetType = 2;
    odd.details[0].resetVal = 0x0300;
    CDevice d = WithWords({Word(0x8000, {vector, linked, odd})});

    d.SetWordValue(0, 0b101);  // Vector = 1, Boot = 1 -> consults Vector's choice: 0x100
    EXPECT_TRUE(d.IsResetAddress(0x100));
    EXPECT_FALSE(d.IsResetAddress(0x300));  // ResetType 2 never matches
    d.SetWordValue(0, 0b001);  // Boot = 0: ResetType 0 with ResetVal 0
    EXPECT_TRUE(d.IsResetAddress(0));
    // With Boot at 0, Vector's 0x100 no longer counts.
    EXPECT_FALSE(d.IsResetAddress(0x100));
    d.option.words[0].items[1].details[1].resetOption = 9;  // a reference that goes nowhere
    d.SetWordValue(0, 0b101);
    EXPECT_FALSE(d.IsResetAddress(0x100));
}

TEST(DeviceModel, ResetAddressesOfEverySettingWithTheValue) {
    // Two settings share the value 1: the second one's reset address counts as well.
    stru_ItemInfo boot = Item("Boot", 0, 0, {Choice(0), Choice(1), Choice(1)});
    boot.resetBit = 1;
    boot.details[1].resetVal = 0x0200;
    boot.details[2].resetVal = 0x0400;
    CDevice d = WithWords({Word(0x8000, {boot})});
    // Value 1 is held by choices 1 and 2, so both reset values count; choice 0, whose value is not
    // set, adds no address 0.
    d.SetWordValue(0, 1);
    EXPECT_TRUE(d.IsResetAddress(0x200));
    EXPECT_TRUE(d.IsResetAddress(0x400));
    EXPECT_FALSE(d.IsResetAddress(0));
}

// Header bytes 48-79 cover OptStart to OptStart+31: 0x8003 lands at 51, 0x8020 would be byte 80
// and is left out; with a 16-bit ROM every blank byte is 0xFF.
TEST(DeviceModel, WordsFarAboveOptStartStayOutOfTheHeaderRecord) {
    CDevice d = WithWords({Word(0x8003, {}), Word(0x8020, {})});
    d.option.words[0].initValue = 0x5A;
    d.option.words[1].initValue = 0xA5;
    d.rom.bitWidth = 16;
    d.BuildChipHeader();
    EXPECT_EQ(d.chipHeader[48 + 3], 0x5A);
    for (std::size_t i = 48; i < 80; ++i) {
        if (i != 51) {
            EXPECT_EQ(d.chipHeader[i], 0xFF) << i;  // blank words; no InitValue bytes
        }
    }
    // The far word is still composed.
    d.option.words[1].items.push_back(Item("X", 0, 0, {Choice(1)}));
    EXPECT_EQ(d.ComposeWords({{}, {0}})[1], 1);
}

}  // namespace
}  // namespace qx
