// The writer-file and QXW layouts on their own: layout, check values, scrambling, parse errors.
#include "translator/burnfile/writer_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/device/cdevice.h"
#include "common/protect/protect.h"
#include "translator/burnfile/qxw_file.h"

namespace qx::burn {
namespace {

// A small fixed layout: key bytes 1 to 16 set to 0x31..0x40, a comment and chip name, a 48-byte
// writer option block of 0x11, three ROM sections whose headers declare 4 data bytes and whose
// first data byte is the record index, and an empty option section.
WriterFileLayout SampleLayout() {
    WriterFileLayout l;
    l.suffix = "QXP";
    l.created = {2026, 5, 17, 10, 20, 31, 450};
    for (int i = 1; i < 17; ++i) l.key[i] = static_cast<uint8_t>(0x30 + i);
    l.sections.push_back(TextSection(SECT_COMMENT, "hello"));
    l.sections.push_back(TextSection(SECT_CHIP_NAME, "BRN16"));
    l.sections.push_back({SECT_WRITER_OPTIONS, Bytes(48, 0x11)});
    for (int r = 0; r < 3; ++r) {
        HeaderBlock h{};
        Put32(&h[kHdrDataLength], 4);
        const uint8_t data[4] = {static_cast<uint8_t>(r), 2, 3, 4};
        l.sections.push_back(HeaderSection(SECT_ROM, h, data, 4));
    }
    l.sections.push_back(HeaderSection(SECT_OPTION, HeaderBlock{}, nullptr, 0));
    return l;
}

// Checks the 32-byte header. Marker 0xFF, suffix cut to four characters, version bytes, total
// length at 12, then the packed creation time. For 2026-05-17 10:20:31.450: byte 23 = (1+450)/10 =
// 45, time word = 10*2048+20*32+15 = 21135, date word = (2026-1980)*512+5*32+17 = 23729.
TEST(WriterFile, LayoutHeaderAndTable) {
    WriterFileLayout l = SampleLayout();
    l.suffix = "ABCDEF";
    WriterFileImage img = AssembleWriterFile(l);
    const Bytes& f = img.bytes;
    EXPECT_EQ(Get32(&f[0]), 0xFFu);
    EXPECT_EQ(std::string(f.begin() + 4, f.begin() + 8), "ABCD");
    EXPECT_EQ(Bytes(f.begin() + 8, f.begin() + 12), (Bytes{0, 1, 0, 1}));
    EXPECT_EQ(Get32(&f[12]), f.size());
    EXPECT_EQ(f[20], 0x80);
    EXPECT_EQ(Get16(&f[21]), 0x2000);
    EXPECT_EQ(f[23], (1 + 450) / 10);
    EXPECT_EQ(Get16(&f[24]), 10 * 2048 + 20 * 32 + 15);
    EXPECT_EQ(Get16(&f[26]), (2026 - 1980) * 512 + 5 * 32 + 17);
    const uint32_t n = Get32(&f[28]);
    // Two entries beyond the layout's sections: the key section, which comes first and whose data
    // opens the body, and the end entry that closes the table.
    ASSERT_EQ(n, l.sections.size() + 2);
    // Sections follow each other from 32 + 16 N; the end entry closes the table.
    uint32_t expected = 32 + 16 * n;
    // Entries are 16 bytes: type at 0, offset at 4, size at 8, 0xFFFFFFFF at 12. Offsets must run
    // on without gaps, so adding the sizes from the end of the table reaches the file size
    // exactly.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        EXPECT_EQ(Get32(&f[32 + 16 * i + 4]), expected);
        EXPECT_EQ(Get32(&f[32 + 16 * i + 12]), 0xFFFFFFFFu);
        expected += Get32(&f[32 + 16 * i + 8]);
    }
    EXPECT_EQ(Get32(&f[32 + 16 * (n - 1)]), 0xFFFFFFFFu);
    EXPECT_EQ(Get32(&f[32 + 16 * (n - 1) + 4]), 0u);
    EXPECT_EQ(expected, f.size());
    // The key section stays plain, the comment does not.
    EXPECT_EQ(Bytes(f.begin() + 32 + 16 * n, f.begin() + 32 + 16 * n + 17),
              Bytes(l.key.begin(), l.key.end()));
    EXPECT_NE(std::string(f.begin() + 32 + 16 * n + 17, f.begin() + 32 + 16 * n + 22), "hello");
}

// Each ROM and option section stores its own CRC at kHdrCrc, and romCheck is the XOR of those
// CRCs. Both romCheck and fileCheck are also written into the writer option block.
TEST(WriterFile, CheckValuesCoverWhatTheyShould) {
    WriterFileImage img = AssembleWriterFile(SampleLayout());
    auto parsed = ParseWriterFile(img.bytes);
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    uint16_t x = 0;
    for (const SectionEntry& e : parsed->entries) {
        if (e.type != SECT_ROM && e.type != SECT_OPTION) continue;
        Bytes s(parsed->Data(e), parsed->Data(e) + e.size);
        EXPECT_EQ(Get32(&s[kHdrCrc]), SectionCrc(s));
        x ^= SectionCrc(s);
    }
    EXPECT_EQ(img.romCheck, x);
    const SectionEntry* wo = parsed->Find(SECT_WRITER_OPTIONS);
    ASSERT_NE(wo, nullptr);
    EXPECT_EQ(Get16(parsed->Data(*wo) + kWoRomCheck), img.romCheck);
    EXPECT_EQ(Get16(parsed->Data(*wo) + kWoFileCheck), img.fileCheck);
    // R: the header seed, then every section but key and comment, bytes 44-47 as 0.
    Bytes seed(parsed->plain.begin(), parsed->plain.begin() + 32);
    // Zeroes bytes 12-19 (length and whole-file check) and 23-27 (creation time) in the seed, so
    // fileCheck depends on none of them.
    std::fill(seed.begin() + 12, seed.begin() + 20, 0);
    std::fill(seed.begin() + 23, seed.begin() + 28, 0);
    uint16_t r = Crc16(seed.data(), 32);
    // Starting at index 2 skips entries 0 and 1, the key and the comment.
    for (std::size_t i = 2; i < parsed->entries.size(); ++i) {
        Bytes s(parsed->Data(parsed->entries[i]),
                parsed->Data(parsed->entries[i]) + parsed->entries[i].size);
        if (parsed->entries[i].type == SECT_WRITER_OPTIONS)
            std::fill(s.begin() + 44, s.begin() + 48, 0);
        r = Crc16Update(r, s.data(), static_cast<long>(s.size()));
    }
    EXPECT_EQ(img.fileCheck, r);
}

// Only the time bytes may differ. wholeCheck is also equal, so the whole-file check must leave
// bytes 23-27 out as well.
TEST(WriterFile, CreationTimeChangesOnlyBytes23To27) {
    WriterFileLayout a = SampleLayout(), b = SampleLayout();
    b.created = {2027, 1, 2, 3, 4, 5, 6};
    WriterFileImage fa = AssembleWriterFile(a), fb = AssembleWriterFile(b);
    EXPECT_EQ(fa.wholeCheck, fb.wholeCheck);
    EXPECT_EQ(fa.fileCheck, fb.fileCheck);
    ASSERT_EQ(fa.bytes.size(), fb.bytes.size());
    for (std::size_t i = 0; i < fa.bytes.size(); ++i)
        if (i < 23 || i > 27) {
            EXPECT_EQ(fa.bytes[i], fb.bytes[i]) << "byte " << i;
        }
}

// With storeChecks off, the option block keeps its 0x11 fill where romCheck would go. fileCheck
// still matches the build that stores the checks, so writing them does not feed back into
// fileCheck.
TEST(WriterFile, FixedKeyModeLeavesChecksInTheOptionBlock) {
    WriterFileLayout l = SampleLayout();
    l.storeChecks = false;
    WriterFileImage img = AssembleWriterFile(l);
    auto parsed = ParseWriterFile(img.bytes);
    ASSERT_TRUE(parsed.ok());
    const SectionEntry* wo = parsed->Find(SECT_WRITER_OPTIONS);
    EXPECT_EQ(Get32(parsed->Data(*wo) + kWoRomCheck), 0x11111111u);
    EXPECT_EQ(img.fileCheck, AssembleWriterFile(SampleLayout()).fileCheck);
}

// Rewrites the whole-file check after tampering, so the parser gets past error 001.
void Reseal(Bytes& f) {
    // The whole-file check is the 32-bit value at offset 16.
    Put32(&f[16], WholeFileCheck(f));
}

// Each case damages a copy of a good file and expects a specific code. Cases that are not resealed
// stop at the whole-file check. Resealed ones get past it and fail on the table or key checks.
TEST(WriterFile, ParseRefusesHostileFiles) {
    const Bytes good = AssembleWriterFile(SampleLayout()).bytes;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        int code;
    };
    const Case cases[] = {
        {"shorter than a header", [](Bytes& f) { f.resize(20); }, kErrTruncated},
        {"truncated body", [](Bytes& f) { f.resize(f.size() - 3); }, kErrWholeCheck},
        {"flipped byte", [](Bytes& f) { f[f.size() - 1] ^= 1; }, kErrWholeCheck},
        {"table past the end",
         [](Bytes& f) {
             // A count of 0x10000000 puts the table far beyond the file, so the parse reports
             // truncation.
             Put32(&f[28], 0x10000000);
             Reseal(f);
         },
         kErrTruncated},
        {"count overflowing",
         [](Bytes& f) {
             // With 0xFFFFFFFF entries, 32 + 16 * count wraps in 32 bits, yet it is still reported
             // as truncated.
             Put32(&f[28], 0xFFFFFFFF);
             Reseal(f);
         },
         kErrTruncated},
        {"section past the end",
         [](Bytes& f) {
             // Entry 2's size now runs past the end of the file.
             Put32(&f[32 + 16 * 2 + 8], 0xFFFFFFF0);
             Reseal(f);
         },
         kErrBadTable},
        {"offset inside the table",
         [](Bytes& f) {
             // Offset 40 points back into the table itself.
             Put32(&f[32 + 16 * 2 + 4], 40);
             Reseal(f);
         },
         kErrBadTable},
        {"first entry not the key",
         [](Bytes& f) {
             Put32(&f[32], SECT_COMMENT);
             Reseal(f);
         },
         kErrNoKey},
        {"short key section",
         [](Bytes& f) {
             // A key section of 5 bytes is shorter than the 17 key bytes.
             Put32(&f[32 + 8], 5);
             Reseal(f);
         },
         kErrNoKey},
        {"no entries",
         [](Bytes& f) {
             // Zero entries is reported as truncation, not as a missing key.
             Put32(&f[28], 0);
             Reseal(f);
         },
         kErrTruncated},
    };
    for (const Case& c : cases) {
        Bytes f = good;
        c.damage(f);
        auto parsed = ParseWriterFile(f);
        ASSERT_FALSE(parsed.ok()) << c.name;
        EXPECT_EQ(parsed.error().code, c.code) << c.name;
    }
}

// Scrambling changes the file but leaves bytes 0-47 untouched. The 32-bit word at offset 32 is one
// of the inputs to the byte rule tested next.
TEST(Qxw, ScrambleAndDescrambleAreInverse) {
    Bytes f(80 + 700);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<uint8_t>(i * 7 + 3);
    Put32(&f[32], 0xA5C3F00Du);
    const Bytes plain = f;
    ScrambleQxw(f);
    EXPECT_NE(f, plain);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 48), Bytes(plain.begin(), plain.begin() + 48));
    DescrambleQxw(f);
    EXPECT_EQ(f, plain);
}

TEST(Qxw, DescramblingFollowsTheByteRule) {
    Bytes f(80, 0);
    Put32(&f[32], 0x80000001u);
    f[48] = 0x5A;
    uint8_t pair[2] = {48, 0};
    // The expected byte is built term by term: the stored 0x5A, the low byte of Crc16 over {48,
    // 0}, the XOR of bytes 0-47, 0x80, and bits 16-23 of the word at offset 32.
    uint8_t expected = 0x5A ^ static_cast<uint8_t>(Crc16(pair, 2)) ^ 0x01 /* XOR of bytes 0-47 */ ^
                       0x80 ^ static_cast<uint8_t>(0x80000001u >> 16);
    DescrambleQxw(f);
    EXPECT_EQ(f[48], expected);
}

// A name starting "Q6F514 " yields blank word 0x3FFF and "QX1A14 " yields 0xFFFF. StoreQxwChecks
// writes the file check at 30 and the program check at 28, and the blank word changes the program
// check.
TEST(Qxw, NameRuleAndCheckValues) {
    Bytes f(80 + 8, 0xFF);
    std::copy_n("Q6F514 ", 7, f.begin());
    EXPECT_EQ(QxwNameRuleBlankWord(f), 0x3FFF);
    std::copy_n("QX1A14 ", 7, f.begin());
    EXPECT_EQ(QxwNameRuleBlankWord(f), 0xFFFF);
    StoreQxwChecks(f, 0x3FFF);
    EXPECT_EQ(Get16(&f[30]), QxwFileCheck(f));
    EXPECT_EQ(Get16(&f[28]), QxwProgramCheck(f, 0x3FFF));
    EXPECT_NE(QxwProgramCheck(f, 0x3FFF), QxwProgramCheck(f, 0xFFFF));
    // Byte 50 counts with its top two bits only; bytes 72-79 not at all.
    Bytes g = f;
    // Flipping only the low six bits of byte 50 and all of byte 75 leaves the program check
    // unchanged.
    g[50] ^= 0x3F;
    g[75] ^= 0xFF;
    EXPECT_EQ(QxwProgramCheck(g, 0x3FFF), QxwProgramCheck(f, 0x3FFF));
}

}  // namespace
}  // namespace qx::burn
