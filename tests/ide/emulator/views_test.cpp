// The debug views' data: the formatting tables, and the register, stack and memory views, the
// EEPROM data files and the refresh request against the simulated emulator.
#include <fstream>

#include "common/text/text.h"
#include "ide/emulator/views/view_refresh.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/emulator/views_fixture.h"

namespace qx::test {
namespace {

// Each case is formatted in both displays. The hexadecimal width is two digits per byte of the
// type: a bit or a char gives two digits, a short four, a short long six and a long eight.
TEST(ViewFormat, TypedValuesInBothDisplays) {
    // Each row holds the raw bits as read from the target and the text expected in the decimal and
    // in the hexadecimal display.
    struct Case {
        int type;
        uint64_t raw;
        const char* decimal;
        const char* hex;
    } cases[] = {
        {kTypeBit, 1, "1", "0x01"},
        {kTypeChar, 0xFF, "-1", "0xFF"},
        {kTypeChar, 0x7F, "127", "0x7F"},
        {kTypeUChar, 0x1FF, "255", "0xFF"},  // bytes beyond the type are not its own
        {kTypeShort, 0x8000, "-32768", "0x8000"},
        {kTypeUShort, 0xFFFF, "65535", "0xFFFF"},
        {kTypeInt, 0xFFFE, "-2", "0xFFFE"},
        {kTypeUInt, 0x0012, "18", "0x0012"},  // 2 bytes: "0x" and four digits
        {kTypeShortLong, 0x800000, "-8388608", "0x800000"},
        {kTypeUShortLong, 0x00FFFF, "65535", "0x00FFFF"},
        {kTypeLong, 0xFFFFFFFF, "-1", "0xFFFFFFFF"},
        {kTypeULong, 0xFFFFFFFF, "4294967295", "0xFFFFFFFF"},
        {kTypeFloat, 0x3FC00000, "1.500000", "0x3FC00000"},
        {kTypeDouble, 0xC0200000, "-2.500000", "0xC0200000"},
        {kTypeUnknown, 5, "", ""},
    };
    // Signed types read their top bit as the sign, so 0xFF as a char is -1 and 0x8000 as a short
    // is -32768, while the same bits in an unsigned type stay positive. The float row turns bits
    // 0x3FC00000 into 1.500000, and an unknown type gives empty text in both displays.
    for (const Case& c : cases) {
        // A failure is tagged with the type of the case that produced it.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(FormatTypedValue(c.type, c.raw, false), c.decimal);
        EXPECT_EQ(FormatTypedValue(c.type, c.raw, true), c.hex);
    }
    // A bit-field value in hexadecimal takes two digits, so 9 shows as 0x09.
    EXPECT_EQ(FormatBitFieldValue(9, false), "9");
    EXPECT_EQ(FormatBitFieldValue(9, true), "0x09");
    // FormatPlainValue takes its width from the byte count, so 0x0102 over 3 bytes is padded to
    // six digits, 0x000102.
    EXPECT_EQ(FormatPlainValue(0x1234, 2, true), "0x1234");
    EXPECT_EQ(FormatPlainValue(0x0102, 3, true), "0x000102");
    EXPECT_EQ(FormatPlainValue(0xFFFFFFFF, 4, false), "4294967295");
}

// Input is checked against both the type's range and the field's width in bits before any raw
// value is handed back.
TEST(ViewFormat, TypedInputFitsItsFieldOrIsRefused) {
    struct Case {
        const char* text;
        bool hex;
        int type;
        int bits;
        bool ok;
        uint64_t raw;
    } cases[] = {
        {"-1", false, kTypeChar, 8, true, 0xFF},
        {"-128", false, kTypeChar, 8, true, 0x80},
        {"-129", false, kTypeChar, 8, false, 0},
        {"255", false, kTypeUChar, 8, true, 0xFF},
        {"256", false, kTypeUChar, 8, false, 0},
        {" 300 ", false, kTypeInt, 16, true, 300},
        {"0x1234", true, kTypeUInt, 16, true, 0x1234},
        {"abcd", true, kTypeUInt, 16, true, 0xABCD},
        {"12345", true, kTypeUInt, 16, false, 0},
        {"12G", true, kTypeUInt, 16, false, 0},
        {"-5", true, kTypeInt, 16, false, 0},  // no sign in hexadecimal
        {"1.5", false, kTypeFloat, 32, true, 0x3FC00000},
        {"1.5x", false, kTypeFloat, 32, false, 0},
        {"1.5", false, kTypeInt, 16, false, 0},
        {"", false, kTypeInt, 16, false, 0},
        {"3", false, kTypeUChar, 2, true, 3},  // a 2-bit field
        {"4", false, kTypeUChar, 2, false, 0},
    };
    // raw is compared only for accepted input, because a refused text gives no value the test can
    // rely on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint64_t raw = 0;
        // Decimal text for a signed type comes back as the two's complement bits of the field: -1
        // as a char gives 0xFF and -128 gives 0x80, while -129 is below the range and is refused.
        // In hexadecimal the "0x" is optional, and "12345" has five digits, which is too many for
        // 16 bits.
        EXPECT_EQ(ParseWatchValue(c.text, c.hex, c.type, c.bits, raw), c.ok);
        if (c.ok) {
            EXPECT_EQ(raw, c.raw);
        }
    }
    // ParseHexText takes a digit limit and trims surrounding blanks. Three digits exceed a limit
    // of two, and, unlike ParseWatchValue, it refuses a "0x" prefix.
    uint32_t v = 0;
    EXPECT_TRUE(ParseHexText(" 3f ", 2, v));
    EXPECT_EQ(v, 0x3Fu);
    EXPECT_FALSE(ParseHexText("123", 2, v));
    EXPECT_FALSE(ParseHexText("0x12", 4, v));
    EXPECT_FALSE(ParseHexText("", 2, v));
}

TEST(ViewFormat, RegisterRows) {
    _GUI_REGISTER pc{"PC", 0, 4, 14, 0x9000, 0, 0xFFFF};
    // The value is cut to the register's bit count before it is formatted, so 0xFFFF over 14 bits
    // becomes 3FFF and fourteen ones. The address text is padded by two blanks on each side.
    RegisterRow row = FormatRegisterRow(pc);
    EXPECT_EQ(row.address, "  0000  ");  // address AND 0xFFF
    EXPECT_EQ(row.name, "PC");
    EXPECT_EQ(row.hex, "3FFF");  // masked to 14 bits
    EXPECT_EQ(row.bin, std::string(14, '1'));
    row = FormatRegisterRow({"FSR1", 0, 2, 8, 0x1A1, 0, 0x5A});
    EXPECT_EQ(row.address, "  01A1  ");
    EXPECT_EQ(row.hex, "5A");
    EXPECT_EQ(row.bin, "01011010");
    // The binary text always spans the bit count (here 5 over 3 bits gives 101), even when the
    // hexadecimal column is empty.
    row = FormatRegisterRow({"T", 0, 0, 3, 0x20, 0, 5});
    EXPECT_EQ(row.hex, "");
    EXPECT_EQ(row.bin, "101");
}

TEST(ViewFormat, EepromFileWatchListAndRefreshBits) {
    // The file image is the EEPROM bytes followed by one zero byte.
    EXPECT_EQ(EepromFileImage({1, 2, 3, 4}), std::string("\x01\x02\x03\x04\x00", 5));
    // Word k comes from bytes 2k, 2k + 1 only while 2k < length - 1.
    std::string file("\x11\x22\x33\x44\x55", 5);
    // Words are built least significant byte first, so 11 22 gives 0x2211. With five bytes, word 2
    // would start at byte 4, and 4 < 4 fails, so that word is 0 even though 0x55 exists. The
    // vector always has the requested count.
    EXPECT_EQ(EepromWordsOfFile(file, 4), (std::vector<uint16_t>{0x2211, 0x4433, 0, 0}));
    // A one-byte file gives no words because 0 < 0 fails. An empty file still yields the requested
    // count, all zero.
    EXPECT_EQ(EepromWordsOfFile(std::string("\x11", 1), 2), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(EepromWordsOfFile({}, 1), (std::vector<uint16_t>{0}));
    std::vector<_WATCH> list;
    // Blanks and tabs around the name are trimmed before it is stored.
    EXPECT_TRUE(AddWatch(list, " counter\t"));
    EXPECT_FALSE(AddWatch(list, "a\nb"));  // a selection over two lines
    EXPECT_FALSE(AddWatch(list, "  "));
    // Only the trimmed name was added; the refused texts left the list alone.
    EXPECT_EQ(list, (std::vector<_WATCH>{{"counter", 0}}));
    // The expansion is compared bit for bit. A request with higher bits set, 0x10103, expands to
    // the same 0x107 as kRefreshAll, and the 0x80 bit added to kRefreshAfterEdit is absent from
    // the 0x103 result.
    EXPECT_EQ(ExpandRefreshRequest(kRefreshAll), 0x107u);
    EXPECT_EQ(ExpandRefreshRequest(0x10103), 0x107u);
    EXPECT_EQ(ExpandRefreshRequest(kRefreshAfterEdit | 0x80), 0x103u);
}

TEST_F(ViewsTest, RegistersAreReadAndWrittenRowZeroIsNot) {
    Debug();
    Poke(Ram(0x01), {0x5A, 0xC3});  // FSR1, PCL
    RegisterView view(*emu, device);
    // Refresh returns 0 once the registers have been read into the rows.
    ASSERT_EQ(view.Refresh(), 0);
    ASSERT_GE(view.Rows().size(), 4u);
    EXPECT_EQ(view.Rows()[3].name, "FSR1");
    EXPECT_EQ(view.Rows()[3].hex, "5A");
    EXPECT_EQ(view.Rows()[3].bin, "01011010");
    EXPECT_EQ(view.Rows()[4].hex, "C3");

    // Row 0 is refused both as an editable flag and as a write, and refused writes leave RAM
    // untouched, as the peek after them checks.
    EXPECT_FALSE(view.IsEditable(0));
    EXPECT_EQ(view.WriteHex(0, "0010"), kViewRefused);  // the program counter
    EXPECT_EQ(view.WriteHex(3, "zz"), kViewRefused);
    EXPECT_EQ(view.WriteHex(3, "123"), kViewRefused);  // more digits than the register has
    EXPECT_EQ(Peek(Ram(0x01), 1)[0], 0x5A);
    // Lowercase digits are accepted, and the row shows them in uppercase after the next refresh.
    EXPECT_EQ(view.WriteHex(3, "a7"), 0);
    EXPECT_EQ(Peek(Ram(0x01), 2), (std::vector<uint8_t>{0xA7, 0xC3}));  // one byte, the next kept
    ASSERT_EQ(view.Refresh(), 0);
    EXPECT_EQ(view.Rows()[3].hex, "A7");
    // Neither the refusals nor the successful write raised a message box.
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ViewsTest, RegisterReadFailuresKeepThePreviousRows) {
    Debug();
    Poke(Ram(0x01), {0x5A});
    RegisterView view(*emu, device);
    ASSERT_EQ(view.Refresh(), 0);
    // The target value changes after the first read, so a kept row can be told apart from a fresh
    // one.
    Poke(Ram(0x01), {0x66});
    // This control request stops the simulator from answering a command, so the next read fails.
    ASSERT_EQ(sim.Control("emu", "noreply_cmd=3"), "ok");
    EXPECT_EQ(view.Refresh(), kEmuFailed);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Read SFR Error!"});
    EXPECT_EQ(view.Rows()[3].hex, "5A");
    // The device's register table keeps the old value as well, not only the displayed row.
    EXPECT_EQ(device.registerGroups[0].registers[3].value, 0x5Au);
    // The boxes are cleared so the next check sees only the texts raised against the stopped
    // simulator.
    host.boxes.clear();
    // With the simulator stopped, both a read and a write fail with kEmuFailed, each with its own
    // box text, and the rows stay as last read.
    sim.Stop();
    EXPECT_EQ(view.Refresh(), kEmuFailed);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Download code error4!"});
    EXPECT_EQ(view.WriteHex(3, "11"), kEmuFailed);
    EXPECT_EQ(BoxTexts().back(), "Download code error5!");
    EXPECT_EQ(view.Rows()[3].hex, "5A");
}

TEST_F(ViewsTest, StackRowsAndReadFailures) {
    Debug();
    std::vector<uint8_t> slots(2 * device.stack.size);
    // Each stack slot is two bytes, low byte first. Slot n gets 0x10 + 2n and 0x02, so level 0
    // reads 0x0210 and level 1 reads 0x0212.
    for (std::size_t i = 0; i < slots.size(); i += 2) slots[i] = static_cast<uint8_t>(0x10 + i), slots[i + 1] = 0x02;
    Poke(static_cast<uint32_t>(device.stack.start), slots);
    StackView view(*emu, device, host);
    // Rebuild only makes one row per stack level with a zero address; the values arrive with
    // Refresh.
    view.Rebuild();
    ASSERT_EQ(view.Rows().size(), static_cast<std::size_t>(device.stack.size));
    EXPECT_EQ(view.Rows()[1].returnAddr, "0000");  // nothing read yet
    ASSERT_EQ(view.Refresh(), 0);
    // Level numbers are padded by two blanks on each side, whatever their digit count.
    EXPECT_EQ(view.Rows()[0].level, "  0  ");
    EXPECT_EQ(view.Rows()[0].returnAddr, "0210");
    EXPECT_EQ(view.Rows()[1].returnAddr, "0212");
    EXPECT_EQ(view.Rows()[15].level, "  15  ");

    ASSERT_EQ(sim.Control("emu", "noreply_cmd=3"), "ok");
    // Each failure appends its own box in order, and the rows keep the values of the last good
    // read.
    EXPECT_EQ(view.Refresh(), kEmuFailed);
    sim.Stop();
    EXPECT_EQ(view.Refresh(), kEmuFailed);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Read Stack Error!", "Download code error9!"}));
    EXPECT_EQ(view.Rows()[1].returnAddr, "0212");
}

}  // namespace
}  // namespace qx::test
