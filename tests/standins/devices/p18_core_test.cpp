// The PIC18-like core where gpsim cannot referee it: signed overflow of -1 + 1, erased memory,
// interrupt priorities and the pin-change source, the stack limits, and the emulator choosing
// the core from the chip's C tool-chain type.
#include <gtest/gtest.h>

#include <initializer_list>

#include "standins/devices/core/p18_core.h"
#include "standins/devices/core/qx_core.h"

namespace qx::devsim {
namespace {

using C = P18Core;

// Family words from word address 0.
void Load(P18Core& core, std::initializer_list<uint16_t> words) {
    core.Configure(0x1000);
    uint32_t at = 0;
    for (uint16_t w : words) core.WriteProgramWord(at++, w);
}

TEST(P18Core, MinusOnePlusOneDoesNotOverflow) {
    P18Core core;
    Load(core, {0x0DFF, 0x0C01,    // movia 0xFF; addia 1
                0x0D7F, 0x0C01});  // movia 0x7F; addia 1
    core.Step();
    core.Step();
    EXPECT_EQ(core.PeekData(C::STATUS), C::C | C::DC | C::Z);
    core.Step();
    core.Step();
    EXPECT_EQ(core.PeekData(C::STATUS), C::DC | C::OV | C::N);
}

TEST(P18Core, ErasedWordCanStopTheCoreButASecondWordNever) {
    P18Core core;
    Load(core, {0x0D01, 0xDFFF, 0xFFFF});  // movia 1; goto 0xFFFFF (second word 0xFFFF)
    core.SetErasedStops(true);
    core.SetPc(4);                         // onto the GOTO's second word: a NOP
    core.Step();
    EXPECT_FALSE(core.runaway());
    EXPECT_EQ(core.pc(), 6u);
    uint64_t n = 0;
    EXPECT_EQ(core.Run(10, -1, n), CoreStop::Runaway);  // word 3 is erased
    EXPECT_TRUE(core.runaway());
    EXPECT_EQ(core.pc(), 6u);
    core.Reset();
    EXPECT_FALSE(core.runaway());
}

// High and low priority: with IPEN the timer (low priority) vectors to 0x18, a port change set
// high priority to 0x08, and a high-priority interrupt may enter the low-priority handler.
TEST(P18Core, InterruptPrioritiesAndThePinChange) {
    P18Core core;
    Load(core, {});
    for (uint32_t w = 0; w < 0x40; ++w) core.WriteProgramWord(w, 0x0000);  // NOPs
    core.WriteProgramWord(0x20, 0xE7FF);                                 // rgoto $ (at byte 0x40)
    core.SetPc(0x40);
    core.PokeData(C::RCON, C::kIpen);
    core.PokeData(C::INTCON2, 0x01);  // RBIP high, TMR0IP low
    core.PokeData(C::INTCON, C::GIEH | C::GIEL | C::TMR0IE | C::RBIE | C::TMR0IF);
    core.Step();
    EXPECT_EQ(core.pc(), C::kLowVector);
    EXPECT_EQ(core.PeekData(C::INTCON) & (C::GIEH | C::GIEL), C::GIEH);
    core.SetPins(0x80);  // RB7 changes
    core.Step();
    EXPECT_EQ(core.pc(), C::kHighVector);
    EXPECT_EQ(core.PeekData(C::INTCON) & (C::GIEH | C::GIEL), 0);
    EXPECT_EQ(core.callDepth(), 2);
    EXPECT_EQ(core.PeekData(C::STKPTR) & 0x1F, 2);
}

TEST(P18Core, StackFullAndEmpty) {
    P18Core core;
    Load(core, {0xE800 | 0x7FF});  // rcall $ (calls itself)
    for (int i = 0; i < 32; ++i) core.Step();
    EXPECT_EQ(core.PeekData(C::STKPTR), 0x80 | 31);  // STKFUL, 31 levels
    P18Core empty;
    Load(empty, {0x0022});  // return on an empty stack
    empty.Step();
    EXPECT_EQ(empty.PeekData(C::STKPTR) & 0x40, 0x40);  // STKUNF
    EXPECT_EQ(empty.pc(), 0u);
}

}  // namespace
}  // namespace qx::devsim

namespace qx::devsim {
namespace {

// Every word, as the last word of program memory (a two-word instruction cut by the end) and
// after a skip that lands on it, runs on all three cores without harm; the PC stays inside.
TEST(BothCores, EveryWordRunsAtTheEndOfProgramMemory) {
    for (uint32_t w = 0; w <= 0xFFFF; ++w) {
        const uint16_t word = static_cast<uint16_t>(w);
        for (auto kind : {isa::Core::k14, isa::Core::k16}) {
            QxCore core;
            core.Configure(kind, 3);
            core.WriteProgramWord(0, kind == isa::Core::k14 ? 0x2800 : 0x7000);  // JBTS0 0x00,0: skips
            core.WriteProgramWord(2, word & isa::Layout(kind).wordmask);
            for (int i = 0; i < 4; ++i) core.Step();
            ASSERT_LT(core.pc(), 3u) << std::hex << w;
        }
        P18Core p18;
        p18.Configure(3);
        p18.WriteProgramWord(0, 0x9600);  // jrez 0x0,0: skips over whatever follows
        p18.WriteProgramWord(2, word);
        for (int i = 0; i < 4; ++i) p18.Step();
        ASSERT_LT(p18.pc(), 6u) << std::hex << w;
        ASSERT_EQ(p18.pc() % 2, 0u);
    }
}

}  // namespace
}  // namespace qx::devsim
