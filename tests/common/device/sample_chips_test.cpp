// The sample installation's chips load and keep clear of the emulator's special addresses.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/catalogue/catalogue.h"
#include "common/device/cdevice.h"
#include "common/host/recording_host.h"
#include "common/settings/settings.h"

namespace qx {
namespace {

// Set by the build; each test skips in SetUp when Bin/CHIP.SYS is absent there.
const fs::path kSample = QX_SAMPLE_DIR;

// A range clears 0x8000-0x8FFF only when it ends below the band or starts above it; touching
// either edge fails.
bool OutsideSpecialBand(long first, long last) { return last < 0x8000 || first > 0x8FFF; }

class SampleChips : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kSample / "Bin" / "CHIP.SYS")) GTEST_SKIP() << "sample installation not built in " << kSample;
    }
};

TEST_F(SampleChips, EveryChipLoadsWithinTheAddressMap) {
    auto names = ScanCatalogue(DeviceFolder(kSample));
    std::sort(names.begin(), names.end());
    // The sorted scan must give exactly these six chips, NoDev included.
    EXPECT_EQ(names, (std::vector<std::string>{"NoDev", "Q6F514", "QX1A14", "QX2E16", "QX8K16", "QX8P18"}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        RecordingHost host;
        CDevice d;
        ASSERT_TRUE(d.Load(kSample, name, host));
        EXPECT_TRUE(host.boxes.empty());
        // ROM is checked as byte addresses from 0, two per word: 1024 words at 0 span 0..2047;
        // stack entries also take two bytes and EEPROM is doubled like ROM, while RAM and register
        // addresses are used as they are.
        EXPECT_TRUE(OutsideSpecialBand(0, 2L * (d.rom.start + d.rom.size) - 1));
        EXPECT_TRUE(OutsideSpecialBand(d.ram.start, d.ram.start + d.ram.size - 1));
        EXPECT_TRUE(OutsideSpecialBand(d.stack.start, d.stack.start + 2L * d.stack.size - 1));
        if (d.HasEeprom()) {
            EXPECT_TRUE(OutsideSpecialBand(2L * d.eeprom.start, 2L * (d.eeprom.start + d.eeprom.size) - 1));
        }
        ASSERT_FALSE(d.registerGroups.empty());
        EXPECT_EQ(d.registerGroups[0].registers.at(0).name, "PC");
        for (const RegisterGroup& g : d.registerGroups) {
            // Every group holds exactly as many registers as its count announces.
            EXPECT_EQ(static_cast<int>(g.registers.size()), g.count) << g.name;
            for (const _GUI_REGISTER& r : g.registers) EXPECT_TRUE(OutsideSpecialBand(r.address, r.address)) << r.name;
        }
        // The initial values select a listed choice of every item that has choices, and agree
        // with what composing those choices gives.
        ChoiceSelection selected;
        // CurrentChoice records which choice each item's initial value selects; composing that
        // selection must give back every initial word, so the description's values and choices
        // agree.
        std::vector<uint8_t> initial;
        for (std::size_t w = 0; w < d.option.words.size(); ++w) {
            selected.emplace_back();
            initial.push_back(d.WordValue(static_cast<int>(w)));
            for (std::size_t i = 0; i < d.option.words[w].items.size(); ++i) {
                int c = d.CurrentChoice(static_cast<int>(w), static_cast<int>(i));
                selected.back().push_back(c);
                if (!d.option.words[w].items[i].details.empty()) {
                    EXPECT_GE(c, 0) << "word " << w << " item " << i;
                }
            }
        }
        std::vector<uint16_t> composed = d.ComposeWords(selected);
        for (std::size_t w = 0; w < initial.size(); ++w) EXPECT_EQ(composed[w], initial[w]) << "word " << w;
    }
}

TEST_F(SampleChips, EachChipCoversItsFeatures) {
    RecordingHost host;
    CDevice d;
    ASSERT_TRUE(d.Load(kSample, "Q6F514", host));
    EXPECT_EQ(d.catalogueName.substr(1, 1) + d.catalogueName.substr(3, 2), "651");
    EXPECT_EQ(d.id.cType, 0);  // a PIC14-translation chip: 14-bit words, PIC14 RAM map
    EXPECT_EQ(d.ram.newCCompilerSupport, 1);
    EXPECT_EQ(d.ram.map.at(0x05), 0x0D);
    EXPECT_EQ(d.ram.map.at(0xA0), 0x80);
    EXPECT_EQ(d.pattern.size(), 64u);

    // The same CDevice is loaded again; the checks below see only QX8K16's values.
    ASSERT_TRUE(d.Load(kSample, "QX8K16", host));
    // The file does not begin with [General], so it is stored enciphered, yet Load read it.
    EXPECT_NE(ReadFileBytes(kSample / "Device" / "QX8K16.dev")->rfind("[General]", 0), 0u);  // enciphered
    EXPECT_EQ(d.rom.size, 16384);
    EXPECT_EQ(d.id.chipSeries, 19);
    EXPECT_EQ(d.password.passWDEn, 1);
    EXPECT_FALSE(d.HasEeprom());

    ASSERT_TRUE(d.Load(kSample, "QX2E16", host));
    EXPECT_EQ(d.option.words.back().address, 0x8020);
    EXPECT_EQ(d.id.cType, 0);
    ASSERT_TRUE(d.Load(kSample, "QX8P18", host));  // the PIC18-like core
    EXPECT_EQ(d.id.cType, 3);
    EXPECT_EQ(d.rom.bitWidth, 16);
    ASSERT_TRUE(d.Load(kSample, "QX1A14", host));
    EXPECT_EQ(d.option.words[3].address, 0x8003);
    EXPECT_TRUE(d.IsResetAddress(0));
    // In QX1A14, choice 2 of word 0 item 0 hides three choices.
    EXPECT_EQ(d.HiddenChoices(0, 0, 2).size(), 3u);

    auto catalogue = ScanTranslatorCatalogue(DeviceFolder(kSample), false);
    ASSERT_EQ(catalogue.size(), 5u);
    const TranslatorDevice& t = catalogue.at("QX2E16");
    EXPECT_EQ(t.optWords, 3 - 1);
    EXPECT_EQ(std::count_if(t.writerItems.begin(), t.writerItems.end(),
                            [](const WriterOptionItem& w) { return w.fileDownloadSpace == 1; }), 1);
    EXPECT_EQ(t.rolling.items.size(), 2u);

    auto settings = ReadSettings(kSample);
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(settings->ideDevices.size(), 2u);
    EXPECT_EQ(settings->pmDevices.size(), 1u);
}

}  // namespace
}  // namespace qx
