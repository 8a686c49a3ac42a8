/*
 * Checks the Intel HEX reader and writer and the HexImage they share. Reading fills an image from
 * data records placed by segment and linear base records; errors name the line and, for files, the
 * file. Writing splits an image into records that read back to an equal image, and HexImage merges
 * runs as bytes are set and drops bytes past the 32-bit top.
 */
#include <gtest/gtest.h>

#include "common/hex/intel_hex.h"
#include "tests/common/temp_dir.h"

namespace qx {
namespace {

// ":020000021000EC" sets segment base 0x1000 × 16 = 0x10000, so the next record's offset 2 lands
// at 0x10002; ":020000040002F8" sets linear base 0x0002 << 16, so offset 0xFFFF lands at 0x2FFFF.
// Seven data bytes in all; text after the end record is not read, and CRLF gives the same image.
TEST(IntelHexRead, DataWithLfOrCrLfAndAddressRecords) {
    const std::string lf =
        ":0400100001020304E2\n"
        ":020000021000EC\n"       // segment base 0x10000
        ":02000200AABB97\n"
        ":0400000300001234B3\n"   // start segment address: ignored
        ":020000040002F8\n"       // linear base 0x20000
        ":01FFFF00CC35\n"
        ":00000001FF\n"
        "garbage after the end\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {lf, crlf}) {
        auto image = ReadIntelHex(text);
        ASSERT_TRUE(image.ok()) << image.message();
        EXPECT_EQ(image->Range(0x10, 0x14), (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(image->ByteAt(0x10002), 0xAA);
        EXPECT_EQ(image->ByteAt(0x10003), 0xBB);
        EXPECT_EQ(image->ByteAt(0x2FFFF), 0xCC);
        EXPECT_FALSE(image->Has(0x14));
        EXPECT_EQ(image->ByteCount(), 7u);
    }
}

TEST(IntelHexRead, BadRecordsAreRefusedWithTheirLineNumber) {
    const std::string good = ":0400100001020304E2\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"checksum", good + ":0400100001020304E3\n:00000001FF\n", "Line 2: checksum"},
        {"short", good + good + ":04001000010203\n:00000001FF\n", "Line 3: the record ends early"},
        {"too short for a header", ":0000\n", "Line 1: the record ends early"},
        {"too long", ":0400100001020304E2AA\n:00000001FF\n", "Line 1: the record length"},
        {"digit", good + ":04001000010G0304E2\n", "Line 2: invalid hexadecimal"},
        {"colon", "\n" + good + "0400100001020304E2\n", "Line 3: a record must start"},
        {"type", ":00000006FA\n", "Line 1: unknown record type 06"},
        {"segment length", ":0300000210000FDC\n", "Line 1: the record length"},
        {"no end", good, "Line 2: the end-of-file record is missing"},
        {"beyond 4 GiB", ":02000004FFFFFC\n:02FFFF00AABB9B\n:00000001FF\n", "Line 2: the data lies beyond"},
    };
    for (const Case& c : cases) {
        auto image = ReadIntelHex(c.text);
        ASSERT_FALSE(image.ok()) << c.what;
        EXPECT_NE(image.message().find(c.message), std::string::npos) << c.what << ": " << image.message();
    }
}

// Under HexOverlap::Refuse a byte may be set twice only with the same value; the same offset under
// another linear base is another address (0x10012); by default the later record wins.
TEST(IntelHexRead, ConflictingOverlapsAreRefusedWhenAsked) {
    const std::string first = ":0400100001020304E2\n";
    const std::string same = ":020011000203E8\n";      // 0x11-0x12 again with the same bytes
    const std::string other = ":020011000205E6\n";     // 0x12 becomes 05
    const std::string linear = ":020000040001F9\n:0100120005E8\n";  // 0x10012: another address
    const std::string end = ":00000001FF\n";
    EXPECT_TRUE(ReadIntelHex(first + same + linear + end, HexOverlap::Refuse).ok());
    auto refused = ReadIntelHex(first + other + end, HexOverlap::Refuse);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "Line 2: address 00000012 was set to 03 by an earlier record; this one sets 05.");
    auto later = ReadIntelHex(first + other + end);  // the default: the later record wins
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later->ByteAt(0x12), 0x05);
}

// 20 bytes from 0xFFF8 cross 0x10000: the first record stops at 0xFFFF, a linear base record for
// 0x0001 follows, and data resumes at offset 0; lines end in CRLF, and an empty image writes only
// the end record.
TEST(IntelHexWrite, SixteenByteRecordsLinearRecordsAndEnd) {
    HexImage image;
    std::vector<uint8_t> bytes(20);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    image.SetBytes(0xFFF8, bytes.data(), bytes.size());  // crosses 64 KiB
    EXPECT_EQ(WriteIntelHex(image),
              ":08FFF8000001020304050607E5\r\n"
              ":020000040001F9\r\n"
              ":0C00000008090A0B0C0D0E0F1011121352\r\n"
              ":00000001FF\r\n");
    auto back = ReadIntelHex(WriteIntelHex(image));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, image);
    EXPECT_EQ(WriteIntelHex(HexImage{}), ":00000001FF\r\n");
}

// Overlapping or merely touching runs merge; Range(first, end, fill) runs up to end exclusive and
// fills gaps with the given byte, here 0xEE at 9 and 22.
TEST(HexImage, OverlappingAndTouchingWritesMergeLaterWins) {
    HexImage image;
    const uint8_t a[] = {1, 1, 1, 1}, b[] = {2, 2}, c[] = {3, 3, 3, 3, 3, 3, 3, 3};
    image.SetBytes(10, a, 4);  // 10..13
    image.SetBytes(20, b, 2);  // 20..21
    image.SetBytes(14, b, 2);  // touches the first run: 10..15
    EXPECT_EQ(image.segments().size(), 2u);
    image.SetBytes(12, c, 8);  // 12..19 bridges both runs
    ASSERT_EQ(image.segments().size(), 1u);
    EXPECT_EQ(image.segments().begin()->first, 10u);
    EXPECT_EQ(image.Range(9, 23, 0xEE),
              (std::vector<uint8_t>{0xEE, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 0xEE}));
    // Only the first of the eight bytes fits at 0xFFFFFFFF, replacing the 9, so EndAddress is
    // 2^32.
    image.Set(0xFFFFFFFF, 9);
    image.SetBytes(0xFFFFFFFF, c, 8);  // bytes past the top are dropped
    EXPECT_EQ(image.EndAddress(), uint64_t{1} << 32);
    EXPECT_EQ(image.ByteAt(0xFFFFFFFF), 3);
}

// Images of real compilers read, and write back to text that reads to the same image.
TEST(IntelHexRead, RealCompilerOutputsRoundTrip) {
    // Set by the build and skipped when absent; every .hex below it must read, hold as many bytes
    // as its data records announce, and survive a write and reread.
    fs::path root = QX_REAL_FIXTURES;
    if (!fs::is_directory(root)) GTEST_SKIP() << "real fixtures not found at " << root;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".hex") continue;
        ++files;
        auto image = ReadIntelHexFile(entry.path());
        ASSERT_TRUE(image.ok()) << image.message();
        std::size_t dataBytes = 0;
        auto text = ReadFileBytes(entry.path());
        // Characters 7-8 after a colon are the record type; for type 00 the two digits after the
        // colon are the byte count.
        for (std::size_t pos = 0; (pos = text->find(':', pos)) != std::string::npos; ++pos)
            if (text->compare(pos + 7, 2, "00") == 0) dataBytes += std::stoul(text->substr(pos + 1, 2), nullptr, 16);
        EXPECT_EQ(image->ByteCount(), dataBytes) << entry.path();
        auto again = ReadIntelHex(WriteIntelHex(*image));
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(*again, *image) << entry.path();
    }
    EXPECT_GT(files, 0);
}

TEST(IntelHexRead, FileErrorsNameTheFile) {
    test::TempDir tmp;
    fs::path p = tmp.path() / "bad.hex";
    ASSERT_TRUE(WriteFileAtomic(p, ":00000001FE\r\n").ok());
    auto image = ReadIntelHexFile(p);
    ASSERT_FALSE(image.ok());
    EXPECT_NE(image.message().find("bad.hex"), std::string::npos);
    EXPECT_NE(image.message().find("Line 1"), std::string::npos);
}

}  // namespace
}  // namespace qx
