// Loading device descriptions into CDevice: keys, byte lists, RAM map, register groups,
// fallbacks and hostile files.
#include <gtest/gtest.h>

#include "common/device/cdevice.h"
#include "common/host/recording_host.h"
#include "common/text/text.h"
#include "tests/common/device/install_fixture.h"

namespace qx {
namespace {

using test::InstallFixture;

// A description that sets every key of the IDE's reading.
const char* kFullChip = R"([General]
Flag=IDE
Device=REALNAME
ChipType=0x31
ChipNo=7
MemType=0x41
C_Type=3
PATSIZE=4
HaveVersionCheck2=1
VersionCheck2=V2.05
Version=1
ResetType=2
PassWDEn=1
PassWDSize=4
Program_set=0x87
ChipID=0x1213
MemID=0x3456
[ROM]
Start=0
Size=2048
BitWidth=14
Space=0000-07FF
ROM_Val0=0x01 0X02,3 ff
[RAM]
Start=0x40
Size=0x1C0
RAMBankL=1
RAMBankR=0
NewCCompilerSupport=1
RAMMatch_Count=2
PIC_Va10=0x20 0x21 0x22
QX_Va10=0x40 0x41 0x42
PIC_Va11=0x21
QX_Va11=0x99
[STACK]
Start=0x9030
Size=8
[EEPROM]
Start=0x2000
Size=128
BitWidth=8
AddressWidth=8
EEPROM_Val0=0 1 2
[RegisterGroups]
Count=2
Name0=Core
Count0=3
Name1=Timers
Count1=2
[Option]
OptWords=2
OptStart=0x8000
Size=16
BitWidth=16
OPTION_Val0=0xAA
OptAddr0=8000
OptInitVal0=0x3C
OptItems0=1
OptAddr1=0x8002
OptInitVal1=15
OptItems1=0
[Option0_Item0]
Name_ENU=Oscillator,OSC
Name_CHS=振荡器
BitStart=0
BitEnd=1
ItemCount=2
Item0_Name_ENU=Internal
Item0_Val=0
Item1_Name_ENU=External
Item1_Val=3,1
Item1_Hide=1_0_0
[InitValue]
Section_Val=0x11 0x22
[WriterOptionValue]
Section_ID=5
Section_Size=4
Section_Count=0
Section_Val0=1 2 3 4 5 6
$REGISTER_GROUP0
; name f2 digits bits addr f6 value
PC 0 4 11 0x00 0 0
STATUS 1 2 8 3 0 24
#REGISTER_GROUP0
$REGISTER_GROUP1
TMR0 0 2 8 0x10 0 0
#REGISTER_GROUP1
)";

// Loads kFullChip under the catalogue name Q6Long9Name while its Device key says REALNAME, so the
// two names can be told apart; an empty host.boxes means the load raised no message.
TEST(DeviceLoad, ReadsEveryKeyAndBuildsTheChipHeader) {
    InstallFixture inst;
    inst.Device("Q6Long9Name.dev", kFullChip);
    inst.Pattern("Q6Long9Name.NPAT", "\x01\x02\x03\x04\x05");
    // CHIP.SYS is looked up by a section named after the upper-cased catalogue name; its
    // PassHidden=0 replaces the 1 seen when no CHIP.SYS exists (see
    // PasswordDefaultsWithoutChipSys).
    inst.ChipSys("[CHIPCFG]\n[Q6LONG9NAME]\nPassHidden=0\nPass_OLD=1234\nPass_NEW=5678\n");
    RecordingHost host;
    CDevice d;
    ASSERT_TRUE(d.Load(inst.root(), "Q6Long9Name", host));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(d.catalogueName, "Q6Long9Name");
    EXPECT_EQ(d.deviceName, "REALNAME");
    EXPECT_EQ(d.id.chipType, 0x31);
    EXPECT_EQ(d.id.memType, 0x41);
    // chipSeries is the low byte of ChipID=0x1213, the same 0x13 that lands at header byte 8.
    EXPECT_EQ(d.id.chipSeries, 0x13);
    EXPECT_EQ(d.id.cType, 3);
    EXPECT_EQ(d.id.versionCheck2, "V2.05");
    EXPECT_EQ(d.password.passOld, "1234");
    EXPECT_EQ(d.password.passNew, "5678");
    EXPECT_EQ(d.password.passHidden, 0);
    EXPECT_EQ(d.rom.space, "0000-07FF");
    // ROM_Val0 mixes separators and spellings: 0x01, 0X02, a bare 3 after a comma and ff are all
    // read as hex, giving 1, 2, 3, 0xFF; the fifth byte is never given and stays 0.
    EXPECT_EQ((std::vector<uint8_t>(d.rom.header.begin(), d.rom.header.begin() + 5)),
              (std::vector<uint8_t>{1, 2, 3, 0xFF, 0}));
    EXPECT_EQ(d.ram.newCCompilerSupport, 1);
    // A later pair with the same PIC14 address replaces the earlier one.
    EXPECT_EQ(d.ram.map, (RamMap{{0x20, 0x40}, {0x21, 0x99}, {0x22, 0x42}}));
    EXPECT_EQ(d.eeprom.addressWidth, 8);
    // Count=2 makes two groups; each $REGISTER_GROUPn ... #REGISTER_GROUPn block fills one, a
    // register per line, and the ';' line is not counted as a register.
    ASSERT_EQ(d.registerGroups.size(), 2u);
    ASSERT_EQ(d.registerGroups[0].registers.size(), 2u);
    EXPECT_EQ(d.registerGroups[0].registers[1].name, "STATUS");
    // STATUS's value 24 is read as decimal, while TMR0's address keeps its 0x prefix.
    EXPECT_EQ(d.registerGroups[0].registers[1].address, 3u);
    EXPECT_EQ(d.registerGroups[0].registers[1].value, 24u);
    EXPECT_EQ(d.registerGroups[1].registers[0].address, 0x10u);
    // OptAddr0 without "0x" is hexadecimal for the IDE.
    EXPECT_EQ(d.option.words[0].address, 0x8000);
    // OptInitVal1=15 is read as hex, so 0x15.
    EXPECT_EQ(d.option.words[1].initValue, 0x15);
    EXPECT_EQ(d.WordValue(0), 0x3C);
    // Only the text before the comma of Name_ENU becomes the name.
    EXPECT_EQ(d.option.words[0].items[0].name, "Oscillator");
    // Item1_Val=3,1 gives value 3 from its first number; valueText keeps the whole string.
    EXPECT_EQ(d.option.words[0].items[0].details[1].value, 3);
    EXPECT_EQ(d.option.words[0].items[0].details[1].valueText, "3,1");
    // Section_Size=4 cuts the six Section_Val0 bytes to four, as PATSIZE=4 cuts the five-byte
    // pattern file.
    EXPECT_EQ(d.writer.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(d.pattern, (std::vector<uint8_t>{1, 2, 3, 4}));

    const ChipHeaderRecord& h = d.chipHeader;
    EXPECT_EQ(std::string(h.begin(), h.begin() + 7), "Q6LONG9");  // first seven characters
    // Byte 7 is Program_set; bytes 8-11 hold ChipID then MemID, each low byte first (0x1213 gives
    // 13 12, 0x3456 gives 56 34).
    EXPECT_EQ(h[7], 0x87);
    EXPECT_EQ(h[8], 0x13);
    EXPECT_EQ(h[9], 0x12);
    EXPECT_EQ(h[10], 0x56);
    EXPECT_EQ(h[11], 0x34);
    for (int i = 12; i < 48; ++i) EXPECT_EQ(h[i], 0) << i;
    // From byte 48 each option address owns one byte at 48 + (address - OptStart), laid over blank
    // 0x3FFF words for this 14-bit ROM: 0x8000 puts 0x3C at 48, 0x8002 puts 0x15 at 50, and 49 and
    // 51 keep the blank high byte.
    EXPECT_EQ(h[48], 0x3C);
    EXPECT_EQ(h[49], 0x3F);  // blank word 0x3FFF, high byte
    EXPECT_EQ(h[50], 0x15);  // word at OptStart + 2
    EXPECT_EQ(h[51], 0x3F);
    // [InitValue] bytes start at 64; from 66 the blank fill resumes, through byte 79.
    EXPECT_EQ(h[64], 0x11);
    EXPECT_EQ(h[65], 0x22);
    EXPECT_EQ(h[66], 0xFF);
    EXPECT_EQ(h[79], 0x3F);
}

// One running position carries across ROM_Val0 (0x-prefixed 0..39, trailing comma) and ROM_Val1
// (bare hex 28..3F); ROM_Val2's EE EE arrives after 64 bytes and is dropped, so every byte equals
// its index.
TEST(DeviceLoad, ByteListsRunAcrossTheFourKeysAndStopAtSixtyFour) {
    std::string v0, v1;
    for (int i = 0; i < 40; ++i) v0 += Format("0x%02X,", i);
    for (int i = 40; i < 64; ++i) v1 += Format("%X ", i);
    InstallFixture inst;
    inst.Device("A.dev", "[General]\nFlag=IDE\n[ROM]\nROM_Val0=" + v0 + "\nROM_Val1=" + v1 +
                             "\nROM_Val2=EE EE\n[EEPROM]\nEEPROM_Val3=12 34\n");
    RecordingHost host;
    CDevice d;
    ASSERT_TRUE(d.Load(inst.root(), "A", host));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(d.rom.header[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(d.eeprom.header[0], 0x12);  // the position counter starts wherever tokens land
    EXPECT_EQ(d.eeprom.header[1], 0x34);
}

// With no [RegisterGroups] section a single group of count 17 is made, and only 17 of the 20 lines
// written here are read.
TEST(DeviceLoad, AbsentRegisterGroupsGiveOneGroupOfSeventeen) {
    std::string text = "[General]\nFlag=IDE\n$REGISTER_GROUP0\n";
    for (int i = 0; i < 20; ++i) text += Format("R%d 0 2 8 %X 0 0\n", i, i);
    text += "#REGISTER_GROUP0\n";
    InstallFixture inst;
    inst.Device("A.dev", text);
    RecordingHost host;
    CDevice d;
    ASSERT_TRUE(d.Load(inst.root(), "A", host));
    ASSERT_EQ(d.registerGroups.size(), 1u);
    EXPECT_EQ(d.registerGroups[0].count, 17);
    EXPECT_EQ(d.registerGroups[0].registers.size(), 17u);  // lines past Count0 are ignored
}

// Overlong lists, out-of-range counts and malformed register lines are clamped or skipped; Load
// still succeeds and the later calls run on the clamped model.
TEST(DeviceLoad, HostileRegisterLinesAndListsStayInBounds) {
    std::string longList;
    for (int i = 0; i < 80; ++i) longList += "0x1234 ";
    InstallFixture inst;
    inst.Device("A.dev", "[General]\nFlag=IDE\n[RAM]\nRAMMatch_Count=99999\nPIC_Va10=" + longList +
                             "\nQX_Va10=1 2\n[RegisterGroups]\nCount=3\nName0=" + std::string(60, 'G') +
                             "\nCount0=-5\nCount1=4\n[Option]\nOptWords=400\nOptItems0=100000\n"
                             "[Option0_Item0]\nItemCount=99999999\nBitStart=200\nBitEnd=255\n"
                             "[WriterOptionValue]\nSection_Size=100000\nSection_Val0=" + longList +
                             "\n$REGISTER_GROUP0\nR0 0 2 8 0 0 0\n#REGISTER_GROUP0\n"
                             "$REGISTER_GROUP1\nVERYLONGREGISTERNAME_X 1 2 8 20 0 5\nHALF 1 2\n\n"
                             "A 1 2 8 21 0 5 extra\n#REGISTER_GROUP1\n$REGISTER_GROUP2\n");
    RecordingHost host;
    CDevice d;
    ASSERT_TRUE(d.Load(inst.root(), "A", host));
    // Only as many pairs as both lists hold: two, both for PIC14 address 0x1234.
    EXPECT_EQ(d.ram.map, (RamMap{{0x1234, 2}}));
    EXPECT_EQ(d.registerGroups.size(), 3u);
    // Name0 of 60 characters is cut to 31; Count=3 still gives three groups although block 2 never
    // closes.
    EXPECT_EQ(d.registerGroups[0].name.size(), 31u);
    EXPECT_TRUE(d.registerGroups[0].registers.empty());  // Count0 below zero: no room
    EXPECT_TRUE(d.registerGroups[2].registers.empty());  // block without an end line
    ASSERT_EQ(d.registerGroups[1].registers.size(), 2u);  // the incomplete lines are skipped
    // Register names are cut to 15 characters; HALF has too few fields and the blank line none, so
    // both are skipped, while A with a trailing extra field is kept.
    EXPECT_EQ(d.registerGroups[1].registers[0].name, "VERYLONGREGISTE");
    // OptWords=400 clamps to 16, OptItems0=100000 to 255 items, ItemCount=99999999 to 256 choices,
    // and Section_Size to 64 bytes.
    EXPECT_EQ(d.option.optWords, 16);
    EXPECT_EQ(d.option.words[0].items.size(), 255u);
    EXPECT_EQ(d.option.words[0].items[0].details.size(), 256u);
    EXPECT_EQ(d.writer.bytes.size(), 64u);
    // BitStart=200 and BitEnd=255 lie past the 8-bit word; ItemValue gives 0, and composing and
    // the reset check still run on that item.
    EXPECT_EQ(d.ItemValue(0, 0), 0);
    d.ComposeWords({{0}});
    EXPECT_FALSE(d.IsResetAddress(0));
}

// Flag is compared case-sensitively: "ide" fails, and the model keeps every field of the earlier
// load, with no message box.
TEST(DeviceLoad, FlagOtherThanIdeFailsAndLeavesTheModelUntouched) {
    InstallFixture inst;
    inst.Device("Good.dev", "[General]\nFlag=IDE\nDevice=GOOD\n[ROM]\nSize=512\n");
    inst.Device("Lower.dev", "[General]\nFlag=ide\nDevice=LOWER\n[ROM]\nSize=99\n");
    RecordingHost host;
    CDevice d;
    ASSERT_TRUE(d.Load(inst.root(), "Good", host));
    EXPECT_FALSE(d.Load(inst.root(), "Lower", host));
    EXPECT_EQ(d.deviceName, "GOOD");
    EXPECT_EQ(d.catalogueName, "Good");
    EXPECT_EQ(d.rom.size, 512);
    EXPECT_TRUE(host.boxes.empty());
}

TEST(DeviceLoad, MissingFileShowsTheMessageAndLoadsNoDev) {
    InstallFixture inst;
    inst.Device("NoDev.dev", "[General]\nFlag=IDE\nDevice=NODEVICE\n", true);
    RecordingHost host;
    CDevice d;
    // Q9X.dev is absent, so Load shows one error box, reads the enciphered NoDev.dev in its place
    // and still returns true.
    ASSERT_TRUE(d.Load(inst.root(), "Q9X", host));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Q9X.dev not found,Setting Please！");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(d.deviceName, "NODEVICE");
    EXPECT_EQ(d.catalogueName, "Q9X");  // the requested name, although NoDev.dev was read
    // A name that is a path never leaves the Device folder.
    inst.WriteFile(inst.root() / "Outside.dev", "[General]\nFlag=IDE\nDevice=OUTSIDE\n");
    // Load returns true, yet the name is still NODEVICE, so Outside.dev one folder up was not
    // read.
    ASSERT_TRUE(d.Load(inst.root(), "../Outside", host));
    EXPECT_EQ(d.deviceName, "NODEVICE");
}

// PATSIZE=6 against a three-byte file pads with zeros; loading a chip without PATSIZE then clears
// pattern and patSize, so nothing carries over between loads.
TEST(DeviceLoad, PatternIsDroppedForAChipWithout) {
    InstallFixture inst;
    inst.Device("P.dev", "[General]\nFlag=IDE\nPATSIZE=6\n");
    inst.Pattern("p.npat", "abc");  // name resolved without regard to case; short file padded
    inst.Device("N.dev", "[General]\nFlag=IDE\n");
    RecordingHost host;
    CDevice d;
    ASSERT_TRUE(d.Load(inst.root(), "P", host));
    EXPECT_EQ(d.pattern, (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0}));
    ASSERT_TRUE(d.Load(inst.root(), "N", host));
    EXPECT_TRUE(d.pattern.empty());
    EXPECT_EQ(d.patSize, 0);
}

// SetLanguage is global, so English is restored before any ASSERT could return early and leave
// Chinese set for later tests; Name_CHS also keeps only the text before its comma.
TEST(DeviceLoad, ChineseNamesWhenTheLanguageIsChinese) {
    InstallFixture inst;
    inst.Device("A.dev", "[General]\nFlag=IDE\n[Option]\nOptWords=1\nOptItems0=1\n[Option0_Item0]\n"
                         "Name_ENU=Clock\nName_CHS=时钟,CLK\nItemCount=1\nItem0_Name_ENU=Fast\nItem0_Name_CHS=快\n");
    RecordingHost host;
    CDevice d;
    SetLanguage(Language::Chinese);
    bool ok = d.Load(inst.root(), "A", host);
    SetLanguage(Language::English);
    ASSERT_TRUE(ok);
    EXPECT_EQ(d.option.words[0].items[0].name, "时钟");
    EXPECT_EQ(d.option.words[0].items[0].details[0].text, "快");
}

// Without Bin/CHIP.SYS passHidden comes out 1 and passOld empty.
TEST(DeviceLoad, PasswordDefaultsWithoutChipSys) {
    InstallFixture inst;
    inst.Device("A.dev", "[General]\nFlag=IDE\nPassWDEn=1\nPassWDSize=4\n");
    RecordingHost host;
    CDevice d;
    ASSERT_TRUE(d.Load(inst.root(), "A", host));
    EXPECT_EQ(d.password.passHidden, 1);
    EXPECT_TRUE(d.password.passOld.empty());
}

}  // namespace
}  // namespace qx
