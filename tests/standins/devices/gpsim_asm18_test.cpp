// The family assembler on the PIC18-like core against gpasm and gpsim: gpsim/asm18/ holds one
// program twice, as PIC18F4550 source (pic18_form.asm) and in family form (family_form.asm).
// What qxasm makes of the family form must be the translation of what gpasm makes of the PIC18
// form, word for word (relative branches, two-word instructions, access bits, byte-addressed
// labels), and it must leave the RAM that gpsim leaves when run on our core.
#include <gtest/gtest.h>

#include "common/platform/files.h"
#include "ide/build/c/translate_instruction.h"
#include "standins/devices/core/p18_core.h"
#include "standins/toolchain/asm/assembler.h"
#include "standins/toolchain/link/resolve.h"
#include "tests/common/temp_dir.h"
#include "tests/standins/devices/gpsim_referee.h"

namespace qx::test {
namespace {

using devsim::P18Core;

constexpr uint32_t kDataFromWord = 0x800;
constexpr uint32_t kProgramWords = 0x4000;

fs::path Fixture(const char* name) { return fs::path(QX_TEST_DIR) / "gpsim" / "asm18" / name; }

// The family program assembled in memory: its words by word address and the byte address of `done`.
struct Assembled {
    std::map<uint32_t, uint16_t> words;
    uint32_t done = 0;
};

Assembled AssembleFamilyForm() {
    Assembled out;
    const fs::path source = Fixture("family_form.asm");
    auto text = ReadFileBytes(source);
    EXPECT_TRUE(text.ok()) << source;
    if (!text) return out;
    tc::AsmOptions options;
    options.source = source.string();
    options.core = 18;
    tc::Diagnostics diag;
    auto obj = tc::AssembleText(*text, options, diag);
    for (const std::string& line : diag.lines()) ADD_FAILURE() << line;
    if (!obj) return out;
    std::vector<uint32_t> base;
    for (const tc::ObjSection& s : obj->sections) base.push_back(s.absolute ? s.start : 0);
    tc::ObjectSymbols symbols(*obj);
    const auto words = tc::ListingWords(*obj, obj->core, base, symbols.Lookup(base, nullptr));
    for (size_t i = 0; i < obj->items.size(); ++i) {
        const tc::ObjItem& it = obj->items[i];
        const uint32_t at = base[it.section] + it.offset;
        out.words[at] = words[i][0];
        if (it.kind == tc::ObjItem::kInsn && it.words == 2) out.words[at + 1] = words[i][1];
    }
    out.done = static_cast<uint32_t>(symbols.Value("done", base, nullptr).value_or(0));
    return out;
}

TEST(FamilyAssemblerAgainstGpasm, SameWordsAndSameRunAsThePic18Program) {
    if (!GpsimAvailable()) GTEST_SKIP() << "gpsim or gpasm is not installed (scripts/setup.sh installs both)";
    TempDir work;
    GpsimRun ref = RunOnGpsim(Fixture("pic18_form.asm"), "18f4550", work.path());
    ASSERT_TRUE(ref.error.empty()) << ref.error;
    const Assembled ours = AssembleFamilyForm();
    ASSERT_FALSE(ours.words.empty());

    // Word for word: gpasm's PIC18 words through the translation give qxasm's words.
    std::map<uint32_t, uint16_t> expected;
    for (auto it = ref.words.begin(); it != ref.words.end(); ++it) {
        const auto [at, word] = *it;
        if (at >= kProgramWords) continue;  // configuration words
        if (at >= kDataFromWord) {
            expected[at] = word;
            continue;
        }
        auto next = ref.words.find(at + 1);
        auto t = build::TranslateInstruction(word, next == ref.words.end() ? 0xFFFF : next->second);
        expected[at] = t.word;
        if (t.twoWord && next != ref.words.end()) {
            expected[at + 1] = next->second;
            ++it;
        }
    }
    for (const auto& [at, word] : expected) {
        auto found = ours.words.find(at);
        ASSERT_NE(found, ours.words.end()) << std::hex << "no word at byte 0x" << 2 * at;
        EXPECT_EQ(found->second, word) << std::hex << "byte address 0x" << 2 * at;
    }
    EXPECT_EQ(ours.words.size(), expected.size());

    // The same run: RAM, W and the registers both cores model.
    P18Core core;
    core.Configure(kProgramWords);
    for (const auto& [at, word] : ours.words) core.WriteProgramWord(at, word);
    ASSERT_NE(ours.done, 0u);
    uint64_t executed = 0;
    core.SetBreakpoint(ours.done, true);
    ASSERT_EQ(core.Run(100'000, -1, executed), devsim::CoreStop::Breakpoint);
    constexpr uint64_t kTableReads = 2;  // gpsim 0.31 counts TBLRD as one cycle, the PIC18 takes two
    EXPECT_EQ(core.cycles(), ref.cycles + kTableReads);
    EXPECT_EQ(core.a(), ref.w) << "W";
    for (uint32_t r : {P18Core::STATUS, P18Core::BSR, P18Core::FSR2L, P18Core::FSR2H, P18Core::PRODL,
                       P18Core::PRODH, P18Core::TABLAT, P18Core::TBLPTRL, P18Core::TBLPTRH})
        EXPECT_EQ(core.PeekData(r), ref.ram[r]) << std::hex << "SFR 0x" << r;
    for (uint32_t a = 0; a < 0x400; ++a) EXPECT_EQ(core.PeekData(a), ref.ram[a]) << std::hex << "RAM 0x" << a;
}

}  // namespace
}  // namespace qx::test
