// The translation table, tried section by section in a fixed order; inside a section the
// patterns select on a mask of the first word and never overlap.
#include "ide/build/c/translate_instruction.h"

#include <array>
#include <cstdio>

namespace qx::build {
namespace {

// A PIC18 word whose masked value equals match becomes family plus the bits its table's mask
// clears, printed through format.
struct Row {
    uint16_t match;   // the masked PIC18 word
    uint16_t family;  // the family opcode the kept field is added to
    const char* format;
};

// Formats up to three unsigned values into a 64-byte buffer; longer text is cut by snprintf, and
// arguments the format does not use are ignored.
std::string Format(const char* format, unsigned x, unsigned y = 0, unsigned z = 0) {
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, x, y, z);
    return buffer.data();
}

// Searches `rows` for (word & mask); on a hit fills `out` through `make` and returns true.
template <std::size_t N, typename Make>
bool Lookup(const std::array<Row, N>& rows, uint16_t word, uint16_t mask, TranslatedInstruction& out, Make make) {
    // The first matching row is applied and the search stops; on a miss out is left untouched.
    for (const Row& row : rows) {
        if ((word & mask) != row.match) continue;
        make(row, out);
        return true;
    }
    return false;
}

// Matched on the whole word, so only these exact values hit and the family word is a fixed opcode
// with no operand.
constexpr std::array<Row, 18> kControl{{
    {0x0000, 0x0000, "nop"},      {0x0004, 0x0008, "clrwdt"},   {0x0005, 0x000A, "spush"},
    {0x0006, 0x0009, "spop"},     {0x0007, 0x000B, "daa"},      {0x0008, 0x000C, "rdt\t*"},
    {0x0009, 0x000D, "rdt\t*+"},  {0x000A, 0x000E, "rdt\t*-"},  {0x000B, 0x000F, "rdt\t+*"},
    {0x000C, 0x0004, "wdt\t*"},   {0x000D, 0x0005, "wdt\t*+"},  {0x000E, 0x0006, "wdt\t*-"},
    {0x000F, 0x0007, "wdt\t+*"},  {0x0010, 0x0020, "retie"},    {0x0011, 0x0021, "reties"},
    {0x0012, 0x0022, "return"},   {0x0013, 0x0023, "returns"},  {0x00FF, 0x00CF, "sreset"},
}};

// Matched on the high byte; the low byte is added to the family opcode and printed, except goto,
// which prints a 20-bit target built with the second word.
constexpr std::array<Row, 18> kLiteral{{
    {0x0100, 0x0200, "bankbsr\t0x%X"}, {0x0800, 0x0300, "subia\t0x%X"}, {0x0900, 0x0600, "oria\t0x%X"},
    {0x0A00, 0x0100, "xoria\t0x%X"},   {0x0B00, 0x0700, "andia\t0x%X"}, {0x0C00, 0x0F00, "retia\t0x%X"},
    {0x0D00, 0x0E00, "mulia\t0x%X"},   {0x0E00, 0x0D00, "movia\t0x%X"}, {0x0F00, 0x0C00, "addia\t0x%X"},
    {0xE000, 0xD000, "rjbz\t0x%X"},    {0xE100, 0xD100, "rjbnz\t0x%X"}, {0xE200, 0xD200, "rjbc\t0x%X"},
    {0xE300, 0xD300, "rjbnc\t0x%X"},   {0xE400, 0xD400, "rjbov\t%d"},   {0xE500, 0xD500, "rjbnov\t0x%X"},
    {0xE600, 0xD600, "rjbn\t0x%X"},    {0xE700, 0xD700, "rjbnn\t0x%X"}, {0xEF00, 0xDF00, "goto\t0x%X"},
}};

// Matched on the top seven bits; bits 0-8 are added to the family opcode, printing the register
// (or call's 20-bit target) and bit 8.
constexpr std::array<Row, 10> kRegister{{
    {0x0200, 0x0400, "mular\t0x%X,%d"}, {0x6000, 0x9000, "jlra\t0x%X,%d"},  {0x6200, 0x9200, "jera\t0x%X,%d"},
    {0x6400, 0x9400, "jgra\t0x%X,%d"},  {0x6600, 0x9600, "jrez\t0x%X,%d"},  {0x6800, 0x9800, "setr\t0x%X,%d"},
    {0x6A00, 0x9A00, "clrr\t0x%X,%d"},  {0x6C00, 0x9C00, "negr\t0x%X,%d"},  {0x6E00, 0x9E00, "movar\t0x%X,%d"},
    {0xEC00, 0xDC00, "call\t0x%X,%d"},
}};

// Matched on the top six bits; bits 0-9 are carried over. For example 0x0523 becomes 0x0800 +
// 0x123 = 0x0923 and prints decr 0x23,0,1: register 0x23, bit 9 = 0, bit 8 = 1.
constexpr std::array<Row, 21> kDestination{{
    {0x0400, 0x0800, "decr\t0x%X,%d,%d"},  {0x1000, 0x2000, "orar\t0x%X,%d,%d"},  {0x1400, 0x2400, "andar\t0x%X,%d,%d"},
    {0x1800, 0x2800, "xorar\t0x%X,%d,%d"}, {0x1C00, 0x2C00, "comr\t0x%X,%d,%d"},  {0x2000, 0x1000, "adcar\t0x%X,%d,%d"},
    {0x2400, 0x1400, "addar\t0x%X,%d,%d"}, {0x2800, 0x1800, "incr\t0x%X,%d,%d"},  {0x2C00, 0x1C00, "djzr\t0x%X,%d,%d"},
    {0x3000, 0xC000, "rrcr\t0x%X,%d,%d"},  {0x3400, 0xC400, "rlcr\t0x%X,%d,%d"},  {0x3800, 0xC800, "swapr\t0x%X,%d,%d"},
    {0x3C00, 0xCC00, "jzr\t0x%X,%d,%d"},   {0x4000, 0x8000, "rrncr\t0x%X,%d,%d"}, {0x4400, 0x8400, "rlncr\t0x%X,%d,%d"},
    {0x4800, 0x8800, "jnzr\t0x%X,%d,%d"},  {0x4C00, 0x8C00, "djnzr\t0x%X,%d,%d"}, {0x5000, 0xA000, "movr\t0x%X,%d,%d"},
    {0x5400, 0xA400, "sbcar\t0x%X,%d,%d"}, {0x5800, 0xA800, "sbcra\t0x%X,%d,%d"}, {0x5C00, 0xAC00, "subra\t0x%X,%d,%d"},
}};

// Matched on the top five bits; the 11-bit field is carried over and printed as it stands.
constexpr std::array<Row, 2> kRelative{{
    {0xD000, 0xE000, "rgoto\t0x%X"},
    {0xD800, 0xE800, "rcall\t0x%X"},
}};

// Matched on the top four bits; the low 12 bits are carried over, and movrr, the one two-word row
// here, prints both 12-bit fields.
constexpr std::array<Row, 6> kBit{{
    {0x7000, 0xB000, "0xb000\t0x%X,%d,%d"}, {0x8000, 0x4000, "bset\t0x%X,%d,%d"},
    {0x9000, 0x6000, "bclr\t0x%X,%d,%d"},   {0xA000, 0x5000, "jbts1\t0x%X,%d,%d"},
    {0xB000, 0x7000, "jbts0\t0x%X,%d,%d"},  {0xC000, 0x3000, "movrr\t0x%X,0x%X"},
}};

constexpr uint16_t kSleepAsBitSet = 0x88A0;  // SLEEP runs as setting bit 4 of register 0xA0

// Bit fields of a word: F is bits 0-7, A bit 8, D bit 9, B bits 9-11.
unsigned F(uint16_t w) { return w & 0xFFu; }
unsigned A(uint16_t w) { return (w >> 8) & 1u; }
unsigned D(uint16_t w) { return (w >> 9) & 1u; }
unsigned B(uint16_t w) { return (w >> 9) & 7u; }
// For goto 0xEF12 with second 0xF034: 0x034 * 256 + 0x12 = 0x3412.
unsigned A20(uint16_t w, uint16_t second) { return (second & 0xFFFu) * 256u + (w & 0xFFu); }

bool BitOrMove(uint16_t w, uint16_t second, TranslatedInstruction& out) {
    return Lookup(kBit, w, 0xF000, out, [&](const Row& row, TranslatedInstruction& t) {
        // Every bit row keeps the low 12 bits: 0x88A0 becomes 0x4000 + 0x8A0 = 0x48A0.
        t.word = static_cast<uint16_t>(row.family + (w & 0xFFF));
        if (row.match == 0xC000) {
            t.text = Format(row.format, w & 0xFFFu, second & 0xFFFu);
            t.twoWord = true;
        } else {
            t.text = Format(row.format, F(w), B(w), A(w));
        }
    });
}

}  // namespace

TranslatedInstruction TranslateInstruction(uint16_t w, uint16_t second) {
    TranslatedInstruction out;
    // 0x0003 is translated as the word 0x88A0, giving bset 0xA0,4,0 and family word 0x48A0.
    if (w == 0x0003) {
        BitOrMove(kSleepAsBitSet, second, out);
        return out;
    }
    // The tables run from the narrowest mask, the whole word, to the widest, the top four bits.
    if (Lookup(kControl, w, 0xFFFF, out, [](const Row& row, TranslatedInstruction& t) {
            t.word = row.family;
            t.text = row.format;
        }))
        return out;
    // For example 0xEE12 with second 0xF034 gives ldfsr 1,0x234 and family word 0xDE12: bits 4-5
    // give 1, and 0x2 * 256 + 0x34 = 0x234.
    if ((w & 0xFFC0) == 0xEE00) {
        out.word = static_cast<uint16_t>(0xDE00 + (w & 0x3F));
        out.text = Format("ldfsr\t%d,0x%X", (w >> 4) & 3u, (w & 0xFu) * 256u + (second & 0xFFu));
        out.twoWord = true;
        return out;
    }
    if (Lookup(kLiteral, w, 0xFF00, out, [&](const Row& row, TranslatedInstruction& t) {
            t.word = static_cast<uint16_t>(row.family + F(w));
            // Only goto in this table takes a second word.
            t.twoWord = row.match == 0xEF00;
            t.text = Format(row.format, t.twoWord ? A20(w, second) : F(w));
        }))
        return out;
    if (Lookup(kRegister, w, 0xFE00, out, [&](const Row& row, TranslatedInstruction& t) {
            t.word = static_cast<uint16_t>(row.family + (w & 0x1FF));
            t.twoWord = row.match == 0xEC00;
            t.text = Format(row.format, t.twoWord ? A20(w, second) : F(w), A(w));
        }))
        return out;
    if (Lookup(kDestination, w, 0xFC00, out, [&](const Row& row, TranslatedInstruction& t) {
            t.word = static_cast<uint16_t>(row.family + (w & 0x3FF));
            t.text = Format(row.format, F(w), D(w), A(w));
        }))
        return out;
    if (Lookup(kRelative, w, 0xF800, out, [&](const Row& row, TranslatedInstruction& t) {
            t.word = static_cast<uint16_t>(row.family + (w & 0x7FF));
            t.text = Format(row.format, w & 0x7FFu);
        }))
        return out;
    if (BitOrMove(w, second, out)) return out;
    // No row matched: the word passes through unchanged with empty text and twoWord false, and
    // RewriteListing writes it back as it stands.
    out.word = w;
    return out;
}

}  // namespace qx::build
