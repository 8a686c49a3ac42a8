// Every instruction of the family core against standins/toolchain/README.md (section 3): one
// row per case, the word encoded by the tool chain's table, one step, then A, the register
// 0x20 (or another checked cell), STATUS and PC compared.
#include <gtest/gtest.h>

#include <functional>

#include "standins/devices/core/qx_core.h"

namespace qx::devsim {
namespace {

using isa::Core;
using isa::Operands;
constexpr Core k16 = Core::k16;
constexpr Core k14 = Core::k14;
// S0 holds PD and TO, which every row starts and ends with except CLRWDT: that row starts from
// STATUS 0 and must set both. The expected flags are S0 with C, DC or Z ORed on.
constexpr uint8_t C = QxCore::C, DC = QxCore::DC, Z = QxCore::Z, S0 = QxCore::PD | QxCore::TO;

// One instruction checked in isolation: the word or words are encoded at `at`, the core starts
// there with the given A, data[0x20] and STATUS, takes one step, and is compared with the expected
// A, checked cell, full STATUS byte and PC.
struct Case {
    const char* mnemonic;
    Core core;
    // The address matters for paged jumps. A GOTO at 0x2010 to 0x2005 and a 14-bit GOTO at 0x410
    // to 0x405 both expect the target, so the page comes out right for the encoded word.
    uint32_t at;
    Operands ops;
    uint8_t a, r, status;             // before: A, data[0x20], STATUS
    uint8_t ea; int er; uint8_t est;  // after: A, data[check] (-1: not checked), STATUS
    uint32_t epc;
    // Runs after the standard pokes of A, 0x20 and STATUS, so anything it writes wins over them.
    // Examples are BSR, FSR0, the shadow registers or a pushed return address.
    std::function<void(QxCore&)> setup = {};
    uint16_t check = 0x20;            // the data cell compared with er
};

// d defaults to 1, which sends the result to the register. With d = 0 it goes to A: in the ADDAR
// F(0x20, 0) row, A 1 plus r 0x20 gives A 0x21 and leaves r at 0x20.
Operands F(uint32_t f, uint32_t d = 1) { return {.f = f, .d = d}; }
Operands B(uint32_t f, uint32_t b) { return {.f = f, .b = b}; }
Operands K(uint32_t k) { return {.k = k}; }
Operands Addr(uint32_t a) { return {.addr = a}; }
// Preloads one return address so RETURN, RETIE and RETIA have something to pop; those rows expect
// PC 0x40.
auto Push(uint32_t ret) { return [ret](QxCore& c) { c.Push(ret); }; }
auto Poke(uint16_t at, uint8_t v) { return [at, v](QxCore& c) { c.PokeData(at, v); }; }

// Skip rows expect PC 0x12, one word past the next one: JZA with A 0xFF increments to 0 and skips.
// A banked MOVAR with BSR 1 writes 0x20 + 0x100 = 0x120 on the 16-bit core and 0x20 + 0x80 = 0xA0
// on the 14-bit core. ADDAR to PCL adds A to the PCL of the next instruction: at 0x10 with A 2
// that is 0x11 + 2 = 0x13. At 0x20 with A 0xF0, 0x21 + 0xF0 = 0x111 sets C, and PCLATH is checked
// as 1.
const Case kCases[] = {
    // Shared group.
    {"NOP", k16, 0x10, {}, 1, 0, S0, 1, -1, S0, 0x11},
    {"CLRWDT", k16, 0x10, {}, 0, 0, 0, 0, -1, S0, 0x11},
    {"RETURN", k16, 0x10, {}, 0, 0, S0, 0, -1, S0, 0x40, Push(0x40)},
    {"RETIE", k16, 0x10, {}, 0, 0, S0, 0, -1, S0 | QxCore::GIE, 0x40, Push(0x40)},
    {"RETIA", k14, 0x10, K(7), 0, 0, S0, 7, -1, S0, 0x40, Push(0x40)},
    {"RDT", k16, 0x10, {}, 0, 0, S0, 0x34, 0x12, S0, 0x11,
     [](QxCore& c) { c.PokeData(QxCore::FSR0, 0x30); c.WriteProgramWord(0x30, 0x1234); }, QxCore::TBLH},
    {"DAA", k16, 0x10, {}, 0x0F, 0, S0, 0x15, -1, S0, 0x11},
    {"DAA", k16, 0x10, {}, 0x9A, 0, S0, 0x00, -1, S0 | C, 0x11},
    {"DSA", k16, 0x10, {}, 0x0F, 0, S0 | C, 0x09, -1, S0 | C, 0x11},
    {"DSA", k16, 0x10, {}, 0xF9, 0, S0 | DC, 0x99, -1, S0 | DC, 0x11},
    {"POP", k16, 0x10, {}, 0, 0, S0, 0x42, -1, S0 | Z, 0x11, [](QxCore& c) { c.shadow_ = {0x42, S0 | Z}; }},
    {"BANKBSR1", k16, 0x10, {}, 0, 0, S0, 0, 1, S0, 0x11, {}, QxCore::BSR},
    {"BANKBSR0", k16, 0x10, {}, 0, 0, S0, 0, 0, S0, 0x11, Poke(QxCore::BSR, 1), QxCore::BSR},
    {"RRA", k16, 0x10, {}, 0x01, 0, S0, 0x00, -1, S0 | C, 0x11},
    {"RRANC", k16, 0x10, {}, 0x01, 0, S0, 0x80, -1, S0, 0x11},
    {"RLA", k16, 0x10, {}, 0x80, 0, S0 | C, 0x01, -1, S0 | C, 0x11},
    {"RLANC", k16, 0x10, {}, 0x81, 0, S0, 0x03, -1, S0, 0x11},
    {"INCA", k16, 0x10, {}, 0xFF, 0, S0, 0x00, -1, S0 | Z, 0x11},
    {"DECA", k16, 0x10, {}, 0x01, 0, S0, 0x00, -1, S0 | Z, 0x11},
    {"SWAPA", k16, 0x10, {}, 0x12, 0, S0, 0x21, -1, S0, 0x11},
    {"JZA", k16, 0x10, {}, 0xFF, 0, S0, 0x00, -1, S0, 0x12},
    {"DJZA", k16, 0x10, {}, 0x02, 0, S0, 0x01, -1, S0, 0x11},
    {"BANKPC", k16, 0x10, K(3), 0, 0, S0, 0, 3, S0, 0x11, {}, QxCore::PCLATH},
    {"MOVIA", k14, 0x10, K(0x5A), 0, 0, S0, 0x5A, -1, S0, 0x11},
    {"ADDIA", k16, 0x10, K(0x01), 0xFF, 0, S0, 0x00, -1, S0 | C | DC | Z, 0x11},
    {"ADDIA", k16, 0x10, K(0x10), 0x0F, 0, S0, 0x1F, -1, S0, 0x11},
    {"SUBIA", k16, 0x10, K(5), 3, 0, S0, 2, -1, S0 | C | DC, 0x11},
    {"SUBAI", k16, 0x10, K(5), 3, 0, S0, 0xFE, -1, S0, 0x11},
    {"ANDIA", k16, 0x10, K(0x0F), 0xF0, 0, S0, 0x00, -1, S0 | Z, 0x11},
    {"ORIA", k16, 0x10, K(0x0F), 0xF0, 0, S0 | Z, 0xFF, -1, S0, 0x11},
    {"XORIA", k16, 0x10, K(0xFF), 0xFF, 0, S0, 0x00, -1, S0 | Z, 0x11},
    {"ADCIA", k16, 0x10, K(1), 1, 0, S0 | C, 3, -1, S0, 0x11},
    {"SBCIA", k16, 0x10, K(5), 3, 0, S0, 1, -1, S0 | C | DC, 0x11},
    {"SBCAI", k16, 0x10, K(1), 3, 0, S0, 1, -1, S0 | C | DC, 0x11},
    {"MULIA", k16, 0x10, K(0x10), 0x20, 0, S0, 0x20, 0x02, S0, 0x11, {}, QxCore::PRODH},
    {"JCMPAI", k16, 0x10, K(3), 3, 0, S0, 3, -1, S0, 0x12},
    {"JNCMPAI", k16, 0x10, K(3), 3, 0, S0, 3, -1, S0, 0x11},
    // 16-bit core register group.
    {"MOVAR", k16, 0x10, F(0x20), 0x55, 0, S0, 0x55, 0x55, S0, 0x11},
    {"CLRR", k16, 0x10, F(0x20), 0, 0x55, S0, 0, 0x00, S0 | Z, 0x11},
    {"MULAR", k16, 0x10, F(0x20), 3, 5, S0, 3, 15, S0, 0x11, {}, QxCore::PRODL},
    {"XCHAR", k16, 0x10, F(0x20), 1, 2, S0, 2, 1, S0, 0x11},
    {"MOVRA", k16, 0x10, F(0x20), 5, 0, S0, 0, 0, S0, 0x11},
    {"JCMPAR", k16, 0x10, F(0x20), 7, 7, S0, 7, 7, S0, 0x12},
    {"JNCMPAR", k16, 0x10, F(0x20), 7, 7, S0, 7, 7, S0, 0x11},
    {"JGAR", k16, 0x10, F(0x20), 8, 7, S0, 8, 7, S0, 0x12},
    {"JLAR", k16, 0x10, F(0x20), 8, 7, S0, 8, 7, S0, 0x11},
    {"ADDAR", k16, 0x10, F(0x20), 1, 0xFF, S0, 1, 0x00, S0 | C | DC | Z, 0x11},
    {"ADDAR", k16, 0x10, F(0x20, 0), 1, 0x20, S0, 0x21, 0x20, S0, 0x11},
    {"ADCAR", k16, 0x10, F(0x20), 1, 1, S0 | C, 1, 3, S0, 0x11},
    {"SUBAR", k16, 0x10, F(0x20), 5, 3, S0, 5, 2, S0 | C | DC, 0x11},
    {"SUBRA", k16, 0x10, F(0x20), 3, 5, S0, 3, 2, S0 | C | DC, 0x11},
    {"SUBRA", k16, 0x10, F(0x20), 5, 3, S0, 5, 0xFE, S0, 0x11},
    {"SBCAR", k16, 0x10, F(0x20), 5, 3, S0, 5, 1, S0 | C | DC, 0x11},
    {"SBCRA", k16, 0x10, F(0x20), 3, 5, S0, 3, 1, S0 | C | DC, 0x11},
    {"ANDAR", k16, 0x10, F(0x20), 0x0F, 0xF0, S0, 0x0F, 0x00, S0 | Z, 0x11},
    {"ORAR", k16, 0x10, F(0x20, 0), 0x0F, 0xF0, S0, 0xFF, 0xF0, S0, 0x11},
    {"XORAR", k16, 0x10, F(0x20), 0xFF, 0x0F, S0, 0xFF, 0xF0, S0, 0x11},
    {"COMR", k16, 0x10, F(0x20), 0, 0xFF, S0, 0, 0x00, S0 | Z, 0x11},
    {"MOVR", k16, 0x10, F(0x20, 0), 9, 0, S0, 0, 0, S0 | Z, 0x11},
    {"INCR", k16, 0x10, F(0x20), 0, 0xFF, S0, 0, 0x00, S0 | Z, 0x11},
    {"DECR", k16, 0x10, F(0x20, 0), 7, 1, S0, 0, 1, S0 | Z, 0x11},
    {"JZR", k16, 0x10, F(0x20), 0, 0xFF, S0, 0, 0x00, S0, 0x12},
    {"DJZR", k16, 0x10, F(0x20), 0, 2, S0, 0, 1, S0, 0x11},
    {"JNZR", k16, 0x10, F(0x20), 0, 0, S0, 0, 1, S0, 0x12},
    {"DJNZR", k16, 0x10, F(0x20, 0), 9, 1, S0, 0, 1, S0, 0x11},
    {"RLR", k16, 0x10, F(0x20), 0, 0x80, S0, 0, 0x00, S0 | C, 0x11},
    {"RRR", k16, 0x10, F(0x20), 0, 0x01, S0 | C, 0, 0x80, S0 | C, 0x11},
    {"RLRNC", k16, 0x10, F(0x20), 0, 0x80, S0, 0, 0x01, S0, 0x11},
    {"RRRNC", k16, 0x10, F(0x20), 0, 0x01, S0, 0, 0x80, S0, 0x11},
    {"SWAPR", k16, 0x10, F(0x20), 0, 0xAB, S0, 0, 0xBA, S0, 0x11},
    {"AGOTO", k16, 0x10, Addr(0x1234), 0, 0, S0, 0, -1, S0, 0x1234},
    {"ACALL", k16, 0x10, Addr(0x1234), 0, 0, S0, 0, -1, S0, 0x1234},
    {"MOVIR", k16, 0x10, {.f = 0x20, .k = 0x99}, 0, 0, S0, 0, 0x99, S0, 0x12},
    {"BCLR", k16, 0x10, B(0x20, 7), 0, 0xFF, S0, 0, 0x7F, S0, 0x11},
    {"BSET", k16, 0x10, B(0x20, 0), 0, 0x00, S0, 0, 0x01, S0, 0x11},
    {"JBTS0", k16, 0x10, B(0x20, 0), 0, 0x00, S0, 0, 0x00, S0, 0x12},
    {"JBTS1", k16, 0x10, B(0x20, 0), 0, 0x00, S0, 0, 0x00, S0, 0x11},
    {"GOTO", k16, 0x2010, Addr(0x2005), 0, 0, S0, 0, -1, S0, 0x2005},
    {"CALL", k16, 0x2010, Addr(0x2005), 0, 0, S0, 0, -1, S0, 0x2005},
    // 14-bit core encodings.
    {"GOTO", k14, 0x410, Addr(0x405), 0, 0, S0, 0, -1, S0, 0x405},
    {"ADDAR", k14, 0x10, F(0x20), 2, 3, S0, 2, 5, S0, 0x11},
    {"MOVAR", k14, 0x10, F(0x20), 0x66, 0, S0, 0x66, 0x66, S0, 0x11},
    {"CLRR", k14, 0x10, F(0x20), 0, 0x66, S0, 0, 0x00, S0 | Z, 0x11},
    {"BSET", k14, 0x10, B(0x20, 3), 0, 0, S0, 0, 0x08, S0, 0x11},
    {"JBTS1", k14, 0x10, B(0x20, 3), 0, 0x08, S0, 0, 0x08, S0, 0x12},
    {"SWAPR", k14, 0x10, F(0x20, 0), 0, 0x12, S0, 0x21, 0x12, S0, 0x11},
    // Banks, indirect addressing and computed jumps.
    {"MOVAR", k16, 0x10, F(0x20), 0x31, 0, S0, 0x31, 0x31, S0, 0x11, Poke(QxCore::BSR, 1), 0x120},
    {"MOVAR", k14, 0x10, F(0x20), 0x32, 0, S0, 0x32, 0x32, S0, 0x11, Poke(QxCore::BSR, 1), 0xA0},
    // STATUS as a destination: the flags the instruction sets win, TO and PD cannot be written.
    {"MOVAR", k16, 0x10, F(QxCore::STATUS), 0x01, 0, S0, 0x01, -1, S0 | C, 0x11, Poke(QxCore::BSR, 1)},
    {"MOVAR", k16, 0x10, F(QxCore::STATUS), 0xE0, 0, S0, 0xE0, -1, S0 | QxCore::GIE, 0x11},
    {"CLRR", k16, 0x10, F(QxCore::STATUS), 0, 0, S0 | C | DC, 0, -1, S0 | Z, 0x11},
    {"INCR", k14, 0x10, F(QxCore::STATUS), 0, 0, S0, 0, -1, S0 | C, 0x11},
    {"ADDAR", k16, 0x10, F(QxCore::STATUS), 0xE8, 0, S0, 0xE8, -1, S0 | C | DC | Z, 0x11},
    {"BCLR", k16, 0x10, B(QxCore::STATUS, 4), 0, 0, S0, 0, -1, S0, 0x11},
    // Indirect access to a core register acts as the direct access (in every bank's place).
    {"MOVAR", k16, 0x10, F(QxCore::INDF), 0x40, 0, S0, 0x40, -1, S0, 0x40, Poke(QxCore::FSR0, QxCore::PCL)},
    {"MOVR", k16, 0x10, F(QxCore::INDF, 0), 0, 0, S0 | C, S0 | C, -1, S0 | C, 0x11, Poke(QxCore::FSR0, QxCore::STATUS)},
    {"MOVAR", k14, 0x10, F(QxCore::INDF), 0x01, 0, S0, 0x01, 0, S0 | C, 0x11, Poke(QxCore::FSR0, 0x83), 0x83},
    {"MOVR", k14, 0x10, F(QxCore::INDF, 0), 0, 0, S0, 0, 0, S0 | Z, 0x11, Poke(QxCore::FSR0, 0x80), 0x80},
    {"MOVAR", k16, 0x10, F(QxCore::INDF), 0x44, 0, S0, 0x44, 0x44, S0, 0x11, Poke(QxCore::FSR0, 0x30), 0x30},
    {"MOVR", k16, 0x10, F(QxCore::INDF, 0), 0x44, 0, S0, 0x00, -1, S0 | Z, 0x11},
    {"ADDAR", k16, 0x10, F(QxCore::PCL), 2, 0, S0, 2, -1, S0, 0x13},
    {"ADDAR", k16, 0x20, F(QxCore::PCL), 0xF0, 0, S0, 0xF0, 1, S0 | C, 0x111, {}, QxCore::PCLATH},
    {"MOVR", k16, 0x10, F(QxCore::FSR0, 0), 0, 0, S0, 0x7E, -1, S0, 0x11, Poke(QxCore::FSR0, 0x7E)},
};

TEST(QxCore, EveryInstructionAsDocumented) {
    for (const Case& c : kCases) {
        // Names the failing row in the output; the 14-bit tag tells rows apart that share a
        // mnemonic.
        SCOPED_TRACE(std::string(c.mnemonic) + (c.core == k14 ? " (14-bit)" : ""));
        QxCore core;
        // 0x4000 words on the 16-bit core so targets such as 0x1234 and 0x2010 fit in program
        // memory.
        core.Configure(c.core, c.core == k14 ? 2048 : 0x4000);
        const isa::OpcodeRow* row = isa::FindRow(c.core, c.mnemonic);
        ASSERT_NE(row, nullptr);
        auto words = isa::Encode(*row, c.ops, c.at);
        ASSERT_TRUE(words.ok()) << words.message();
        // Two-word instructions such as AGOTO, ACALL and MOVIR are laid out in consecutive
        // addresses from `at`.
        for (int i = 0; i < row->words; ++i) core.WriteProgramWord(c.at + i, (*words)[i]);
        core.SetPc(c.at);
        core.SetA(c.a);
        core.PokeData(0x20, c.r);
        // STATUS is poked last of the standard values, but before setup. A row like the
        // STATUS-destination MOVAR can then still change banks through BSR.
        core.PokeData(QxCore::STATUS, c.status);
        if (c.setup) c.setup(core);
        // Exactly one step, so multi-cycle instructions and skips must finish within it.
        core.Step();
        EXPECT_EQ(core.a(), c.ea);
        // Rows with er of -1 skip this check; they are the ones whose result is not in a plain
        // data cell.
        if (c.er >= 0) {
            EXPECT_EQ(core.PeekData(c.check), c.er);
        }
        EXPECT_EQ(core.PeekData(QxCore::STATUS), c.est);
        EXPECT_EQ(core.pc(), c.epc);
    }
}

TEST(QxCore, CallsPushTheReturnAddressAndTheStackIsCircular) {
    QxCore core;
    core.Configure(k14, 2048);
    auto call = isa::Encode(*isa::FindRow(k14, "CALL"), Addr(0), 0);
    core.WriteProgramWord(0, (*call)[0]);  // CALL 0: calls itself forever
    // CALL 0 at address 0 pushes return address 1 on each of nine steps, one more than the slots
    // the wrap test relies on.
    for (int i = 0; i < 9; ++i) core.Step();
    EXPECT_EQ(core.callDepth(), 9);
    EXPECT_EQ(core.StackSlot(0), 1u);  // the ninth push overwrote the oldest slot
    // A second core checks that a two-word ACALL pushes the address after both words: encoded at
    // 0x10, it must push 0x12.
    QxCore big;
    big.Configure(k16, 0x4000);
    auto acall = isa::Encode(*isa::FindRow(k16, "ACALL"), Addr(0x3000), 0x10);
    big.WriteProgramWord(0x10, (*acall)[0]);
    big.WriteProgramWord(0x11, (*acall)[1]);
    big.SetPc(0x10);
    big.Step();
    EXPECT_EQ(big.StackSlot(0), 0x12u);
}

TEST(QxCore, SkipsJumpExactlyOneWordAndLoneSecondWordsAreNops) {
    QxCore core;
    core.Configure(k16, 0x4000);
    auto skip = isa::Encode(*isa::FindRow(k16, "JBTS0"), B(0x20, 0), 0);
    auto agoto = isa::Encode(*isa::FindRow(k16, "AGOTO"), Addr(0x100), 1);
    core.WriteProgramWord(0, (*skip)[0]);
    core.WriteProgramWord(1, (*agoto)[0]);
    core.WriteProgramWord(2, (*agoto)[1]);
    core.WriteProgramWord(3, 0x0019);  // unassigned
    // Bit 0 of 0x20 is clear in a fresh core, so JBTS0 skips exactly one word and lands on the
    // AGOTO's second word, not past the whole instruction.
    core.Step();
    EXPECT_EQ(core.pc(), 2u);  // onto the AGOTO's second word
    core.Step();
    EXPECT_EQ(core.pc(), 3u);
    // The unassigned word 0x0019 advances PC by one and does not stop the core.
    core.Step();
    EXPECT_EQ(core.pc(), 4u);
}

TEST(QxCore, RunStopsAtBreakpointsAndReturns) {
    QxCore core;
    core.Configure(k16, 0x4000);
    // Writes only the first word, so the program uses one-word instructions only.
    auto w = [&](uint32_t at, const char* mn, Operands ops) {
        auto words = isa::Encode(*isa::FindRow(k16, mn), ops, at);
        core.WriteProgramWord(at, (*words)[0]);
    };
    w(0, "CALL", Addr(4));
    w(1, "INCR", F(0x20));
    w(2, "GOTO", Addr(1));
    w(4, "INCR", F(0x21));
    w(5, "RETURN", {});
    // Receives the number of instructions the last Run executed. It is set by each call, not added
    // up: the second run reports 2, not 6.
    uint64_t n = 0;
    core.SetBreakpoint(2, true);
    EXPECT_EQ(core.Run(1000, -1, n), CoreStop::Breakpoint);
    EXPECT_EQ(core.pc(), 2u);
    // CALL at 0, INCR at 4, RETURN at 5 and INCR at 1 make four instructions before stopping at
    // the breakpoint at 2.
    EXPECT_EQ(n, 4u);
    // Starting on a breakpoint executes it first.
    EXPECT_EQ(core.Run(1000, -1, n), CoreStop::Breakpoint);
    // GOTO at 2 runs first, then INCR at 1, and the core is back at 2 after two instructions.
    EXPECT_EQ(n, 2u);
    core.ClearBreakpoints();
    EXPECT_EQ(core.Run(1000, -1, n), CoreStop::Budget);
    EXPECT_EQ(n, 1000u);
    core.Reset();
    core.Step();  // into the subroutine
    // The depth argument stops the run when the current subroutine returns. INCR at 4 and RETURN
    // at 5 leave PC at 1, after the CALL.
    EXPECT_EQ(core.Run(1000, core.callDepth(), n), CoreStop::Returned);
    EXPECT_EQ(core.pc(), 1u);
}

}  // namespace
}  // namespace qx::devsim
