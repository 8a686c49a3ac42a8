// The 14-bit family core against gpsim: PIC16F887 programs (gpsim/pic14/) assembled with gpasm
// run on gpsim up to `done`; each word is put into its family form (the core's PIC14
// correspondence) and the program runs on our core to the same place. The general-purpose RAM
// of banks 0 and 1, W, FSR, PCLATH, the STATUS bits both model and the cycle count must agree.
#include <gtest/gtest.h>

#include <optional>

#include "standins/devices/core/qx_core.h"
#include "tests/common/temp_dir.h"
#include "tests/standins/devices/gpsim_referee.h"

namespace qx::test {
namespace {

using devsim::QxCore;
using isa::Core;

uint16_t Family(const char* mnemonic, isa::Operands ops, uint32_t at) {
    auto words = isa::Encode(*isa::FindRow(Core::k14, mnemonic), ops, at);
    return words ? (*words)[0] : 0;
}

// The family word for a PIC14 word at `at`, or nullopt for a word without one (CLRW, ...).
std::optional<uint16_t> FromPic14(uint16_t w, uint32_t at) {
    switch (w) {
        case 0x0000: return Family("NOP", {}, at);
        case 0x0008: return Family("RETURN", {}, at);
        case 0x0009: return Family("RETIE", {}, at);
        case 0x0064: return Family("CLRWDT", {}, at);
        case 0x1683: return Family("BANKBSR1", {}, at);  // BSF STATUS,RP0
        case 0x1283: return Family("BANKBSR0", {}, at);  // BCF STATUS,RP0
        default: break;
    }
    const uint32_t f = w & 0x7F, d = (w >> 7) & 1, b = (w >> 7) & 7, k = w & 0xFF;
    switch (w >> 12) {
        case 0: {
            static const char* const kByteOps[16] = {"MOVAR", "CLRR",  "SUBRA", "DECR", "ORAR", "ANDAR",
                                                     "XORAR", "ADDAR", "MOVR",  "COMR", "INCR", "DJZR",
                                                     "RRR",   "RLR",   "SWAPR", "JZR"};
            unsigned op = (w >> 8) & 0xF;
            if (op <= 1) {
                if (!d) return std::nullopt;
                return Family(kByteOps[op], {.f = f}, at);
            }
            return Family(kByteOps[op], {.f = f, .d = d}, at);
        }
        case 1: {
            static const char* const kBitOps[4] = {"BCLR", "BSET", "JBTS0", "JBTS1"};
            return Family(kBitOps[(w >> 10) & 3], {.f = f, .b = b}, at);
        }
        case 2: return Family(w & 0x800 ? "GOTO" : "CALL", {.addr = w & 0x7FFu}, at);
        default: {
            unsigned op = (w >> 8) & 0xF;
            if (op <= 3) return Family("MOVIA", {.k = k}, at);
            if (op <= 7) return Family("RETIA", {.k = k}, at);
            if (op == 8) return Family("ORIA", {.k = k}, at);
            if (op == 9) return Family("ANDIA", {.k = k}, at);
            if (op == 10) return Family("XORIA", {.k = k}, at);
            if (op == 12 || op == 13) return Family("SUBIA", {.k = k}, at);
            if (op >= 14) return Family("ADDIA", {.k = k}, at);
            return std::nullopt;
        }
    }
}

class Pic14AgainstGpsim : public ::testing::TestWithParam<const char*> {};

TEST_P(Pic14AgainstGpsim, SameRamRegistersAndCycles) {
    if (!GpsimAvailable()) GTEST_SKIP() << "gpsim or gpasm is not installed (scripts/setup.sh installs both)";
    TempDir work;
    fs::path source = fs::path(QX_TEST_DIR) / "gpsim" / "pic14" / (std::string(GetParam()) + ".asm");
    GpsimRun ref = RunOnGpsim(source, "16f887", work.path());
    ASSERT_TRUE(ref.error.empty()) << ref.error;

    QxCore core;
    core.Configure(Core::k14, 2048);
    uint32_t done = 0;
    for (const auto& [at, word] : ref.words) {
        if (at >= 0x2000) continue;  // configuration words
        auto family = FromPic14(word, at);
        ASSERT_TRUE(family.has_value()) << std::hex << "no family form for 0x" << word << " at 0x" << at;
        core.WriteProgramWord(at, *family);
        if (word == (0x2800 | at)) done = at;  // done: goto done
    }
    ASSERT_NE(done, 0u) << "the program has no `done goto done`";
    core.SetBreakpoint(done, true);
    uint64_t executed = 0;
    ASSERT_EQ(core.Run(1'000'000, -1, executed), devsim::CoreStop::Breakpoint);

    EXPECT_EQ(core.cycles(), ref.cycles);
    EXPECT_EQ(core.a(), ref.w) << "W";
    EXPECT_EQ(core.PeekData(QxCore::FSR0), ref.ram[0x04]) << "FSR";
    EXPECT_EQ(core.PeekData(QxCore::PCLATH), ref.ram[0x0A]) << "PCLATH";
    EXPECT_EQ(core.PeekData(QxCore::STATUS) & 0x1F, ref.ram[0x03] & 0x1F) << "STATUS";
    for (uint32_t bank : {0x00u, 0x80u})
        for (uint32_t a = bank + 0x20; a < bank + 0x70; ++a)
            EXPECT_EQ(core.PeekData(a), ref.ram[a]) << std::hex << "RAM 0x" << a;
}

INSTANTIATE_TEST_SUITE_P(Programs, Pic14AgainstGpsim,
                         ::testing::Values("arith", "rotate_skip", "tables", "indirect", "status_dest"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace qx::test
