// The configuration-words model shared by the option dialog and the configuration pane:
// preselection, hide rules, composing and the pane rows.
#include <gtest/gtest.h>

#include "common/ui/option_model.h"

namespace qx {
namespace {

stru_ItemDetailInfo Choice(const char* text, uint16_t value, const char* hide = "") {
    stru_ItemDetailInfo c;
    c.text = text;
    c.value = value;
    c.hide = hide;
    return c;
}

stru_ItemInfo Item(const char* name, uint8_t start, uint8_t end, std::vector<stru_ItemDetailInfo> choices) {
    stru_ItemInfo i;
    i.name = name;
    i.bitStart = start;
    i.bitEnd = end;
    i.details = std::move(choices);
    return i;
}

// Word 0: OSC (bits 0-1), WDT (bit 2, hidden choice "On" when OSC is "RC"), Fixed (bit 7 = 1).
// Word 1 at 0x8020: LVR (bits 0-7).
std::vector<stru_OptInfo> Words() {
    stru_OptInfo w0;
    w0.address = 0x8000;
    w0.items = {Item("OSC", 0, 1, {Choice("XT", 0), Choice("HS", 1), Choice("RC", 2)}),
                Item("WDT", 2, 2, {Choice("Off", 0), Choice("On", 1, "0_0_2")}),
                Item("Fixed", 7, 7, {Choice("one", 1)})};
    stru_OptInfo w1;
    w1.address = 0x8020;
    w1.items = {Item("LVR", 0, 7, {Choice("2.0V", 0x10), Choice("2.4V", 0x20), Choice("2.4V again", 0x20)})};
    return {w0, w1};
}

TEST(OptionModel, RowsPreselectAndDialogHeight) {
    auto words = Words();
    OptionDialogModel m(words, {0x05, 0x20});
    ASSERT_EQ(m.rows().size(), 3u);  // "Fixed" gets no row
    EXPECT_EQ(OptionDialogModel::DialogHeight(3), 220);
    EXPECT_EQ(m.SelectedValue(0), 1);                 // OSC = HS
    EXPECT_EQ(m.SelectedValue(1), 1);                 // WDT = On
    EXPECT_EQ(m.rows()[2].selected, 2);               // the later of two equal choices
    OptionDialogModel none(words, {0x03, 0x77});
    EXPECT_EQ(none.rows()[0].selected, 0);            // 3 matches no OSC choice: the first one
}

TEST(OptionModel, UntouchedOkRecomposesWords) {
    auto words = Words();
    OptionDialogModel m(words, {0x45, 0x20});
    // Bit 6 is covered by no item and becomes 0; "Fixed" forces bit 7.
    EXPECT_EQ(m.Compose(IdeComposeRules()), (std::vector<uint16_t>{0x85, 0x20}));
}

TEST(OptionModel, HideRuleRemovesChoiceAndReportsTheLostValue) {
    auto words = Words();
    OptionDialogModel m(words, {0x05, 0x20});
    auto lost = m.Select(0, 2);  // OSC -> RC: key 0_0_2 hides WDT "On"
    EXPECT_EQ(lost, (std::vector<std::string>{"WDT"}));
    EXPECT_EQ(m.rows()[1].entries, (std::vector<int>{0}));
    EXPECT_EQ(m.SelectedValue(1), 0);
    EXPECT_EQ(m.Compose(IdeComposeRules())[0], 0x82);
    lost = m.Select(0, 0);  // back to XT: "On" returns, "Off" stays selected
    EXPECT_TRUE(lost.empty());
    EXPECT_EQ(m.rows()[1].entries.size(), 2u);
    EXPECT_EQ(m.SelectedValue(1), 0);
}

TEST(OptionModel, PaneRowsAndStatusText) {
    CDevice device;
    device.option.words = Words();
    device.option.optWords = 2;
    device.SetWordValue(0, 0x03);
    device.SetWordValue(1, 0x20);
    auto rows = ConfigurationRows(device, OptionFlavour::Ide);
    ASSERT_EQ(rows.size(), 4u);  // OSC (no match, empty), WDT, LVR twice
    EXPECT_EQ(rows[0].name, "OSC");
    EXPECT_EQ(rows[0].value, "");
    EXPECT_EQ(rows[2].value, "2.4V");
    EXPECT_EQ(rows[3].value, "2.4V again");
    EXPECT_EQ(ConfigurationRows(device, OptionFlavour::Translator).size(), 3u);
    EXPECT_EQ(ConfigStatusText(device), "2.4V again");
    device.SetWordValue(1, 0x33);
    EXPECT_EQ(ConfigStatusText(device), "");
}

}  // namespace
}  // namespace qx
