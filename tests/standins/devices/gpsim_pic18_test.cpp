// The PIC18-like core against gpsim: PIC18F4550 programs (gpsim/pic18/) assembled with gpasm run
// on gpsim up to `done`; every instruction word goes through the build's TranslateInstruction
// (data from word 0x800 on, byte 0x1000, stays as it is) and the program runs on our core to
// the same place. General-purpose RAM, the special registers both model and the cycle count
// must agree.
#include <gtest/gtest.h>

#include "ide/build/c/translate_instruction.h"
#include "standins/devices/core/p18_core.h"
#include "tests/common/temp_dir.h"
#include "tests/standins/devices/gpsim_referee.h"

namespace qx::test {
namespace {

using devsim::P18Core;

constexpr uint32_t kDataFromWord = 0x800;
constexpr uint16_t kBraSelf = 0xD7FF;  // done: bra done

struct Program {
    const char* name;
    // gpsim 0.31 counts TBLRD as one cycle, the PIC18 takes two: the program's table reads.
    uint64_t tableReads = 0;
};

class Pic18AgainstGpsim : public ::testing::TestWithParam<Program> {};

TEST_P(Pic18AgainstGpsim, SameRamRegistersAndCycles) {
    if (!GpsimAvailable()) GTEST_SKIP() << "gpsim or gpasm is not installed (scripts/setup.sh installs both)";
    TempDir work;
    fs::path source = fs::path(QX_TEST_DIR) / "gpsim" / "pic18" / (std::string(GetParam().name) + ".asm");
    GpsimRun ref = RunOnGpsim(source, "18f4550", work.path());
    ASSERT_TRUE(ref.error.empty()) << ref.error;

    P18Core core;
    core.Configure(0x4000);
    uint32_t done = 0;
    for (auto it = ref.words.begin(); it != ref.words.end(); ++it) {
        auto [at, word] = *it;
        if (at >= 0x4000) continue;  // configuration words
        if (at >= kDataFromWord) {
            core.WriteProgramWord(at, word);
            continue;
        }
        auto next = ref.words.find(at + 1);
        auto t = build::TranslateInstruction(word, next == ref.words.end() ? 0xFFFF : next->second);
        core.WriteProgramWord(at, t.word);
        if (word == kBraSelf) done = 2 * at;
        if (t.twoWord && next != ref.words.end()) {
            core.WriteProgramWord(at + 1, next->second);
            ++it;
        }
    }
    ASSERT_NE(done, 0u) << "the program has no `done bra done`";
    uint64_t executed = 0;
    core.SetBreakpoint(done, true);
    ASSERT_EQ(core.Run(1'000'000, -1, executed), devsim::CoreStop::Breakpoint);

    EXPECT_EQ(core.cycles(), ref.cycles + GetParam().tableReads);
    EXPECT_EQ(core.a(), ref.w) << "W";
    for (uint32_t r : {P18Core::STATUS, P18Core::BSR, P18Core::FSR0L, P18Core::FSR0H, P18Core::FSR1L,
                       P18Core::FSR1H, P18Core::FSR2L, P18Core::FSR2H, P18Core::PRODL, P18Core::PRODH,
                       P18Core::TABLAT, P18Core::TBLPTRL, P18Core::TBLPTRH, P18Core::TBLPTRU, P18Core::PCLATH,
                       P18Core::PCLATU})
        EXPECT_EQ(core.PeekData(r), ref.ram[r]) << std::hex << "SFR 0x" << r;
    EXPECT_EQ(core.PeekData(P18Core::STKPTR) & 0x1F, ref.ram[P18Core::STKPTR] & 0x1F) << "STKPTR";
    for (uint32_t a = 0; a < 0x400; ++a) EXPECT_EQ(core.PeekData(a), ref.ram[a]) << std::hex << "RAM 0x" << a;
}

INSTANTIATE_TEST_SUITE_P(Programs, Pic18AgainstGpsim,
                         ::testing::Values(Program{"arith18"}, Program{"logic18"}, Program{"skips18"},
                                           Program{"indirect18"}, Program{"table18", 6}, Program{"interrupt18"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::test
