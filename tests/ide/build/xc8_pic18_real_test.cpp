// The rewrite of real XC8 PIC18 builds, checked statically: every code word of XC8's image is
// the word TranslateInstruction gives, and decoded with the family's instruction set it names
// the same operation and fields as the PIC18 word did; data bytes keep their values; every C
// line lands on an address the rewritten image fills; configuration words stay out.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>

#include "common/hex/intel_hex.h"
#include "ide/build/c/translate_instruction.h"
#include "standins/toolchain/isa/isa.h"
#include "tests/ide/build/real_pic18_builds.h"

namespace qx::test {
namespace {

using isa::Insn;

// What a PIC18 word holds, by its own field layout.
enum class Shape : uint8_t { kNone, kTbl, kLit, kFA, kFDA, kFBA, kRel8, kRel11, kGoto, kCall, kLfsr, kMove };

struct Pic18Row {
    uint16_t mask, match;
    const char* name;  // PIC18 mnemonic
    Insn family;       // the family instruction it becomes
    Shape shape;
};

// The PIC18 instruction set, with the family instruction each one runs as.
constexpr Pic18Row kPic18[] = {
    {0xFFFF, 0x0000, "NOP", Insn::kNop, Shape::kNone},          {0xFFFF, 0x0004, "CLRWDT", Insn::kClrwdt, Shape::kNone},
    {0xFFFF, 0x0005, "PUSH", Insn::kSpush, Shape::kNone},       {0xFFFF, 0x0006, "POP", Insn::kSpop, Shape::kNone},
    {0xFFFF, 0x0007, "DAW", Insn::kDaa, Shape::kNone},          {0xFFFC, 0x0008, "TBLRD", Insn::kRdt, Shape::kTbl},
    {0xFFFC, 0x000C, "TBLWT", Insn::kWdt, Shape::kTbl},         {0xFFFF, 0x0010, "RETFIE", Insn::kRetie, Shape::kNone},
    {0xFFFF, 0x0011, "RETFIE FAST", Insn::kReties, Shape::kNone}, {0xFFFF, 0x0012, "RETURN", Insn::kReturn, Shape::kNone},
    {0xFFFF, 0x0013, "RETURN FAST", Insn::kReturns, Shape::kNone}, {0xFFFF, 0x00FF, "RESET", Insn::kSreset, Shape::kNone},
    {0xFF00, 0x0100, "MOVLB", Insn::kBankbsr, Shape::kLit},     {0xFE00, 0x0200, "MULWF", Insn::kMular, Shape::kFA},
    {0xFC00, 0x0400, "DECF", Insn::kDecr, Shape::kFDA},         {0xFF00, 0x0800, "SUBLW", Insn::kSubia, Shape::kLit},
    {0xFF00, 0x0900, "IORLW", Insn::kOria, Shape::kLit},        {0xFF00, 0x0A00, "XORLW", Insn::kXoria, Shape::kLit},
    {0xFF00, 0x0B00, "ANDLW", Insn::kAndia, Shape::kLit},       {0xFF00, 0x0C00, "RETLW", Insn::kRetia, Shape::kLit},
    {0xFF00, 0x0D00, "MULLW", Insn::kMulia, Shape::kLit},       {0xFF00, 0x0E00, "MOVLW", Insn::kMovia, Shape::kLit},
    {0xFF00, 0x0F00, "ADDLW", Insn::kAddia, Shape::kLit},       {0xFC00, 0x1000, "IORWF", Insn::kOrar, Shape::kFDA},
    {0xFC00, 0x1400, "ANDWF", Insn::kAndar, Shape::kFDA},       {0xFC00, 0x1800, "XORWF", Insn::kXorar, Shape::kFDA},
    {0xFC00, 0x1C00, "COMF", Insn::kComr, Shape::kFDA},         {0xFC00, 0x2000, "ADDWFC", Insn::kAdcar, Shape::kFDA},
    {0xFC00, 0x2400, "ADDWF", Insn::kAddar, Shape::kFDA},       {0xFC00, 0x2800, "INCF", Insn::kIncr, Shape::kFDA},
    {0xFC00, 0x2C00, "DECFSZ", Insn::kDjzr, Shape::kFDA},       {0xFC00, 0x3000, "RRCF", Insn::kRrcr, Shape::kFDA},
    {0xFC00, 0x3400, "RLCF", Insn::kRlcr, Shape::kFDA},         {0xFC00, 0x3800, "SWAPF", Insn::kSwapr, Shape::kFDA},
    {0xFC00, 0x3C00, "INCFSZ", Insn::kJzr, Shape::kFDA},        {0xFC00, 0x4000, "RRNCF", Insn::kRrncr, Shape::kFDA},
    {0xFC00, 0x4400, "RLNCF", Insn::kRlncr, Shape::kFDA},       {0xFC00, 0x4800, "INFSNZ", Insn::kJnzr, Shape::kFDA},
    {0xFC00, 0x4C00, "DCFSNZ", Insn::kDjnzr, Shape::kFDA},      {0xFC00, 0x5000, "MOVF", Insn::kMovr, Shape::kFDA},
    {0xFC00, 0x5400, "SUBFWB", Insn::kSbcar, Shape::kFDA},      {0xFC00, 0x5800, "SUBWFB", Insn::kSbcra, Shape::kFDA},
    {0xFC00, 0x5C00, "SUBWF", Insn::kSubra, Shape::kFDA},       {0xFE00, 0x6000, "CPFSLT", Insn::kJlra, Shape::kFA},
    {0xFE00, 0x6200, "CPFSEQ", Insn::kJera, Shape::kFA},        {0xFE00, 0x6400, "CPFSGT", Insn::kJgra, Shape::kFA},
    {0xFE00, 0x6600, "TSTFSZ", Insn::kJrez, Shape::kFA},        {0xFE00, 0x6800, "SETF", Insn::kSetr, Shape::kFA},
    {0xFE00, 0x6A00, "CLRF", Insn::kClrr, Shape::kFA},          {0xFE00, 0x6C00, "NEGF", Insn::kNegr, Shape::kFA},
    {0xFE00, 0x6E00, "MOVWF", Insn::kMovar, Shape::kFA},        {0xF000, 0x7000, "BTG", Insn::kBtg, Shape::kFBA},
    {0xF000, 0x8000, "BSF", Insn::kBset, Shape::kFBA},          {0xF000, 0x9000, "BCF", Insn::kBclr, Shape::kFBA},
    {0xF000, 0xA000, "BTFSS", Insn::kJbts1, Shape::kFBA},       {0xF000, 0xB000, "BTFSC", Insn::kJbts0, Shape::kFBA},
    {0xF000, 0xC000, "MOVFF", Insn::kMovrr, Shape::kMove},      {0xF800, 0xD000, "BRA", Insn::kRgoto, Shape::kRel11},
    {0xF800, 0xD800, "RCALL", Insn::kRcall, Shape::kRel11},     {0xFF00, 0xE000, "BZ", Insn::kRjbz, Shape::kRel8},
    {0xFF00, 0xE100, "BNZ", Insn::kRjbnz, Shape::kRel8},        {0xFF00, 0xE200, "BC", Insn::kRjbc, Shape::kRel8},
    {0xFF00, 0xE300, "BNC", Insn::kRjbnc, Shape::kRel8},        {0xFF00, 0xE400, "BOV", Insn::kRjbov, Shape::kRel8},
    {0xFF00, 0xE500, "BNOV", Insn::kRjbnov, Shape::kRel8},      {0xFF00, 0xE600, "BN", Insn::kRjbn, Shape::kRel8},
    {0xFF00, 0xE700, "BNN", Insn::kRjbnn, Shape::kRel8},        {0xFE00, 0xEC00, "CALL", Insn::kCall, Shape::kCall},
    {0xFFC0, 0xEE00, "LFSR", Insn::kLdfsr, Shape::kLfsr},       {0xFF00, 0xEF00, "GOTO", Insn::kGoto, Shape::kGoto},
    {0xF000, 0xF000, "NOP (second word)", Insn::kExt, Shape::kNone},
    // SLEEP runs as setting bit 4 of register 0xA0 (the family has no SLEEP word): below.
    {0xFFFF, 0x0003, "SLEEP", Insn::kBset, Shape::kFBA},
    // Words no PIC18 instruction uses pass as they stand: not expected in a real image.
    {0xFFFF, 0x0001, "-", Insn::kCount, Shape::kNone},          {0xFFFF, 0x0002, "-", Insn::kCount, Shape::kNone},
    {0xFF00, 0xE800, "-", Insn::kCount, Shape::kNone},          {0xFF00, 0xE900, "-", Insn::kCount, Shape::kNone},
    {0xFE00, 0xEA00, "-", Insn::kCount, Shape::kNone},
};

const Pic18Row* Pic18Decode(uint16_t w) {
    for (const Pic18Row& row : kPic18)
        if ((w & row.mask) == row.match) return &row;
    return nullptr;
}

// The PIC18 word's fields in the family decoder's terms.
isa::Operands Pic18Fields(const Pic18Row& row, uint16_t w, uint16_t second) {
    isa::Operands o;
    if (row.match == 0x0003) {  // SLEEP: bit 4 of 0xA0, access bank
        o.f = 0xA0;
        o.b = 4;
        return o;
    }
    switch (row.shape) {
        case Shape::kTbl: o.k = w & 3u; break;
        case Shape::kLit: o.k = w & 0xFFu; break;
        case Shape::kFA: o.f = w & 0xFFu, o.a = (w >> 8) & 1u; break;
        case Shape::kFDA: o.f = w & 0xFFu, o.d = (w >> 9) & 1u, o.a = (w >> 8) & 1u; break;
        case Shape::kFBA: o.f = w & 0xFFu, o.b = (w >> 9) & 7u, o.a = (w >> 8) & 1u; break;
        case Shape::kRel8: o.addr = w & 0xFFu; break;
        case Shape::kRel11: o.addr = w & 0x7FFu; break;
        case Shape::kGoto: o.addr = (second & 0xFFFu) << 8 | (w & 0xFFu); break;
        case Shape::kCall: o.addr = (second & 0xFFFu) << 8 | (w & 0xFFu), o.a = (w >> 8) & 1u; break;
        case Shape::kLfsr: o.f = (w >> 4) & 3u, o.k = (w & 0xFu) << 8 | (second & 0xFFu); break;
        case Shape::kMove: o.f = w & 0xFFFu, o.k = second & 0xFFFu; break;
        case Shape::kNone: break;
    }
    return o;
}

// The fields the family decoder fills for a row's form (the rest are not part of the word).
bool SameFields(Shape shape, const isa::Operands& want, const isa::Operands& got) {
    switch (shape) {
        case Shape::kNone: return true;
        case Shape::kTbl:
        case Shape::kLit: return want.k == got.k;
        case Shape::kFA: return want.f == got.f && want.a == got.a;
        case Shape::kFDA: return want.f == got.f && want.d == got.d && want.a == got.a;
        case Shape::kFBA: return want.f == got.f && want.b == got.b && want.a == got.a;
        case Shape::kRel8:
        case Shape::kRel11:
        case Shape::kGoto: return want.addr == got.addr;
        case Shape::kCall: return want.addr == got.addr && want.a == got.a;
        case Shape::kLfsr:
        case Shape::kMove: return want.f == got.f && want.k == got.k;
    }
    return false;
}

// The PIC18 decoder's own rows against a few words whose meaning is known from the data sheet,
// so that a wrong row here cannot make the oracle agree with a wrong translation.
TEST(Pic18Fields, KnownWordsDecode) {
    struct Case {
        uint16_t w, second;
        const char* name;
        uint32_t f, d, a, b, k, addr;
    };
    const Case cases[] = {
        {0x6E05, 0, "MOVWF", 5, 0, 0, 0, 0, 0},        {0x5201, 0, "MOVF", 1, 1, 0, 0, 0, 0},
        {0x2D10, 0, "DECFSZ", 0x10, 0, 1, 0, 0, 0},    {0x9E94, 0, "BCF", 0x94, 0, 0, 7, 0, 0},
        {0x0E2A, 0, "MOVLW", 0, 0, 0, 0, 0x2A, 0},     {0xEE21, 0xF034, "LFSR", 2, 0, 0, 0, 0x134, 0},
        {0xEF00, 0xF009, "GOTO", 0, 0, 0, 0, 0, 0x900}, {0xED12, 0xF003, "CALL", 0, 0, 1, 0, 0, 0x312},
        {0xC001, 0xF123, "MOVFF", 1, 0, 0, 0, 0x123, 0}, {0xD7FF, 0, "BRA", 0, 0, 0, 0, 0, 0x7FF},
        {0xE1FE, 0, "BNZ", 0, 0, 0, 0, 0, 0xFE},       {0x000A, 0, "TBLRD", 0, 0, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        const Pic18Row* row = Pic18Decode(c.w);
        ASSERT_NE(row, nullptr) << std::hex << c.w;
        EXPECT_STREQ(row->name, c.name) << std::hex << c.w;
        isa::Operands o = Pic18Fields(*row, c.w, c.second);
        EXPECT_EQ(o.f, c.f) << c.name;
        EXPECT_EQ(o.d, c.d) << c.name;
        EXPECT_EQ(o.a, c.a) << c.name;
        EXPECT_EQ(o.b, c.b) << c.name;
        EXPECT_EQ(o.k, c.k) << c.name;
        EXPECT_EQ(o.addr, c.addr) << c.name;
    }
}

class RealPic18Rewrite : public ::testing::TestWithParam<RealPic18Build> {};

TEST_P(RealPic18Rewrite, EveryWordTranslatedAndBack) {
    const RealPic18Build& b = GetParam();
    if (!fs::is_directory(RealPic18Folder(b))) GTEST_SKIP() << "real compiler outputs not found: " << RealPic18Folder(b);
    auto r = RewriteRealPic18(b);
    ASSERT_TRUE(r.rewritten.ok()) << r.rewritten.message();
    auto before = ReadIntelHex(r.hex), after = ReadIntelHex(r.rewritten->hex);
    ASSERT_TRUE(before.ok()) << before.message();
    ASSERT_TRUE(after.ok()) << after.message();  // every record well formed, every checksum right
    EXPECT_GT(r.rewritten->lines.size(), 30u);
    for (const auto& l : r.rewritten->lines) EXPECT_TRUE(after->Has(l.address)) << l.line;

    // db/dw bytes of the listing keep their values; the rest is translated word by word.
    std::regex data(R"(\s+[0-9]+\s+([0-9a-fA-F]{6})\s+[0-9a-fA-F]+\s+(db|dw))");
    std::set<uint32_t> dataBytes;
    for (std::sregex_iterator it(r.listing.begin(), r.listing.end(), data), end; it != end; ++it) {
        uint32_t a = static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16));
        dataBytes.insert(a);
        if ((*it)[2] == "dw") dataBytes.insert(a + 1);
    }
    int words = 0, unknown = 0, kept = 0;
    std::set<std::string> seen;
    for (const auto& [start, bytes] : before->segments()) {
        if (start >= 0x10000) continue;
        bool skipNext = false;
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            uint32_t a = start + static_cast<uint32_t>(i);
            // Table bytes, and a lone byte beside them (padding), keep their values; words
            // start at even addresses.
            if (dataBytes.count(a) || a % 2 != 0 || i + 1 == bytes.size() || dataBytes.count(a + 1)) {
                EXPECT_EQ(after->ByteAt(a), bytes[i]) << std::hex << a;
                ++kept;
                --i;  // go on from the next byte
                continue;
            }
            auto wordAt = [](const HexImage& image, uint32_t at) {
                return static_cast<uint16_t>(image.ByteAt(at) | image.ByteAt(at + 1) << 8);
            };
            uint16_t word = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
            uint16_t got = wordAt(*after, a);
            if (skipNext) {  // the second word of a two-word instruction is written unchanged
                EXPECT_EQ(got, word) << std::hex << a;
                skipNext = false;
                continue;
            }
            uint16_t second = i + 3 < bytes.size() ? static_cast<uint16_t>(bytes[i + 2] | bytes[i + 3] << 8) : 0;
            auto t = build::TranslateInstruction(word, second);
            EXPECT_EQ(got, t.word) << std::hex << a;
            skipNext = t.twoWord;
            ++words;

            // Back: the family word decoded names the PIC18 word's operation and fields.
            const Pic18Row* pic = Pic18Decode(word);
            ASSERT_NE(pic, nullptr) << std::hex << a << ": " << word;
            if (pic->family == Insn::kCount) {
                ++unknown;
                ADD_FAILURE() << std::hex << a << ": " << word << " is no PIC18 instruction";
                continue;
            }
            seen.insert(pic->name);
            isa::Decoded back = isa::Decode(isa::Core::k18, got, wordAt(*after, a + 2));
            ASSERT_NE(back.row, nullptr) << std::hex << a << ": " << got << " (" << pic->name << ") decodes to nothing";
            EXPECT_EQ(back.row->insn, pic->family) << std::hex << a << ": " << pic->name << " came back as " << back.row->mnemonic;
            EXPECT_TRUE(SameFields(pic->shape, Pic18Fields(*pic, word, second), back.ops))
                << std::hex << a << ": " << pic->name << " " << word << " -> " << got;
            EXPECT_EQ(back.row->words, t.twoWord ? 2 : 1) << std::hex << a << ": " << pic->name;
        }
    }
    EXPECT_GT(words, b.minWords);
    EXPECT_EQ(unknown, 0);
    EXPECT_GT(kept, 10) << "the image holds byte tables";
    EXPECT_GT(seen.size(), 30u) << "the image covers too few instructions to say much";
    EXPECT_FALSE(after->Has(0x300000));  // configuration words are not family code
}

INSTANTIATE_TEST_SUITE_P(Xc8, RealPic18Rewrite, ::testing::ValuesIn(RealPic18Builds()),
                         [](const auto& info) { return std::string(info.param.stem).substr(0, 8) == "template" ? "Xc8v121" : "Xc8v137"; });

}  // namespace
}  // namespace qx::test
