// The chip catalogue in both flavours and the burn-file manager's per-chip records.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/catalogue/catalogue.h"
#include "tests/common/device/install_fixture.h"

namespace qx {
namespace {

using test::InstallFixture;

// Only .dev files whose Flag is exactly "IDE" are listed: "ide", a missing Flag and readme.txt are
// not. The extension matches in any case (Secret.DEV), and the name is the file name without
// extension, not the Device key. A missing folder gives an empty list.
TEST(Catalogue, IdeListsExactFlagAndKeepsTheFileNameCase) {
    InstallFixture inst;
    inst.Device("Mixed.dev", "[General]\nFlag=IDE\nDevice=OTHERNAME\n");
    inst.Device("Secret.DEV", "[General]\nFlag=IDE\n", true);
    inst.Device("lower.dev", "[General]\nFlag=ide\n");
    inst.Device("NoFlag.dev", "[General]\nDevice=X\n");
    inst.Device("readme.txt", "[General]\nFlag=IDE\n");
    auto names = ScanCatalogue(DeviceFolder(inst.root()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Mixed", "Secret"}));
    EXPECT_TRUE(ScanCatalogue(inst.root() / "nowhere").empty());
}

TEST(Catalogue, TranslatorUpperCasesSkipsNoDevFoldersAndShortNames) {
    InstallFixture inst;
    inst.Device("Mixed.dev", "[General]\nFlag=whatever\n");
    inst.Device("NoDev.dev", "[General]\nFlag=IDE\n");
    inst.Device(".dev", "[General]\n");
    inst.Device("b.Dev", "[General]\n", true);
    std::filesystem::create_directories(inst.root() / "Device" / "Folder.dev");
    auto cat = ScanTranslatorCatalogue(DeviceFolder(inst.root()), false);
    std::vector<std::string> names;
    for (const auto& [name, rec] : cat) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "MIXED"}));
}

// Chip description whose values are chosen so each assertion below checks one rule for reading
// these keys.
const char* kTranslatorChip = R"([General]
Device=QX2E16
MemType=0x42
HaveVersionCheck1=1
VersionCheck1=V3.10
PassWDEn=1
PassWDSize=4
[ROM]
Size=4096
BitWidth=16
BitWide=16
ROM_Val0=1 2 3
[EEPROM]
Size=256
BitWidth=8
[Option]
OptWords=4
OptStart=0x8000
OptAddr0=0x8000
OptInitVal0=0x12
OptItems0=1
OptAddr1=0x8020
OptItems1=1
OptAddr2=32778
OptInitVal2=0x34
OptAddr3=8010
[Option0_Item0]
ItemType=1
Name_ENU=Clock,Clock source
ItemCount=3,2
Item0_Name_ENU=Fast,Quick
Item0_Val=1,2
Item1_Name_ENU=Slow
Item1_Val=0
[WriterOptionValue]
Section_ID=7
Section_Size=8
Section_Count=1
Section_Val0=9 8 7
[WO_Item0]
Name_ENU=Download space
Name_CHS=下载空间
FileDownloadSpace=1
addr=1
BitEnd=7
ItemCount=2
Item0_Name_ENU=Auto
Item0_Val=255
Item1_Name_ENU=Slot 1
Item1_Val=0x01
[ROLLING_SET]
Section_ID=3
Section_Size=24
Section_Val0=1 2
Section_Val1=3
ItemCount=1
Item0_Name=Program area
Item0_Val=4
ROLLING_MODE_0=2
)";

TEST(Catalogue, TranslatorRecordReadsItsKeys) {
    IniDocument chipSys = IniDocument::Parse("[QX2E16]\nPassHidden=0\n");
    // The catalogue name is upper-cased, and PassHidden comes from the chipSys section of that
    // name.
    TranslatorDevice t = ReadTranslatorDevice(IniDocument::Parse(kTranslatorChip), "qx2e16", false, &chipSys);
    EXPECT_EQ(t.catalogueName, "QX2E16");
    EXPECT_EQ(t.memType, 0x42);
    EXPECT_EQ(t.versionCheck1, "V3.10");
    EXPECT_EQ(t.passHidden, 0);
    EXPECT_EQ(t.rom.size, 4096);
    EXPECT_EQ(t.romBitWide, 16);
    EXPECT_EQ(t.BlankWord(), 0xFFFF);
    // ROM_Val0 "1 2 3" gives the header bytes, so index 2 holds 3.
    EXPECT_EQ(t.rom.header[2], 3);
    EXPECT_TRUE(t.HasEeprom());
    // 0x8020 lies 32 above OptStart, 32778 = 0x800A is kept, 8010 is decimal (below OptStart).
    ASSERT_EQ(t.optWords, 2);
    EXPECT_EQ(t.words[1].address, 0x800A);
    // Index 10 is 0x800A less OptStart 0x8000, where OptInitVal2 0x34 lands.
    EXPECT_EQ(t.InitialWordValues()[10], 0x34);
    const stru_ItemInfo& item = t.words[0].items[0];
    EXPECT_EQ(item.name, "Clock source");  // ItemType 1: second parts
    ASSERT_EQ(item.details.size(), 2u);
    EXPECT_EQ(item.details[0].text, "Quick");
    // Item0_Val "1,2" gives 2, the second part.
    EXPECT_EQ(item.details[0].value, 2);
    EXPECT_EQ(item.details[1].text, "Slow");  // no second part: the first
    // Section_Size 8 pads the three Section_Val0 bytes with zeros to eight.
    EXPECT_EQ(t.writer.bytes, (std::vector<uint8_t>{9, 8, 7, 0, 0, 0, 0, 0}));
    ASSERT_EQ(t.writerItems.size(), 1u);
    EXPECT_EQ(t.writerItems[0].fileDownloadSpace, 1);
    // Name(true) gives the Name_CHS text instead of Name_ENU.
    EXPECT_EQ(t.writerItems[0].Name(true), "下载空间");
    // Item1_Val "0x01" is read as hexadecimal.
    EXPECT_EQ(t.writerItems[0].choices[1].value, 1);
    // Section_Val0 "1 2" and Section_Val1 "3" are joined, so byte 2 is 3.
    EXPECT_EQ(t.rolling.bytes[2], 3);
    ASSERT_EQ(t.rolling.items.size(), 1u);
    EXPECT_EQ(t.rolling.items[0].mode, 2);
}

TEST(Catalogue, OptAddrWithoutPrefixIsDecimalForTheTranslator) {
    const char* text = "[Option]\nOptWords=2\nOptStart=0\nOptAddr0=10\nOptAddr1=0x5\n";
    TranslatorDevice t = ReadTranslatorDevice(IniDocument::Parse(text), "A", false);
    ASSERT_EQ(t.words.size(), 2u);
    // "10" has no prefix and reads as ten, not sixteen.
    EXPECT_EQ(t.words[0].address, 10);
    EXPECT_EQ(t.words[1].address, 5);
}

// Without LastSelChip.TXT the first name in catalogue order wins. The file's first line matches in
// any case, and its "\r" does not stop the match. An unknown name falls back to the first, and an
// empty catalogue gives "".
TEST(Catalogue, LastSelectedChipOrTheFirstInOrder) {
    InstallFixture inst;
    TranslatorCatalogue cat;
    cat["BETA"] = {};
    cat["ALPHA"] = {};
    EXPECT_EQ(SelectLastChip(inst.root(), cat), "ALPHA");
    InstallFixture::WriteFile(inst.root() / "LastSelChip.TXT", "beta\r\nALPHA\r\n");
    EXPECT_EQ(SelectLastChip(inst.root(), cat), "BETA");
    InstallFixture::WriteFile(inst.root() / "LastSelChip.TXT", "GAMMA\n");
    EXPECT_EQ(SelectLastChip(inst.root(), cat), "ALPHA");
    EXPECT_EQ(SelectLastChip(inst.root(), {}), "");
}

}  // namespace
}  // namespace qx
