// The family core between instructions: the cycle count, the timer and the interrupt entry, the
// pin-change source, and erased memory.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "standins/devices/core/qx_core.h"

namespace qx::devsim {
namespace {

using isa::Core;
using isa::Operands;

struct Line {
    uint32_t at;
    const char* mnemonic;
    Operands ops;
};

void Load(QxCore& core, Core kind, std::initializer_list<Line> lines) {
    core.Configure(kind, kind == Core::k14 ? 2048 : 4096);
    for (const Line& l : lines) {
        const isa::OpcodeRow* row = isa::FindRow(kind, l.mnemonic);
        ASSERT_NE(row, nullptr) << l.mnemonic;
        auto words = isa::Encode(*row, l.ops, l.at);
        ASSERT_TRUE(words.ok()) << words.message();
        for (int i = 0; i < row->words; ++i) core.WriteProgramWord(l.at + i, (*words)[i]);
    }
}

Operands F(uint32_t f, uint32_t d = 1) { return {.f = f, .d = d}; }
Operands B(uint32_t f, uint32_t b) { return {.f = f, .b = b}; }
Operands K(uint32_t k) { return {.k = k}; }
Operands At(uint32_t a) { return {.addr = a}; }

TEST(QxCoreCycles, EachInstructionCountsItsDocumentedCycles) {
    QxCore core;
    Load(core, Core::k16, {{0, "MOVIA", K(2)},            // 1
                           {1, "JBTS0", B(0x20, 0)},      // 2: skips
                           {2, "NOP", {}},
                           {3, "JBTS1", B(0x20, 0)},      // 1: does not skip
                           {4, "CALL", At(0x10)},         // 2
                           {5, "AGOTO", At(0x20)},        // 2
                           {0x10, "ADDAR", F(QxCore::PCL)},  // 1 + 1 for the PCL write: to 0x13
                           {0x13, "RETURN", {}},          // 2
                           {0x20, "RDT", {}},             // 2
                           {0x21, "MOVIR", {.f = 0x30, .k = 1}}});  // 2
    const std::pair<uint32_t, uint64_t> expected[] = {{1, 1}, {3, 3}, {4, 4}, {0x10, 6}, {0x13, 8},
                                                       {5, 10}, {0x20, 12}, {0x21, 14}, {0x23, 16}};
    for (auto [pc, cycles] : expected) {
        core.Step();
        EXPECT_EQ(core.pc(), pc);
        EXPECT_EQ(core.cycles(), cycles) << "at pc 0x" << std::hex << pc;
    }
    core.Reset();
    EXPECT_EQ(core.cycles(), 0u);
}

// The Thermo16 layout: reset jumps to main, the vector at 0x0008 holds the handler.
void TimerProgram(QxCore& core, Core kind, uint8_t t0con) {
    Load(core, kind, {{0, "GOTO", At(0x20)},
                      {8, "INCR", F(0x40)},
                      {9, "BCLR", B(QxCore::INTF, 0)},
                      {10, "RETIE", {}},
                      {0x20, "MOVIA", K(t0con)},
                      {0x21, "MOVAR", F(QxCore::T0CON)},
                      {0x22, "BSET", B(QxCore::INTE, 0)},
                      {0x23, "BSET", B(QxCore::STATUS, 7)},
                      {0x24, "INCR", F(0x41)},
                      {0x25, "GOTO", At(0x24)}});
}

TEST(QxCoreInterrupts, TimerOverflowEntersTheVectorAndRetieReturns) {
    for (Core kind : {Core::k14, Core::k16}) {
        QxCore core;
        TimerProgram(core, kind, 0x80);  // on, one count per cycle
        core.SetBreakpoint(8, true);
        uint64_t n = 0;
        ASSERT_EQ(core.Run(10000, -1, n), CoreStop::Breakpoint);
        // The timer starts counting at cycle 4 (after the MOVAR at 0x21) and overflows 256
        // cycles later, during the instruction that ends at or after cycle 260.
        EXPECT_GE(core.cycles(), 4u + 256u + 2u);
        EXPECT_LE(core.cycles(), 4u + 256u + 2u + 2u);
        EXPECT_EQ(core.PeekData(QxCore::INTF) & QxCore::T0IF, QxCore::T0IF);
        EXPECT_EQ(core.PeekData(QxCore::STATUS) & QxCore::GIE, 0);
        EXPECT_EQ(core.callDepth(), 1);
        uint32_t back = core.StackSlot(0);
        EXPECT_TRUE(back == 0x24 || back == 0x25);
        core.Step();
        core.Step();
        core.Step();  // RETIE
        EXPECT_EQ(core.pc(), back);
        EXPECT_EQ(core.PeekData(QxCore::STATUS) & QxCore::GIE, QxCore::GIE);
        EXPECT_EQ(core.PeekData(0x40), 1);
        // The next overflow comes 256 cycles after the first.
        uint64_t first = core.cycles();
        ASSERT_EQ(core.Run(100000, -1, n), CoreStop::Breakpoint);
        EXPECT_NEAR(static_cast<double>(core.cycles() - first), 256.0, 6.0);
        // One interrupt every 256 cycles.
        core.ClearBreakpoints();
        core.Run(2000, -1, n);
        EXPECT_NEAR(core.PeekData(0x40), static_cast<double>(core.cycles() - 4) / 256.0, 1.0);
    }
}

TEST(QxCoreInterrupts, TimerReadsCountAndPrescalerDivides) {
    QxCore core;
    TimerProgram(core, Core::k16, 0x82);  // on, 1:4
    uint64_t n = 0;
    core.Run(3, -1, n);  // GOTO, MOVIA, MOVAR T0CON: the timer counts from here
    uint64_t on = core.cycles();
    EXPECT_EQ(on, 4u);
    for (int i = 0; i < 5; ++i) {
        core.Run(37, -1, n);
        EXPECT_EQ(core.PeekData(QxCore::TMR0), (core.cycles() - on) / 4);
    }
}

TEST(QxCoreInterrupts, PinChangeRaisesItsFlagAndInterruptsWhenEnabled) {
    QxCore core;
    Load(core, Core::k16, {{0, "GOTO", At(0x20)},
                           {8, "INCR", F(0x40)},
                           {9, "RETIE", {}},
                           {0x20, "MOVIA", K(QxCore::PCIF)},
                           {0x21, "MOVAR", F(QxCore::INTE)},
                           {0x22, "BSET", B(QxCore::STATUS, 7)},
                           {0x23, "GOTO", At(0x23)}});
    uint64_t n = 0;
    core.Run(10, -1, n);
    EXPECT_EQ(core.PeekData(0x40), 0);
    core.SetPins(0xFE);
    core.SetBreakpoint(8, true);
    EXPECT_EQ(core.Run(10, -1, n), CoreStop::Breakpoint);
    EXPECT_EQ(core.PeekData(QxCore::PORTC), 0xFE);
    EXPECT_EQ(core.PeekData(QxCore::INTF), QxCore::PCIF);
    // The same levels again are no change; with the flag still set the handler runs again after
    // RETIE (the program does not clear it).
    core.SetPins(0xFE);
    core.ClearBreakpoints();
    core.Run(20, -1, n);
    EXPECT_GT(core.PeekData(0x40), 1);
}

TEST(QxCoreErased, AnErasedWordIsANopOrStopsTheCoreAsARunaway) {
    for (Core kind : {Core::k14, Core::k16}) {
        QxCore core;
        Load(core, kind, {{0, "MOVIA", K(1)}, {1, "MOVAR", F(0x7F)}});
        core.PokeData(0x7F, 0x55);
        uint64_t n = 0;
        EXPECT_EQ(core.Run(3, -1, n), CoreStop::Budget);  // by default a NOP
        EXPECT_EQ(core.pc(), 3u);
        EXPECT_EQ(core.cycles(), 3u);
        EXPECT_EQ(core.PeekData(0x7F), 1);  // not cleared by the erased word
        core.Reset();
        core.SetErasedStops(true);
        EXPECT_EQ(core.Run(100, -1, n), CoreStop::Runaway);
        EXPECT_EQ(n, 3u);
        EXPECT_TRUE(core.runaway());
        EXPECT_EQ(core.pc(), 2u);
        EXPECT_EQ(core.PeekData(0x7F), 1);  // not cleared by the erased word
        core.Step();
        EXPECT_EQ(core.pc(), 2u);
        EXPECT_EQ(core.Run(100, -1, n), CoreStop::Runaway);
        EXPECT_EQ(n, 0u);
        core.Reset();
        EXPECT_FALSE(core.runaway());
        EXPECT_EQ(core.Run(2, -1, n), CoreStop::Budget);
    }
    // 0xFFFF as the second word of a two-word instruction is an operand, not erased memory;
    // reached by a skip it does nothing.
    QxCore core;
    Load(core, Core::k16, {{0, "JBTS0", B(0x20, 0)}, {1, "AGOTO", At(0xFFFFF)}, {3, "NOP", {}}});
    core.Step();
    EXPECT_EQ(core.pc(), 2u);
    core.Step();
    EXPECT_FALSE(core.runaway());
    EXPECT_EQ(core.pc(), 3u);
}

TEST(QxCoreErased, TheAssemblerTableRefusesTheErasedWord) {
    auto words = isa::Encode(*isa::FindRow(Core::k14, "CLRR"), F(0x7F), 0);
    EXPECT_FALSE(words.ok());
    EXPECT_TRUE(isa::Encode(*isa::FindRow(Core::k14, "CLRR"), F(0x7E), 0).ok());
}

}  // namespace
}  // namespace qx::devsim
