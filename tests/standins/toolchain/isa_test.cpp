// The family instruction table: encodings, decode round trips, and the mnemonics the editor
// and the PIC14 translation rely on.
#include <gtest/gtest.h>

#include <sstream>

#include "standins/toolchain/isa/isa.h"

namespace qx::isa {
namespace {

// Expected words for one instruction placed at address at. w2 is 0 for one-word rows, and the test
// reads element [1] in every case, so Encode's result must hold a second word even then.
struct EncodeCase {
    Core core;
    const char* mnemonic;
    Operands ops;
    uint32_t at;
    uint16_t w1;
    uint16_t w2;
};

// Worked examples: GOTO 0x2005 at 0x2100 gives 0x8000 | (0x2005 & 0x1FFF) = 0x8005. AGOTO 0x2345
// keeps the low byte 0x45 in word 1 (0x4C45) and 0x23 in word 2 (0xF023). ACALL 0x12345 carries
// 0x123 the same way, in 0xF123.
TEST(FamilyIsa, EncodesTheDocumentedWords) {
    const EncodeCase cases[] = {
        {Core::k16, "NOP", {}, 0, 0x0000, 0},
        {Core::k16, "RDT", {}, 0, 0x0004, 0},
        {Core::k16, "MOVIA", {.k = 0x5A}, 0, 0x025A, 0},
        {Core::k16, "RETIA", {.k = 0x41}, 0, 0x0941, 0},
        {Core::k16, "MOVAR", {.f = 0x20}, 0, 0x1020, 0},
        {Core::k16, "ADDAR", {.f = 0x02, .d = 1}, 0, 0x2102, 0},
        {Core::k16, "MOVR", {.f = 0x04, .d = 0}, 0, 0x3404, 0},
        {Core::k16, "JBTS0", {.f = 0x03, .b = 2}, 0, 0x7203, 0},
        {Core::k16, "BSET", {.f = 0xFF, .b = 7}, 0, 0x6FFF, 0},
        {Core::k16, "GOTO", {.addr = 0x2005}, 0x2100, 0x8005, 0},
        {Core::k16, "CALL", {.addr = 0x1FFF}, 0x0000, 0xBFFF, 0},
        {Core::k16, "AGOTO", {.addr = 0x2345}, 0x0010, 0x4C45, 0xF023},
        {Core::k16, "ACALL", {.addr = 0x12345}, 0x0010, 0x4D45, 0xF123},
        {Core::k16, "MOVIR", {.f = 0x30, .k = 0x99}, 0, 0x4E99, 0xF030},
        {Core::k14, "GOTO", {.addr = 0x7FF}, 0x10, 0x17FF, 0},
        {Core::k14, "ADDAR", {.f = 0x7F, .d = 1}, 0, 0x30FF, 0},
        {Core::k14, "BCLR", {.f = 0x03, .b = 7}, 0, 0x2383, 0},
        {Core::k14, "MOVAR", {.f = 0x21}, 0, 0x3F21, 0},
        {Core::k14, "CLRR", {.f = 0x21}, 0, 0x3FA1, 0},
    };
    for (const EncodeCase& c : cases) {
        // Rows are looked up by core and upper-case mnemonic; a null row stops the test before it
        // is dereferenced.
        const OpcodeRow* row = FindRow(c.core, c.mnemonic);
        ASSERT_NE(row, nullptr) << c.mnemonic;
        auto words = Encode(*row, c.ops, c.at);
        ASSERT_TRUE(words.ok()) << c.mnemonic << ": " << words.message();
        EXPECT_EQ((*words)[0], c.w1) << c.mnemonic;
        EXPECT_EQ((*words)[1], c.w2) << c.mnemonic;
    }
}

// Each rejection exceeds a field. MOVIA takes at most 0xFF. On the 14-bit core BSET takes a
// register up to 0x7F (the ADDAR 0x7F case encodes) and a bit number of 0 to 7.
TEST(FamilyIsa, RejectsOperandsThatDoNotFit) {
    const OpcodeRow* movia = FindRow(Core::k16, "MOVIA");
    EXPECT_FALSE(Encode(*movia, {.k = 0x100}, 0).ok());
    const OpcodeRow* bset = FindRow(Core::k14, "BSET");
    EXPECT_FALSE(Encode(*bset, {.f = 0x80, .b = 0}, 0).ok());
    EXPECT_FALSE(Encode(*bset, {.f = 0x10, .b = 8}, 0).ok());
    // Compare the encoding case: GOTO from 0x2100 to 0x2005 stays inside one 0x2000 block and
    // encodes, but from 0x1FFF to 0x2002 the target lies in the next block.
    const OpcodeRow* go = FindRow(Core::k16, "GOTO");
    EXPECT_FALSE(Encode(*go, {.addr = 0x2002}, 0x1FFF).ok());  // across word 0x2000
    EXPECT_EQ(FindRow(Core::k14, "AGOTO"), nullptr);
}

// The decode index maps every word to a row number in Table(), or -1 when no row claims it.
TEST(FamilyIsa, EveryRowDecodesToItselfAndIndexAgrees) {
    for (Core core : {Core::k14, Core::k16}) {
        const auto index = BuildDecodeIndex(core);
        const auto table = Table();
        for (size_t i = 0; i < table.size(); ++i) {
            const OpcodeRow& row = table[i];
            if (row.core != core) continue;
            // The row's own fixed bits, and those bits with every free bit set.
            const uint16_t full = static_cast<uint16_t>(row.fixed | (~row.mask & Layout(core).wordmask));
            // Decoding both extremes of a row's free bits must land on that row and nowhere else.
            // 0xF000 is passed as the second word so two-word rows can decode.
            for (uint16_t w : {row.fixed, full}) {
                ASSERT_EQ(index[w], static_cast<int16_t>(i)) << row.mnemonic << " " << std::hex << w;
                Decoded d = Decode(core, w, 0xF000);
                ASSERT_EQ(d.row, &row) << row.mnemonic;
            }
        }
        // 0xC000 belongs to no row on either core; on the 16-bit core it disassembles as "dw
        // 0xc000".
        EXPECT_EQ(index[0xC000], -1);
    }
    EXPECT_EQ(Decode(Core::k14, 0x4000, 0).row, nullptr);  // beyond 14 bits
}

TEST(FamilyIsa, DisassemblesWithAbsoluteTargets) {
    // The instruction's own address supplies the high bits: 0x8005 at 0x2100 prints as 0x2005, the
    // inverse of the encoding case.
    EXPECT_EQ(Disassemble(Core::k16, 0x8005, 0, 0x2100), "goto 0x2005");
    EXPECT_EQ(Disassemble(Core::k16, 0x2102, 0, 0), "addar 0x2, 1");
    EXPECT_EQ(Disassemble(Core::k16, 0x4C45, 0xF023, 0), "agoto 0x2345");
    EXPECT_EQ(Disassemble(Core::k16, 0xC000, 0, 0), "dw 0xc000");
}

// Some words appear twice in the editor list (xchar, push, pop, jcmpai, jcmpar) and are simply
// checked twice. IsMnemonic accepts lower case.
TEST(FamilyIsa, KnowsTheEditorKeywordsAndTheTranslationOutput) {
    std::istringstream editor(
        "addar adcar andar comr decr djzr incr jzr orar movr rlr rlrnc rrr rrrnc xorar movar "
        "clrr subar sbcar subra sbcra swapr mular jbts0 jbts1 bclr bset addia andia oria movia "
        "retia subia xoria adcia sbcia sbcai subai mulia rra rranc rla rlanc inca jza deca djza "
        "retie return rdt nop daa dsa call goto movra movir xchar xora xorr swapa jcmpai jcmpar "
        "jzra djzra push pop jnzr djnzr jcmpar jncmpar jgar jlar xchar jcmpai jncmpai push pop "
        "clrwdt agoto acall bankbsr0 bankbsr1 bankpc");
    for (std::string word; editor >> word;) EXPECT_TRUE(IsMnemonic(word)) << word;
    // What the PIC14 translation writes must exist on the 14-bit core too.
    std::istringstream pic14(
        "NOP RETURN RETIE CLRWDT MOVAR CLRR SUBRA DECR ORAR ANDAR XORAR ADDAR MOVR COMR INCR "
        "DJZR RRR RLR SWAPR JZR BCLR BSET JBTS0 JBTS1 CALL GOTO MOVIA RETIA ORIA ANDIA XORIA "
        "SUBIA ADDIA SUBAI RDT");
    // Every mnemonic the PIC14 translation emits needs a row on both cores, not only on the 14-bit
    // one.
    for (std::string word; pic14 >> word;) {
        EXPECT_NE(FindRow(Core::k14, word), nullptr) << word;
        EXPECT_NE(FindRow(Core::k16, word), nullptr) << word;
    }
}

}  // namespace
}  // namespace qx::isa
