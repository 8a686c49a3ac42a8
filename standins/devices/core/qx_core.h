// The family core simulator of the simulated emulator. It executes the instruction set of
// standins/toolchain/README.md, decoded through the tool chain's table (qx_family_isa): the
// program is predecoded into one handler and its operands per word, so a step is one indirect
// call. Program writes only mark the predecoded form stale; it is rebuilt before the next run.
//
// State: the accumulator, a 4 KB data memory whose low addresses are the core registers
// (INDF 0x00 ... PCLATH 0x0A), the program counter, the circular return stack, the PUSH/POP
// shadow. Nothing here fails: addresses wrap, unassigned words execute as NOP.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
    uint8_t call;  // 1 for CALL/ACALL (for Step Over)
};

// Why Run stopped.
enum class CoreStop { Budget, Breakpoint, Returned };

class QxCore {
public:
    static constexpr uint32_t kDataSize = 0x1000;
    enum Reg : uint16_t { INDF = 0x00, FSR1 = 0x01, PCL = 0x02, STATUS = 0x03, FSR0 = 0x04, BSR = 0x05,
                          TBLH = 0x06, PRODL = 0x07, PRODH = 0x08, PCLATH = 0x0A };
    enum Flag : uint8_t { C = 0x01, DC = 0x02, Z = 0x04, PD = 0x08, TO = 0x10, GIE = 0x80 };

    QxCore();
    // Sets the core kind and the program memory size (words); clears program and state.
    void Configure(isa::Core core, uint32_t programWords);
    isa::Core core() const { return core_; }
    uint32_t programWords() const { return static_cast<uint32_t>(program_.size()); }

    void WriteProgramWord(uint32_t address, uint16_t word);
    uint16_t ProgramWord(uint32_t address) const;

    // Reset: PC 0, registers to their reset values, stack empty. Data memory keeps its contents.
    void Reset();

    // One instruction (a two-word instruction counts as one).
    void Step();
    // Runs at most `budget` instructions. Stops before an instruction at a breakpoint (the first
    // one executed is never checked) and, with stopBelowDepth >= 0, after the return that brings
    // the call depth below it. Returns why it stopped; `executed` counts instructions.
    CoreStop Run(uint64_t budget, int stopBelowDepth, uint64_t& executed);

    void SetBreakpoint(uint32_t address, bool on);
    void ClearBreakpoints();

    // Debugger access: raw data memory (no side effects of INDF/PCL).
    uint8_t PeekData(uint32_t address) const { return data_[address & (kDataSize - 1)]; }
    void PokeData(uint32_t address, uint8_t value) { data_[address & (kDataSize - 1)] = value; }

    uint32_t pc() const { return pc_; }
    void SetPc(uint32_t pc) { pc_ = programWords() ? pc % programWords() : 0; }
    uint8_t a() const { return a_; }
    void SetA(uint8_t a) { a_ = a; }
    int callDepth() const { return depth_; }
    uint8_t stackDepth() const { return static_cast<uint8_t>(stack_.size()); }
    uint32_t StackSlot(uint32_t slot) const { return slot < stack_.size() ? stack_[slot] : 0; }
    void SetStackSlot(uint32_t slot, uint32_t value) { if (slot < stack_.size()) stack_[slot] = value; }
    // The instruction at PC is a CALL or ACALL.
    bool AtCall();

    // Execution helpers for the instruction handlers (qx_core_ops.cpp).
    uint32_t DataAddress(uint16_t f) const;
    uint8_t Read(uint16_t f);
    void Write(uint16_t f, uint8_t value, const CoreOp& op);
    void Push(uint32_t address);
    uint32_t Pop();
    uint8_t& status() { return data_[STATUS]; }
    uint8_t a_ = 0;
    uint32_t pc_ = 0;
    std::array<uint8_t, 2> shadow_{};  // A, STATUS

private:
    void Predecode();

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
};

// The handler of an instruction (qx_core_ops.cpp).
using CoreHandler = void (*)(QxCore&, const CoreOp&);
CoreHandler HandlerFor(isa::Insn insn);

}  // namespace qx::devsim
