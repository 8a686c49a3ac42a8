// The PIC18 -> family instruction translation: one case per row of the table (with operands
// chosen so that every kept field is non-zero), the two-word forms, and the words no row takes.
#include <gtest/gtest.h>

#include <vector>

#include "ide/build/c/translate_instruction.h"

namespace qx::test {
namespace {

using build::TranslateInstruction;

struct Case {
    uint16_t word;
    uint16_t second;
    uint16_t family;
    const char* text;  // '|' stands for the tab
    bool twoWord;
};

std::string Tabs(std::string s) {
    for (char& c : s)
        if (c == '|') c = '\t';
    return s;
}

// Every row of the table, including the examples the documentation of the translation gives.
const Case kCases[] = {
    // Control and table instructions.
    {0x0000, 0, 0x0000, "nop", false},       {0x0003, 0, 0x48A0, "bset|0xA0,4,0", false},
    {0x0004, 0, 0x0008, "clrwdt", false},    {0x0005, 0, 0x000A, "spush", false},
    {0x0006, 0, 0x0009, "spop", false},      {0x0007, 0, 0x000B, "daa", false},
    {0x0008, 0, 0x000C, "rdt|*", false},     {0x0009, 0, 0x000D, "rdt|*+", false},
    {0x000A, 0, 0x000E, "rdt|*-", false},    {0x000B, 0, 0x000F, "rdt|+*", false},
    {0x000C, 0, 0x0004, "wdt|*", false},     {0x000D, 0, 0x0005, "wdt|*+", false},
    {0x000E, 0, 0x0006, "wdt|*-", false},    {0x000F, 0, 0x0007, "wdt|+*", false},
    {0x0010, 0, 0x0020, "retie", false},     {0x0011, 0, 0x0021, "reties", false},
    {0x0012, 0, 0x0022, "return", false},    {0x0013, 0, 0x0023, "returns", false},
    {0x00FF, 0, 0x00CF, "sreset", false},
    // LFSR.
    {0xEE12, 0xF034, 0xDE12, "ldfsr|1,0x234", true},
    {0xEE2F, 0xF0FF, 0xDE2F, "ldfsr|2,0xFFF", true},
    {0xEE00, 0xF000, 0xDE00, "ldfsr|0,0x0", true},
    // Literals and short branches.
    {0x0105, 0, 0x0205, "bankbsr|0x5", false}, {0x08AB, 0, 0x03AB, "subia|0xAB", false},
    {0x0901, 0, 0x0601, "oria|0x1", false},    {0x0AFF, 0, 0x01FF, "xoria|0xFF", false},
    {0x0B0F, 0, 0x070F, "andia|0xF", false},   {0x0C30, 0, 0x0F30, "retia|0x30", false},
    {0x0D07, 0, 0x0E07, "mulia|0x7", false},   {0x0E05, 0, 0x0D05, "movia|0x5", false},
    {0x0E00, 0, 0x0D00, "movia|0x0", false},   {0x0F80, 0, 0x0C80, "addia|0x80", false},
    {0xE003, 0, 0xD003, "rjbz|0x3", false},    {0xE1FD, 0, 0xD1FD, "rjbnz|0xFD", false},
    {0xE210, 0, 0xD210, "rjbc|0x10", false},   {0xE311, 0, 0xD311, "rjbnc|0x11", false},
    {0xE4FE, 0, 0xD4FE, "rjbov|254", false},   {0xE512, 0, 0xD512, "rjbnov|0x12", false},
    {0xE613, 0, 0xD613, "rjbn|0x13", false},   {0xE714, 0, 0xD714, "rjbnn|0x14", false},
    {0xEF12, 0xF034, 0xDF12, "goto|0x3412", true},
    {0xEFFF, 0xFFFF, 0xDFFF, "goto|0xFFFFF", true},
    // Register instructions without destination (f, a).
    {0x0321, 0, 0x0521, "mular|0x21,1", false}, {0x6022, 0, 0x9022, "jlra|0x22,0", false},
    {0x6323, 0, 0x9323, "jera|0x23,1", false},  {0x6424, 0, 0x9424, "jgra|0x24,0", false},
    {0x6725, 0, 0x9725, "jrez|0x25,1", false},  {0x6826, 0, 0x9826, "setr|0x26,0", false},
    {0x6B27, 0, 0x9B27, "clrr|0x27,1", false},  {0x6C28, 0, 0x9C28, "negr|0x28,0", false},
    {0x6E80, 0, 0x9E80, "movar|0x80,0", false}, {0x6FFF, 0, 0x9FFF, "movar|0xFF,1", false},
    {0xEC34, 0xF012, 0xDC34, "call|0x1234,0", true},
    {0xED34, 0xF012, 0xDD34, "call|0x1234,1", true},
    // Register instructions with destination (f, d, a).
    {0x0641, 0, 0x0A41, "decr|0x41,1,0", false},  {0x1142, 0, 0x2142, "orar|0x42,0,1", false},
    {0x1743, 0, 0x2743, "andar|0x43,1,1", false}, {0x1844, 0, 0x2844, "xorar|0x44,0,0", false},
    {0x1E45, 0, 0x2E45, "comr|0x45,1,0", false},  {0x2146, 0, 0x1146, "adcar|0x46,0,1", false},
    {0x2601, 0, 0x1601, "addar|0x1,1,0", false},  {0x2A47, 0, 0x1A47, "incr|0x47,1,0", false},
    {0x2E48, 0, 0x1E48, "djzr|0x48,1,0", false},  {0x3249, 0, 0xC249, "rrcr|0x49,1,0", false},
    {0x364A, 0, 0xC64A, "rlcr|0x4A,1,0", false},  {0x3A4B, 0, 0xCA4B, "swapr|0x4B,1,0", false},
    {0x3F4C, 0, 0xCF4C, "jzr|0x4C,1,1", false},   {0x424D, 0, 0x824D, "rrncr|0x4D,1,0", false},
    {0x464E, 0, 0x864E, "rlncr|0x4E,1,0", false}, {0x4A4F, 0, 0x8A4F, "jnzr|0x4F,1,0", false},
    {0x4E50, 0, 0x8E50, "djnzr|0x50,1,0", false}, {0x5051, 0, 0xA051, "movr|0x51,0,0", false},
    {0x5652, 0, 0xA652, "sbcar|0x52,1,0", false}, {0x5A53, 0, 0xAA53, "sbcra|0x53,1,0", false},
    {0x5F54, 0, 0xAF54, "subra|0x54,1,1", false},
    // Relative branches.
    {0xD123, 0, 0xE123, "rgoto|0x123", false}, {0xD7FF, 0, 0xE7FF, "rgoto|0x7FF", false},
    {0xD805, 0, 0xE805, "rcall|0x5", false},   {0xDFFE, 0, 0xEFFE, "rcall|0x7FE", false},
    // Bit instructions and MOVFF.
    {0x7A05, 0, 0xBA05, "0xb000|0x5,5,0", false}, {0x8F81, 0, 0x4F81, "bset|0x81,7,1", false},
    {0x9282, 0, 0x6282, "bclr|0x82,1,0", false},  {0xA483, 0, 0x5483, "jbts1|0x83,2,0", false},
    {0xB784, 0, 0x7784, "jbts0|0x84,3,1", false},
    {0xC123, 0xF456, 0x3123, "movrr|0x123,0x456", true},
    {0xCFFF, 0xFFFF, 0x3FFF, "movrr|0xFFF,0xFFF", true},
};

TEST(TranslateInstruction, EveryRowOfTheTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << "word 0x" << c.word << " second 0x" << c.second);
        auto t = TranslateInstruction(c.word, c.second);
        EXPECT_EQ(t.word, c.family);
        EXPECT_EQ(t.text, Tabs(c.text));
        EXPECT_EQ(t.twoWord, c.twoWord);
    }
}

// Words that no row takes come back unchanged, without text or flag: second words of two-word
// instructions (top four bits all ones) and the unassigned codes.
TEST(TranslateInstruction, UnassignedWordsComeBackUnchanged) {
    for (uint16_t w : {0x0001, 0x0002, 0x0014, 0x0040, 0x00FE, 0xE800, 0xEA00, 0xEB12, 0xEE40, 0xEEC0,
                       0xF000, 0xF034, 0xFFFF}) {
        SCOPED_TRACE(testing::Message() << std::hex << "word 0x" << w);
        auto t = TranslateInstruction(w, 0xF000);
        EXPECT_EQ(t.word, w);
        EXPECT_TRUE(t.text.empty());
        EXPECT_FALSE(t.twoWord);
    }
}

// Over the whole word space: a word without text is unchanged, and no two PIC18 words give the
// same family word (rows do not overlap, every kept field lands where it belongs), except SLEEP,
// which is by definition the bit-set of bit 4 in register 0xA0.
TEST(TranslateInstruction, DistinctWordsStayDistinct) {
    std::vector<int> from(0x10000, -1);
    for (uint32_t w = 0; w <= 0xFFFF; ++w) {
        auto t = TranslateInstruction(static_cast<uint16_t>(w), 0xF000);
        if (t.text.empty()) {
            EXPECT_EQ(t.word, w);
            continue;
        }
        if (w == 0x0003) continue;
        EXPECT_EQ(from[t.word], -1) << std::hex << "0x" << w << " and 0x" << from[t.word] << " both give 0x" << t.word;
        from[t.word] = static_cast<int>(w);
    }
    EXPECT_EQ(from[0x48A0], 0x88A0);
}

}  // namespace
}  // namespace qx::test
