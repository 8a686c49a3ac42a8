// The editors' rules: cell checks and range records, fills, rolling code, OS pins, writer
// options, burning parameters and switches. Each refusal leaves the job as it was.
#include <gtest/gtest.h>

#include "common/text/text.h"
#include "tests/translator/burn_fixture.h"

namespace qx::burn {
namespace {

class EditorsTest : public test::BurnBench {
  public:
    // SetUp runs before each TEST_F body, so every test starts from what NewJob returns and no
    // edit carries over from an earlier test.
    void SetUp() override { job = NewJob(); }
    // Runs an edit that must be refused with `text` and checks that nothing changed.
    template <class Edit>
    void ExpectRefused(Edit edit, const std::string& text) {
        // The job is copied before the edit so its output, program and writer options can be
        // compared afterwards; only these three fields are compared.
        const BurnJob before = job;
        // The edit is any callable that returns a Status, normally a lambda that captures the
        // fixture's job by reference and edits it in place.
        Status s = edit();
        EXPECT_FALSE(s.ok());
        // The message must equal the text exactly; containing it is not enough.
        EXPECT_EQ(s.message(), text);
        EXPECT_EQ(job.output, before.output);
        EXPECT_EQ(job.program, before.program);
        EXPECT_EQ(job.writerOptions, before.writerOptions);
    }
    BurnJob job;
};

// CheckRangeCell is called directly here with an image size of 0x400, so the clamped rows work out
// to 0x400 - 2 = 0x3FE, 0x400 - 1 = 0x3FF and 0x400 / 2 - 1 = 0x1FF.
TEST(RangeCells, TableOfChecks) {
    // With page 0x40 and width 1, a start must fall on a page (0x40 passes, 0x41 gets tr.156) and
    // an end just before one (0x7F passes, 0x80 gets tr.156). With width 2 the same page is 0x20
    // units: start 0x20 and end 0x1F pass, while 0x21 and 0x20 are refused.
    const auto s157 = Text("tr.157"), s158 = Text("tr.158"), s156 = Text("tr.156");
    // result is read only when error is empty; refused rows keep 0 there.
    struct Case {
        RangeColumn col;
        int width;
        uint32_t page, value;
        std::string error;
        uint32_t result;
    };
    const Case cases[] = {
        {RangeColumn::Start, 1, 0, 0x101, s157, 0},
        {RangeColumn::End, 1, 0, 0x200, s158, 0},
        {RangeColumn::Start, 1, 0, 0x100, "", 0x100},
        {RangeColumn::Start, 1, 0x40, 0x40, "", 0x40},
        {RangeColumn::End, 1, 0x40, 0x7F, "", 0x7F},
        {RangeColumn::Start, 1, 0x40, 0x41, s156, 0},
        {RangeColumn::End, 1, 0x40, 0x80, s156, 0},
        {RangeColumn::Start, 1, 0, 0x500, "", 0x3FE},  // clamped to S - 2
        {RangeColumn::End, 1, 0, 0x501, "", 0x3FF},    // clamped to S - 1
        {RangeColumn::Start, 2, 0, 0x101, "", 0x101},  // width 2 without pages: no check
        {RangeColumn::Start, 2, 0x40, 0x20, "", 0x20},
        {RangeColumn::Start, 2, 0x40, 0x21, s156, 0},
        {RangeColumn::End, 2, 0x40, 0x1F, "", 0x1F},
        {RangeColumn::End, 2, 0x40, 0x20, s156, 0},
        {RangeColumn::End, 2, 0, 0x900, "", 0x1FF},  // clamped to S / 2 - 1
    };
    for (const Case& c : cases) {
        auto r = CheckRangeCell(c.col, c.width, c.page, 0x400, c.value);
        if (c.error.empty()) {
            // An ASSERT stops at the first failing row, and the value printed in hex tells which
            // row it was.
            ASSERT_TRUE(r.ok()) << std::hex << c.value;
            EXPECT_EQ(*r, c.result) << std::hex << c.value;
        } else {
            ASSERT_FALSE(r.ok()) << std::hex << c.value;
            EXPECT_EQ(r.message(), c.error);
        }
    }
}

TEST_F(EditorsTest, RangesBuildUserAndGapRecords) {
    const auto key = job.key;
    ASSERT_TRUE(EditRanges(job, Dev(), {{0x300, 0x37F}, {0x100, 0x1FF}}, true, env).ok());
    EXPECT_EQ(job.key, key);  // the range dialog keeps the key
    struct Rec {
        uint32_t word, length, flag;
        bool operator==(const Rec&) const = default;
    };
    std::vector<Rec> recs;
    // Each record holds a 32-bit word at byte 32, a 32-bit length at byte 8 and a 16-bit flag at
    // byte 16.
    for (const auto& r : job.ranges) recs.push_back({Get32(&r[32]), Get32(&r[8]), Get16(&r[16])});
    // The user rows come first, in the order given, with flag 1 and word = start / 2: 0x300 gives
    // 0x180 with length 0x80, and 0x100 gives 0x80 with length 0x100. The gaps follow in address
    // order with flag 0: 0-0xFF, 0x200-0x2FF and 0x380-0x3FF, that is words 0, 0x100 and 0x1C0.
    EXPECT_EQ(recs, (std::vector<Rec>{{0x180, 0x80, 1},
                                      {0x80, 0x100, 1},
                                      {0, 0x100, 0},
                                      {0x100, 0x100, 0},
                                      {0x1C0, 0x80, 0}}));
    // A range that reaches the end of the image leaves no empty gap behind it.
    ASSERT_TRUE(EditRanges(job, Dev(), {{0x200, 0x3FF}}, true, env).ok());
    // 0x200-0x3FF gives one user record plus the single gap 0-0x1FF.
    EXPECT_EQ(job.ranges.size(), 2u);
    // An empty row list removes every record, the gap records included.
    ASSERT_TRUE(EditRanges(job, Dev(), {}, true, env).ok());
    EXPECT_TRUE(job.ranges.empty());
}

TEST_F(EditorsTest, RangesWithPagesAndWordAddresses) {
    catalogue["BRN16"].romBitWide = 16;
    Put32(&catalogue["BRN16"].rom.header[kHdrPageSize], 0x40);
    // On the 16-bit ROM the row is in word units: start 0x20 is stored as word 0x20 and the 0x20
    // words as a length of 0x40 bytes. A gap record sits on each side of it, which makes three
    // records.
    ASSERT_TRUE(EditRanges(job, Dev(), {{0x20, 0x3F}}, true, env).ok());
    ASSERT_EQ(job.ranges.size(), 3u);
    EXPECT_EQ(Get32(&job.ranges[0][32]), 0x20u);
    EXPECT_EQ(Get32(&job.ranges[0][8]), 0x40u);
    // Of the two bits checked in byte 17, 0x02 must be set and 0x80 clear.
    EXPECT_EQ(job.ranges[0][17] & 0x82, 0x02);
    // Reading the records back gives the row that was entered.
    EXPECT_EQ(CurrentRangeRows(job, Dev()), (std::vector<RangeRow>{{0x20, 0x3F}}));
    // A page of 0x40 bytes is 0x20 words, so a start of 0x21 is off a page and is refused with the
    // same text as the width-2 rows in the table.
    ExpectRefused(
        [&] {
            return EditRanges(job, Dev(), {{0x21, 0x3F}}, true, env);
        },
        Text("tr.156"));
}

// Each bad row is refused on its own: an open end gives tr.159, an end below its start gives
// tr.160, and a start of 0x101 gives tr.157 as in the table.
TEST_F(EditorsTest, RangeRowsRefusedWithTheirTexts) {
    ExpectRefused(
        [&] {
            return EditRanges(job, Dev(), {{0x100, std::nullopt}}, true, env);
        },
        Text("tr.159"));
    ExpectRefused(
        [&] {
            return EditRanges(job, Dev(), {{0x200, 0x101}}, true, env);
        },
        Text("tr.160"));
    ExpectRefused(
        [&] {
            return EditRanges(job, Dev(), {{0x101, 0x1FF}}, true, env);
        },
        Text("tr.157"));
}

TEST_F(EditorsTest, FillsWriteInsideTheImageOnly) {
    // A count of zero is refused with tr.102.
    ExpectRefused([&] { return FillArea(job, Dev(), ImageKind::Program, 1, 0, 0, env); },
                  Text("tr.102"));
    // Ten bytes from 0x3FE would reach 0x407, but the image keeps its 0x400 bytes, so only 0x3FE
    // and 0x3FF take 0x42, and 0x3FD keeps its 0xFF.
    ASSERT_TRUE(FillArea(job, Dev(), ImageKind::Program, 0x42, 0x3FE, 10, env).ok());
    EXPECT_EQ(job.program.size(), 0x400u);
    EXPECT_EQ(job.program[0x3FF], 0x42);
    EXPECT_EQ(job.program[0x3FD], 0xFF);
    test::TempDir dir;
    ASSERT_TRUE(WriteFileAtomic(dir.path() / "a.bin", "\x01\x02\x03").ok());
    ASSERT_TRUE(FillFromBin(job, Dev(), ImageKind::Eeprom, dir.path() / "a.bin", 30, env).ok());
    EXPECT_EQ(job.eeprom[30], 1);
    EXPECT_EQ(job.eeprom[31], 2);
    // The third file byte would land at offset 32, past the 32-byte EEPROM, so it is not kept.
    EXPECT_EQ(job.eeprom.size(), 32u);
}

TEST_F(EditorsTest, HexFillHonoursExtendedAddressesAndRefusesBadRecords) {
    test::TempDir dir;
    auto write = [&](const char* name, const char* text) {
        EXPECT_TRUE(WriteFileAtomic(dir.path() / name, text).ok());
        return dir.path() / name;
    };
    // LF only; a type 4 record moves to 0x10000 (past the image: dropped), then back to 0.
    auto lf =
        write("lf.hex",
              ":020000040001F9\n:0200000011EEFF\n:020000040000FA\n:02001000ABCD76\n:00000001FF\n");
    ASSERT_TRUE(FillFromHex(job, Dev(), ImageKind::Program, lf, env).ok());
    EXPECT_EQ(job.program[0x10], 0xAB);
    EXPECT_EQ(job.program[0x11], 0xCD);
    // Program byte 0 is still 0xFF, so the data record at 0x10000 did not wrap round onto address
    // 0.
    EXPECT_EQ(job.program[0], 0xFF);
    // CR LF and a type 2 segment address (0x0010 x 16 = 0x100).
    auto crlf = write("crlf.hex", ":020000020010EC\r\n:010000007788\r\n:00000001FF\r\n");
    ASSERT_TRUE(FillFromHex(job, Dev(), ImageKind::Program, crlf, env).ok());
    EXPECT_EQ(job.program[0x100], 0x77);
    // A wrong checksum on line 2, a record that ends early on line 1: refused, naming the line.
    auto badSum = write("sum.hex", ":03002000010203D7\n:02001000ABCD77\n:00000001FF\n");
    auto early = write("early.hex", ":03002000010203\n:00000001FF\n");
    for (const auto& [file, line] : {std::pair{badSum, "2"}, std::pair{early, "1"}}) {
        const BurnJob before = job;
        Status s = FillFromHex(job, Dev(), ImageKind::Program, file, env);
        ASSERT_FALSE(s.ok());
        EXPECT_NE(s.message().find(line), std::string::npos) << s.message();
        EXPECT_NE(s.message().find(file.filename().string()), std::string::npos) << s.message();
        // These files are checked here instead of through ExpectRefused because the message holds
        // the temporary path.
        EXPECT_EQ(job.program, before.program);
        EXPECT_EQ(job.output, before.output);
    }
}

TEST_F(EditorsTest, RollingCodeBlock) {
    ExpectRefused(
        [&] {
            // With two addresses chosen, 0x400 lies past the image's last byte, 0x3FF, and is
            // refused with tr.165.
            return EditRollingCode(job, Dev(), {true, 0, 2, {0x10, 0x400}, 1, 1}, env);
        },
        Text("tr.165"));
    // Addresses beyond the chosen count are not checked.
    ASSERT_TRUE(EditRollingCode(job, Dev(), {true, 0, 1, {0x3FF, 0x400}, 0xAABBCCDD, 7}, env).ok());
    // Area 0 is stored as 1 in byte 0, the count as 1 in byte 2, and the last field, 7, in byte 3.
    // The 32-bit value sits at byte 4 and the first address at byte 8. Byte 12 stays 0 because the
    // second address is not kept.
    EXPECT_EQ(job.rolling[0], 1);
    EXPECT_EQ(job.rolling[2], 1);
    EXPECT_EQ(job.rolling[3], 7);
    EXPECT_EQ(Get32(&job.rolling[4]), 0xAABBCCDDu);
    EXPECT_EQ(Get32(&job.rolling[8]), 0x3FFu);
    EXPECT_EQ(Get32(&job.rolling[12]), 0u);
    // Mode 2 stores halved addresses; the dialog shows them doubled again.
    ASSERT_TRUE(EditRollingCode(job, Dev(), {true, 1, 2, {0x20, 0x40}, 5, 1}, env).ok());
    // Area 1 is stored as 2 in byte 0, and the first address 0x20 is stored as 0x10.
    EXPECT_EQ(job.rolling[0], 2);
    EXPECT_EQ(Get32(&job.rolling[8]), 0x10u);
    EXPECT_EQ(CurrentRollingCode(job, Dev()).addresses[1], 0x40u);
    EXPECT_EQ(CurrentRollingCode(job, Dev()).area, 1);
    // Only the first field is given, and turning it off clears rollingOn.
    ASSERT_TRUE(EditRollingCode(job, Dev(), {false}, env).ok());
    EXPECT_FALSE(job.rollingOn);
}

TEST_F(EditorsTest, OsPins) {
    ASSERT_TRUE(EditOsPins(job, Dev(), {true, 8, 0b1000'0001}, env).ok());
    // A pin count of 8 is stored as 10 in byte 3 and the pin mask 0x81 in byte 4. CurrentOsPins
    // turns the 10 back into 8.
    EXPECT_EQ(job.osPins, (std::array<uint8_t, 8>{0, 0, 0, 10, 0x81, 0, 0, 0}));
    EXPECT_EQ(CurrentOsPins(job).pinCount, 8);
    ExpectRefused(
        [&] {
            // Bit 8 is the ninth pin, and a chip of 8 pins has no ninth pin, so the text names pin
            // 9 of 8.
            return EditOsPins(job, Dev(), {true, 8, 1u << 8}, env);
        },
        TextF("tr.bad_pin", 9, 8));
    ExpectRefused(
        [&] {
            return EditOsPins(job, Dev(), {true, 12, 1}, env);
        },
        Text("tr.bad_pin_count"));
    // With OS testing off, byte 3 takes 3, the mask is cleared to 0 whatever was passed, and osOn
    // becomes false.
    ASSERT_TRUE(EditOsPins(job, Dev(), {false, 28, 0xFF}, env).ok());
    EXPECT_EQ(job.osPins, (std::array<uint8_t, 8>{0, 0, 0, 3, 0, 0, 0, 0}));
    EXPECT_FALSE(job.osOn);
}

TEST_F(EditorsTest, WriterOptionsSaveModify) {
    const TranslatorDevice& dev = Dev();
    std::vector<int> page;
    for (std::size_t i = 0; i < dev.writerItems.size(); ++i)
        if (IsOptionPageItem(dev.writerItems[i])) page.push_back(static_cast<int>(i));
    // Only items 0 and 7 count as option-page items; item 4 is refused below for that reason.
    EXPECT_EQ(page, (std::vector<int>{0, 7}));
    // Byte 3 starts as 0x01: Speed 1, Fixed bits 4-5 = 0, Reverse bit 7 = 0.
    ASSERT_TRUE(EditWriterOptions(job, dev, {{{0, 3}}, 0xFF}, env).ok());
    // Speed 3 in bits 0-1, Fixed puts 2 into bits 4-5, Reverse sets bit 7 only when bit 0 of
    // byte 3 is 0 (it is 1 now).
    EXPECT_EQ(job.writerOptions[3], 0x23);
    // The second field writes byte 5 directly.
    EXPECT_EQ(job.writerOptions[5], 0xFF);
    ASSERT_TRUE(EditWriterOptions(job, dev, {{{0, 0}}, std::nullopt}, env).ok());
    // Speed 0 plus the fixed 2 in bits 4-5 gives 0x20. Bit 0 is now 0, so Reverse adds 0x80, and
    // 0x20 | 0x80 = 0xA0.
    EXPECT_EQ(job.writerOptions[3], 0xA0);
    EXPECT_EQ(WriterOptionValue(job, dev.writerItems[0]), 0);
    ExpectRefused(
        [&] {
            return EditWriterOptions(job, dev, {{{0, 2}}, std::nullopt}, env);
        },
        TextF("tr.bad_choice", "Speed", 2));
    ExpectRefused(
        [&] {
            return EditWriterOptions(job, dev, {{{4, 0}}, std::nullopt}, env);
        },
        TextF("tr.not_page_option", 4));
}

TEST_F(EditorsTest, BurnParametersAndSwitches) {
    ExpectRefused(
        [&] {
            // The first field on with an empty second string is refused with tr.101.
            return EditBurnParameters(job, Dev(), {true, "", true, true, "", ""}, env);
        },
        Text("tr.101"));
    ExpectRefused(
        [&] {
            // A password of three digits, "123", is refused with this exact English text.
            return EditBurnParameters(job, Dev(), {false, "", true, true, "123", ""}, env);
        },
        "The password for the chip needs to be 4 digits, please reset it!");
    ASSERT_TRUE(EditBurnParameters(job, Dev(), {true, "pw", true, false, "", "9876"}, env).ok());
    EXPECT_TRUE(job.PasswordRequired());
    // With the fourth field false, buzzer is off and bit 7 of the buzzer byte is clear.
    EXPECT_FALSE(job.buzzer);
    EXPECT_EQ(job.writerOptions[kWoBuzzer] & 0x80, 0);
    // Toggling returns a notice text besides flipping the switch; Verify was on before this call.
    auto notice = ToggleSwitch(job, Dev(), BurnSwitch::Verify, env);
    ASSERT_TRUE(notice.ok());
    EXPECT_EQ(*notice, "\"Verify\"Options have changed, please note!");
    EXPECT_FALSE(job.verify);
    EXPECT_EQ(job.writerOptions[kWoVerify], 0);  // the Verify option's first choice
    ASSERT_TRUE(ToggleSwitch(job, Dev(), BurnSwitch::Verify, env).ok());
    // A second toggle turns Verify back on and writes 0xA5.
    EXPECT_EQ(job.writerOptions[kWoVerify], 0xA5);
}

TEST_F(EditorsTest, EveryEditDrawsANewKeyAndMarksLoadedJobsModified) {
    auto loaded = Reload(job.output);
    ASSERT_TRUE(loaded.ok());
    const auto key = loaded->key;
    // Filling one byte of a reloaded job is enough to draw a new key and set modified.
    ASSERT_TRUE(FillArea(*loaded, Dev(), ImageKind::Program, 0, 0, 1, env).ok());
    EXPECT_NE(loaded->key, key);
    EXPECT_TRUE(loaded->modified);
    EXPECT_FALSE(job.modified);  // a fresh job never counts as modified
}

}  // namespace
}  // namespace qx::burn
