// The XC8 PIC18-mode build pieces: the command lines, and the rewrite of XC8's listing and HEX
// image into the family's encoding (small listings of our own for the rules; the real XC8
// builds are in xc8_pic18_real_test.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/hex/intel_hex.h"
#include "common/platform/files.h"
#include "common/text/text.h"
#include "ide/build/c/rewrite_listing.h"
#include "ide/build/c/translate_instruction.h"
#include "ide/build/c/xc8_command.h"

namespace qx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

BuildInputs Inputs() {
    BuildInputs in;
    in.projectName = "CTimer18";
    in.deviceName = "QX8P18";
    in.projectType = 2;
    in.cCompiler = 1;
    in.cType = 3;
    in.optimisation = 0;
    in.warningLevel = -3;
    return in;
}

TEST(Xc8Command, OptionStringPieces) {
    struct Case {
        std::string start, end, offset;
        int operation, warning;
        std::vector<std::string> has, hasNot;
    };
    const Case cases[] = {
        {"", "", "", 0, -3, {"--emi=wordwrite --opt=", "-file --output=", "--mode=free -P -N255 --warn=-3"}, {"--rom", "--codeoffset"}},
        {"0", "7FF", "100", 1, 2, {" --rom=0-7FF --opt=", " --codeoffset=100 --output=", "--mode=std", "--warn=2"}, {}},
        {"", "", "", 5, 0, {"--addrqual=ignore  -P -N255"}, {"--mode="}},
    };
    for (const auto& c : cases) {
        BuildInputs in = Inputs();
        in.romStart = c.start, in.romEnd = c.end, in.codeOffset = c.offset;
        in.optimisation = c.operation, in.warningLevel = c.warning;
        std::string s = build::Xc8Options(in, "-Q -G --double=32 --float=32 --emi=wordwrite", "");
        for (const auto& h : c.has) EXPECT_THAT(s, HasSubstr(h)) << c.start << c.operation;
        for (const auto& h : c.hasNot) EXPECT_THAT(s, Not(HasSubstr(h))) << c.start << c.operation;
        EXPECT_THAT(s, HasSubstr("\"--errformat=%%f:%%l: error: (%%n) %%s\""));
    }
}

TEST(Xc8Command, RunLinesByMode) {
    BuildInputs in = Inputs();
    std::string pass1 = build::Xc8Pass1Line(in, "/t/bin/xc8.exe", "main.c", "obj/main.p1", "obj/main.err");
    EXPECT_EQ(pass1.substr(0, 44), "\"/t/bin/xc8.exe\" --pass1 --chip=18QX8P18 -Q ");
    EXPECT_THAT(pass1, HasSubstr("-oobj/main.p1 main.c >obj/main.err 2>&1"));
    std::string link = build::Xc8LinkLine(in, "/t/bin/xc8.exe", "obj/main.p1 obj/timer.p1 ");
    EXPECT_THAT(link, HasSubstr("\"/t/bin/xc8.exe\" --chip=18QX8P18 -G -mlnk/CTimer18.map --double=32"));
    EXPECT_THAT(link, HasSubstr("-olnk/CTimer18.cof obj/main.p1 obj/timer.p1 "));
    in.cType = 1, in.cCompiler = 2;
    std::string lib = build::Xc8LibraryLine(in, "/t/bin/xc8.exe", "obj/main.p1 ");
    EXPECT_THAT(lib, HasSubstr("--chip=16QX8P18 -G -mlnk/CTimer18.map --SHROUD"));
    EXPECT_THAT(lib, HasSubstr("--OUTPUT=lpp -ooutput/CTimer18.lpp obj/main.p1 "));
}

std::string Record(uint32_t address, uint32_t type, const std::vector<uint8_t>& data) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    std::string out = buf;
    uint32_t sum = static_cast<uint32_t>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    for (uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
        sum += b;
    }
    std::snprintf(buf, sizeof buf, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return out + buf;
}

// A listing of our own: a DECF line, a two-word GOTO, a db table and a C line without code.
const char* kListing =
    "    10                           ;a.c: 1: x--;\n"
    "    11  000000  0700               \tdecf\t_x,f,c\n"
    "    12                           ;a.c: 3: goto;\n"
    "    13  000002  EF00  F000         \tgoto\t0\n"
    "    14  000006                     __end_of_main:\n"
    "    15  000006  41                 \tdb\t65\n"
    "    16  000007  42                 \tdb\t66\n"
    "Symbol Table\n";

TEST(RewriteListing, WordsTablesAndRecords) {
    // The GOTO's second word starts the next record; a configuration record lies above 64 KiB.
    std::string hex = Record(0, 0, {0x00, 0x07, 0x00, 0xEF}) + Record(4, 0, {0x00, 0xF0, 0x41, 0x42}) +
                      Record(0, 4, {0x00, 0x30}) + Record(0, 0, {0x55}) + ":00000001FF\n";
    auto r = build::RewriteListing(kListing, hex, {{"/p/a.c", "x--;\n\ngoto;\n"}});
    ASSERT_TRUE(r.ok()) << r.message();
    auto decf = build::TranslateInstruction(0x0700, 0), go = build::TranslateInstruction(0xEF00, 0xF000);
    ASSERT_TRUE(go.twoWord);
    auto image = ReadIntelHex(r->hex);
    ASSERT_TRUE(image.ok()) << image.message();  // checksums valid, end record present
    EXPECT_EQ(image->ByteAt(0) | image->ByteAt(1) << 8, decf.word);
    EXPECT_EQ(image->ByteAt(2) | image->ByteAt(3) << 8, go.word);
    EXPECT_EQ(image->ByteAt(4) | image->ByteAt(5) << 8, 0xF000);  // second word as it stands
    EXPECT_EQ(image->ByteAt(6), 0x41);                             // table bytes unchanged
    EXPECT_EQ(image->ByteAt(7), 0x42);
    EXPECT_FALSE(image->Has(0x300000));
    EXPECT_THAT(r->hex, Not(HasSubstr(":020000040030")));
    EXPECT_THAT(r->listing, HasSubstr("---- /p/a.c ----"));
    EXPECT_THAT(r->listing, HasSubstr("1:\t\t\t\tx--;\n  000000  " + Format("%04X", decf.word) + "\t\t\t\t" + decf.text));
    EXPECT_THAT(r->listing, HasSubstr("2:\t\t\t\t\n3:\t\t\t\tgoto;\n  000002  " + Format("%04X", go.word) + "  F000\t\t"));
    EXPECT_THAT(r->listing, Not(HasSubstr("NOP")));  // every code word was listed
    ASSERT_EQ(r->lines.size(), 2u);
    EXPECT_EQ(r->lines[1].line, 3);
    EXPECT_EQ(r->lines[1].address, 2u);
    EXPECT_THAT(build::Pic18DumpText(r->lines), HasSubstr("Line Number Table\nLine     Address  Symbol\n1       0x0     /p/a.c\n3       0x2     /p/a.c\n\n"));
}

// A byte table of odd length padded by a byte the listing does not show: the words after it
// (here in a later record) are still paired from their even addresses.
TEST(RewriteListing, UnlistedPaddingByteKeepsTheWordsAligned) {
    const char* listing =
        "    11  000000  0700               \tdecf\t_x,f,c\n"
        "    12  000002  41                 \tdb\t65\n"
        "    13  000010  0E05               \tmovlw\t5\n"
        "Symbol Table\n";
    std::string hex = Record(0, 0, {0x00, 0x07, 0x41, 0xFF}) + Record(0x10, 0, {0x05, 0x0E}) + ":00000001FF\n";
    auto r = build::RewriteListing(listing, hex, {});
    ASSERT_TRUE(r.ok()) << r.message();
    auto image = ReadIntelHex(r->hex);
    ASSERT_TRUE(image.ok()) << image.message();
    EXPECT_EQ(image->ByteAt(0) | image->ByteAt(1) << 8, build::TranslateInstruction(0x0700, 0).word);
    EXPECT_EQ(image->ByteAt(2), 0x41);
    EXPECT_EQ(image->ByteAt(3), 0xFF);  // the padding byte as it stands
    EXPECT_EQ(image->ByteAt(0x10) | image->ByteAt(0x11) << 8, build::TranslateInstruction(0x0E05, 0).word);
}

TEST(RewriteListing, BadInputWritesNothing) {
    std::string good = Record(0, 0, {0x00, 0x07}) + ":00000001FF\n";
    std::string listing = kListing;
    std::string cut = listing.substr(0, listing.find("Symbol Table"));
    std::string badSum = good;
    badSum[10] = badSum[10] == '0' ? '1' : '0';
    struct Case { std::string listing, hex; } cases[] = {
        {cut, good},                                   // listing cut short
        {listing, badSum},                             // wrong checksum
        {listing, Record(0, 0, {0x00, 0x07})},         // no end record
        {listing, ":0200000000\n:00000001FF\n"},      // record shorter than its count
        {listing, "garbage\n:00000001FF\n"},
        {listing, Record(0, 2, {0x10, 0x00}) + good},  // a segment address would be taken for code
        {listing, Record(0, 5, {0, 0, 0, 0}) + good},
        {listing, Record(0, 4, {0x00}) + good},         // extended address of one byte
    };
    for (const auto& c : cases) EXPECT_FALSE(build::RewriteListing(c.listing, c.hex, {}).ok()) << c.hex;
}

}  // namespace
}  // namespace qx::test
