// The family core simulator of the simulated emulator. It executes the instruction set of
// standins/toolchain/README.md, decoded through the tool chain's table (qx_family_isa): the
// program is predecoded into one handler and its operands per word, so a step is one indirect
// call. Program writes only mark the predecoded form stale; it is rebuilt before the next run.
//
// State: the accumulator, a 4 KB data memory whose low addresses are the core registers
// (INDF 0x00 ... PCLATH 0x0A) and the timer and interrupt registers (0x14..0x17), the program
// counter, the circular return stack, the PUSH/POP shadow and the cycle count since reset.
// Nothing here fails: addresses wrap, unassigned and erased words execute as NOP (or, when asked,
// an erased word stops the core in the runaway state until the next reset).
//
// The timer is brought up to date lazily: only when the program reads or writes one of its
// registers, and at the cycle of its next overflow (`eventAt_`), so a step costs one compare.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "standins/devices/core/sim_core.h"
#include "standins/toolchain/isa/isa.h"

namespace qx::devsim {

class QxCore;

// One predecoded word.
struct CoreOp {
    void (*run)(QxCore&, const CoreOp&);
    uint32_t next;      // address of the following word (wrapped)
    uint32_t skipNext;  // address one word further (wrapped)
    uint32_t target;    // jump target (GOTO/CALL page address resolved, AGOTO/ACALL absolute)
    uint16_t f;
    uint8_t d;
    uint8_t b;
    uint8_t k;
    uint8_t call;    // 1 for CALL/ACALL (for Step Over)
    uint8_t cycles;  // base cycles (a taken skip and a write to PCL add one each)
    uint8_t flags;   // the STATUS flags the instruction sets (kept when STATUS is its destination)
};

class QxCore final : public SimCore {
public:
    static constexpr uint32_t kDataSize = 0x1000;
    enum Reg : uint16_t { INDF = 0x00, FSR1 = 0x01, PCL = 0x02, STATUS = 0x03, FSR0 = 0x04, BSR = 0x05,
                          TBLH = 0x06, PRODL = 0x07, PRODH = 0x08, PCLATH = 0x0A, LAST_CORE = 0x0B,
                          PORTC = 0x0E, TMR0 = 0x14, T0CON = 0x15, INTE = 0x16, INTF = 0x17,
                          EEADR = 0x1B, EEDATA = 0x1C, EECON = 0x1D };
    enum Flag : uint8_t { C = 0x01, DC = 0x02, Z = 0x04, PD = 0x08, TO = 0x10, GIE = 0x80 };
    // INTE / INTF bits: timer overflow, converter (the chip's), pin change on PORTC.
    enum Interrupt : uint8_t { T0IF = 0x01, ADIF = 0x02, PCIF = 0x04, kInterruptSources = 0x07 };
    static constexpr uint8_t kTimerOn = 0x80;       // T0CON bit 7; bits 2..0: prescaler 2^n
    static constexpr uint32_t kInterruptVector = 0x0008;
    enum EepromControl : uint8_t { EERD = 0x01, EEWR = 0x02, EEWREN = 0x04 };

    QxCore();
    // Sets the core kind and the program memory size (words); clears program and state.
    void Configure(isa::Core core, uint32_t programWords);
    isa::Core core() const { return core_; }
    uint32_t programWords() const override { return static_cast<uint32_t>(program_.size()); }

    void WriteProgramWord(uint32_t address, uint16_t word) override;
    uint16_t ProgramWord(uint32_t address) const;

    // Reset: PC 0, registers to their reset values, stack empty, cycle count 0, timer off,
    // interrupts disabled and clear. Data memory keeps its contents.
    void Reset() override;

    // One instruction (a two-word instruction counts as one).
    void Step() override;
    // Runs at most `budget` instructions. Stops before an instruction at a breakpoint (the first
    // one executed is never checked) and, with stopBelowDepth >= 0, after the return that brings
    // the call depth below it. Returns why it stopped; `executed` counts instructions.
    CoreStop Run(uint64_t budget, int stopBelowDepth, uint64_t& executed) override;

    void SetBreakpoint(uint32_t address, bool on) override;
    void ClearBreakpoints() override;

    // Debugger access: raw data memory (no side effects of INDF/PCL; the timer is brought up
    // to date first, and a poke makes the core look at interrupts again).
    uint8_t PeekData(uint32_t address) override;
    void PokeData(uint32_t address, uint8_t value) override {
        data_[address & (kDataSize - 1)] = value;
        eventAt_ = 0;
    }

    // Instruction cycles since reset (one cycle = four oscillator clocks).
    uint64_t cycles() const override { return cycles_; }
    // The core executed an erased word and stopped; cleared by Reset and by SetPc.
    bool runaway() const override { return runaway_; }
    void SetErasedStops(bool on) override {
        erasedStops_ = on;
        stale_ = true;
    }
    // The levels on the PORTC pins (from outside): a change sets PCIF.
    void SetPins(uint8_t levels) override;
    // The data EEPROM the program reaches through EEADR/EEDATA/EECON: two bytes per cell, the
    // low one the value (the emulator's EEPROM memory). Without one the core has 256 cells.
    void AttachEeprom(std::string* cells) { attachedEeprom_ = cells; }

    uint32_t pc() const override { return pc_; }
    void SetPc(uint32_t pc) override {
        pc_ = programWords() ? pc % programWords() : 0;
        runaway_ = false;
    }
    uint8_t a() const override { return a_; }
    void SetA(uint8_t a) override { a_ = a; }
    int callDepth() const override { return depth_; }
    uint8_t stackDepth() const { return static_cast<uint8_t>(stack_.size()); }
    uint32_t StackSlot(uint32_t slot) const override { return slot < stack_.size() ? stack_[slot] : 0; }
    void SetStackSlot(uint32_t slot, uint32_t value) override { if (slot < stack_.size()) stack_[slot] = value; }
    // The instruction at PC is a CALL or ACALL.
    bool AtCall() override;

    // Execution helpers for the instruction handlers (qx_core_ops.cpp).
    uint32_t DataAddress(uint16_t f) const {
        if (f <= LAST_CORE) return f;
        return ((static_cast<uint32_t>(data_[BSR]) << fbits_) + f) & (kDataSize - 1);
    }
    // Read remembers the address, so that the same instruction's result goes back with
    // WriteBack without working it out again.
    uint8_t Read(uint16_t f) { return Load(last_ = DataAddress(f)); }
    void Write(uint16_t f, uint8_t value, const CoreOp& op) { Store(DataAddress(f), value, op); }
    void WriteBack(uint8_t value, const CoreOp& op) { Store(last_, value, op); }
    uint32_t lastAddress() const { return last_; }
    void Push(uint32_t address);
    uint32_t Pop();
    uint8_t& status() { return data_[STATUS]; }
    // Something an interrupt depends on changed outside the register writes (RETIE, POP).
    void Recheck() { eventAt_ = 0; }
    // A core register or a RAM cell without side effects, for the handlers.
    uint8_t& Raw(uint32_t address) { return data_[address & (kDataSize - 1)]; }
    void RunAway() { runaway_ = true; eventAt_ = 0; }
    void AddCycle() { ++cycles_; }
    // For the run loop (sim_core.h); the predecoded form is current.
    bool ExecuteNext() { return Execute(ops_[pc_]); }
    bool AtBreakpoint() const { return breakpoints_[pc_] != 0; }
    uint8_t a_ = 0;
    uint32_t pc_ = 0;
    std::array<uint8_t, 2> shadow_{};  // A, STATUS

private:
    static constexpr uint32_t kLastSpecial = EECON;  // data addresses above it are plain RAM

    void Predecode();
    // Data access by data address, with the side effects of the special registers
    // (qx_core_events.cpp).
    uint8_t Load(uint32_t address) {
        return address > kLastSpecial ? data_[address] : LoadSpecial(address);
    }
    void Store(uint32_t address, uint8_t value, const CoreOp& op) {
        if (address > kLastSpecial) data_[address] = value;
        else StoreSpecial(address, value, op);
    }
    uint8_t LoadSpecial(uint32_t address);
    void StoreSpecial(uint32_t address, uint8_t value, const CoreOp& op);
    uint32_t IndirectAddress() const;
    // Timer and interrupts: brings the timer to the current cycle, enters a pending interrupt
    // and finds the next cycle that needs a look. Returns false when the core ran away.
    bool Events();
    void SyncTimer();
    // Executes the instruction at PC with its cycles and what follows it.
    bool Execute(const CoreOp& op) {
        cycles_ += op.cycles;
        op.run(*this, op);
        return cycles_ < eventAt_ || Events();
    }

    isa::Core core_ = isa::Core::k16;
    uint8_t fbits_ = 8;
    uint8_t pageBits_ = 13;
    std::vector<uint16_t> program_;
    std::vector<CoreOp> ops_;
    std::vector<uint8_t> breakpoints_;  // one flag per program word
    const std::vector<int16_t>* decodeIndex_ = nullptr;  // shared, one per core
    bool stale_ = true;
    std::array<uint8_t, kDataSize> data_{};
    std::vector<uint32_t> stack_;
    uint32_t sp_ = 0;
    int depth_ = 0;
    uint32_t last_ = 0;       // the data address of the last Read
    uint64_t cycles_ = 0;
    uint64_t eventAt_ = 0;    // the cycle at which Events must run next
    uint64_t timerBase_ = 0;  // the cycle the prescaler last started counting from
    bool runaway_ = false;
    bool erasedStops_ = false;
    std::string& Eeprom() { return attachedEeprom_ ? *attachedEeprom_ : ownEeprom_; }
    std::string ownEeprom_ = std::string(512, '\0');
    std::string* attachedEeprom_ = nullptr;
};

// The STATUS flags an instruction sets (qx_core_ops.cpp).
uint8_t FlagsSetBy(isa::Insn insn);

// The handler of an instruction (qx_core_ops.cpp).
using CoreHandler = void (*)(QxCore&, const CoreOp&);
CoreHandler HandlerFor(isa::Insn insn);
// The handler of an erased word executed as an instruction: the runaway state.
CoreHandler ErasedHandler();

}  // namespace qx::devsim
