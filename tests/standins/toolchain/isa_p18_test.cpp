// The PIC18-like core's instruction table against the build's PIC18 translation: every PIC18
// word that translates must decode on this core to a row whose listing text is the
// translation's text and which encodes back to the same words.
#include <gtest/gtest.h>

#include "ide/build/c/translate_instruction.h"
#include "standins/toolchain/isa/isa.h"

namespace qx::isa {
namespace {

std::string Blanked(std::string text) {
    for (char& c : text) c = c == '\t' ? ' ' : c;
    return text;
}

TEST(P18Isa, EveryTranslatedWordDecodesPrintsAndEncodesBack) {
    constexpr uint16_t kSecond = 0xF2A5;
    int translated = 0;
    for (uint32_t pic18 = 0; pic18 <= 0xFFFF; ++pic18) {
        const auto t = build::TranslateInstruction(static_cast<uint16_t>(pic18), kSecond);
        if (t.text.empty()) continue;
        ++translated;
        const Decoded d = Decode(Core::k18, t.word, kSecond);
        ASSERT_NE(d.row, nullptr) << std::hex << "family word 0x" << t.word;
        ASSERT_EQ(d.row->words, t.twoWord ? 2 : 1) << t.text;
        ASSERT_EQ(Disassemble(Core::k18, t.word, kSecond, 0), Blanked(t.text)) << std::hex << t.word;
        auto back = Encode(*d.row, d.ops, 0);
        ASSERT_TRUE(back.ok()) << t.text << ": " << back.message();
        EXPECT_EQ((*back)[0], t.word) << t.text;
        if (t.twoWord) {  // LFSR's second word carries 8 bits of the literal only
            const bool lfsr = d.row->insn == Insn::kLdfsr;
            EXPECT_EQ((*back)[1], lfsr ? 0xF000 | (kSecond & 0xFF) : kSecond) << t.text;
        }
    }
    EXPECT_GT(translated, 59000);  // every translated word went through the loop
}

TEST(P18Isa, RowsDecodeToThemselvesAndLeaveTheRestUnassigned) {
    const auto index = BuildDecodeIndex(Core::k18);
    const auto table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        const OpcodeRow& row = table[i];
        if (row.core != Core::k18) continue;
        for (uint16_t w : {row.fixed, static_cast<uint16_t>(row.fixed | ~row.mask)})
            ASSERT_EQ(index[w], static_cast<int16_t>(i)) << row.mnemonic << " " << std::hex << w;
    }
    for (uint16_t unassigned : {0x0001, 0x0010, 0x00D0, 0xD800, 0xDBFF, 0x0024})
        EXPECT_EQ(Decode(Core::k18, unassigned, 0).row, nullptr) << std::hex << unassigned;
    EXPECT_EQ(Disassemble(Core::k18, 0xF034, 0, 0), "nop");  // a second word run on its own
    EXPECT_EQ(Disassemble(Core::k18, 0xD4FE, 0, 0), "rjbov 254");
    EXPECT_EQ(Disassemble(Core::k18, 0xBA05, 0, 0), "0xb000 0x5,5,0");
    for (const char* word : {"movia", "LDFSR", "rjbnov", "movrr", "reties", "spush", "rgoto"})
        EXPECT_TRUE(IsMnemonic(word)) << word;
    EXPECT_EQ(FindRow(Core::k18, "agoto"), nullptr);
    EXPECT_EQ(FindRow(Core::k16, "ldfsr"), nullptr);
}

}  // namespace
}  // namespace qx::isa
