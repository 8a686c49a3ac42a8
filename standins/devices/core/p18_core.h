// The PIC18-like core of the chips whose C tool chain is type 3: PIC18's registers, operand
// fields, instruction lengths and meaning, with the family's own opcodes (the words that the
// build's TranslateInstruction produces; standins/toolchain/README.md, section 9, documents
// them). The program is predecoded into one handler and its operands per word, like the family
// core's.
//
// State: a 4 KB data memory holding the general-purpose registers (0x000..) and the special
// function registers at PIC18's places (0xF80..0xFFF; WREG, STATUS, BSR, FSR0-2 and their
// indirect registers, PCL/PCLATH/PCLATU, TBLPTR/TABLAT, PRODH:PRODL, STKPTR/TOS, INTCON,
// TMR0, PORTB), the 21-bit PC (a byte address, always even), the 31-level return stack and the
// fast register stack, the cycle count. Addresses wrap and nothing fails; unassigned and erased
// words run as NOP (or, when asked, an erased word stops the core as a runaway).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "standins/devices/core/sim_core.h"

namespace qx::devsim {

class P18Core;

struct P18Op {
    void (*run)(P18Core&, const P18Op&);
    uint32_t next;      // word address of the following instruction
    uint32_t skipNext;  // word address after the following instruction (one or two words)
    uint32_t target;    // branch, GOTO and CALL target (word address)
    uint16_t f;         // register: access-bank address resolved when a = 0; MOVFF source; LFSR k
    uint16_t g;         // MOVFF destination
    uint8_t a;          // 1: f is banked through BSR
    uint8_t d;
    uint8_t b;
    uint8_t k;          // literal; LFSR register number; the s bit of CALL/RETURN/RETFIE
    uint8_t call;       // 1 for CALL/RCALL (for Step Over)
    uint8_t cycles;     // base cycles
    uint8_t skipCycles; // cycles a taken skip adds (1, or 2 over a two-word instruction)
    uint8_t flags;      // the STATUS flags the instruction sets
};

class P18Core final : public SimCore {
public:
    static constexpr uint32_t kDataSize = 0x1000;
    enum Reg : uint16_t {
        PORTB = 0xF81, PIR1 = 0xF9E, TMR0L = 0xFD6, TMR0H = 0xFD7, T0CON = 0xFD5, RCON = 0xFD0,
        STATUS = 0xFD8, FSR2L = 0xFD9, FSR2H = 0xFDA, PLUSW2 = 0xFDB, PREINC2 = 0xFDC, POSTDEC2 = 0xFDD,
        POSTINC2 = 0xFDE, INDF2 = 0xFDF, BSR = 0xFE0, FSR1L = 0xFE1, FSR1H = 0xFE2, PLUSW1 = 0xFE3,
        PREINC1 = 0xFE4, POSTDEC1 = 0xFE5, POSTINC1 = 0xFE6, INDF1 = 0xFE7, WREG = 0xFE8, FSR0L = 0xFE9,
        FSR0H = 0xFEA, PLUSW0 = 0xFEB, PREINC0 = 0xFEC, POSTDEC0 = 0xFED, POSTINC0 = 0xFEE, INDF0 = 0xFEF,
        INTCON3 = 0xFF0, INTCON2 = 0xFF1, INTCON = 0xFF2, PRODL = 0xFF3, PRODH = 0xFF4, TABLAT = 0xFF5,
        TBLPTRL = 0xFF6, TBLPTRH = 0xFF7, TBLPTRU = 0xFF8, PCL = 0xFF9, PCLATH = 0xFFA, PCLATU = 0xFFB,
        STKPTR = 0xFFC, TOSL = 0xFFD, TOSH = 0xFFE, TOSU = 0xFFF
    };
    enum Flag : uint8_t { C = 0x01, DC = 0x02, Z = 0x04, OV = 0x08, N = 0x10 };
    // INTCON bits.
    enum : uint8_t { GIEH = 0x80, GIEL = 0x40, TMR0IE = 0x20, INT0IE = 0x10, RBIE = 0x08, TMR0IF = 0x04,
                     INT0IF = 0x02, RBIF = 0x01 };
    static constexpr uint8_t kIpen = 0x80;  // RCON
    static constexpr uint32_t kHighVector = 0x08, kLowVector = 0x18;
    static constexpr uint32_t kStackLevels = 31;
    static constexpr uint32_t kSpecialFrom = 0xF80;  // data addresses below it are plain RAM

    P18Core() { Configure(1024); }
    void Configure(uint32_t programWords);

    uint32_t programWords() const override { return static_cast<uint32_t>(program_.size()); }
    void WriteProgramWord(uint32_t wordAddress, uint16_t word) override;
    uint16_t ProgramWord(uint32_t wordAddress) const { return program_[wordAddress % program_.size()]; }
    void Reset() override;
    void Step() override;
    CoreStop Run(uint64_t budget, int stopBelowDepth, uint64_t& executed) override;
    void SetBreakpoint(uint32_t address, bool on) override;
    void ClearBreakpoints() override;
    bool AtCall() override;

    uint8_t PeekData(uint32_t address) override;
    void PokeData(uint32_t address, uint8_t value) override {
        data_[address & (kDataSize - 1)] = value;
        eventAt_ = 0;
    }
    uint32_t pc() const override { return 2 * pc_; }
    void SetPc(uint32_t pc) override {
        pc_ = Wrap(pc) / 2;
        runaway_ = false;
    }
    uint8_t a() const override { return data_[WREG]; }
    void SetA(uint8_t a) override { data_[WREG] = a; }
    int callDepth() const override { return depth_; }
    uint32_t StackSlot(uint32_t slot) const override { return slot < kStackLevels ? stack_[slot + 1] : 0; }
    void SetStackSlot(uint32_t slot, uint32_t value) override {
        if (slot < kStackLevels) stack_[slot + 1] = value & 0x1FFFFF;
    }
    uint64_t cycles() const override { return cycles_; }
    bool runaway() const override { return runaway_; }
    void SetErasedStops(bool on) override {
        erasedStops_ = on;
        stale_ = true;
    }
    void SetPins(uint8_t levels) override;

    // Execution helpers for the handlers (p18_ops.cpp).
    uint32_t Wrap(uint32_t byteAddress) const { return (byteAddress & ~1u) % (2 * programWords()); }
    uint32_t Address(const P18Op& op) const {
        return op.a ? ((static_cast<uint32_t>(data_[BSR]) << 8) | op.f) : op.f;
    }
    uint8_t Load(uint32_t address) { return address < kSpecialFrom ? data_[address] : LoadSpecial(address); }
    // The register operand of an instruction: Read remembers its address for WriteBack.
    uint8_t Read(const P18Op& op) { return Load(last_ = Address(op)); }
    void WriteBack(uint8_t value, const P18Op& op) { Store(last_, value, op); }
    void Store(uint32_t address, uint8_t value, const P18Op& op) {
        if (address < kSpecialFrom) data_[address] = value;
        else StoreSpecial(address, value, op);
    }
    uint8_t& Raw(uint32_t address) { return data_[address & (kDataSize - 1)]; }
    uint8_t& w() { return data_[WREG]; }
    uint8_t& status() { return data_[STATUS]; }
    // The return stack holds byte addresses; these take and give word addresses.
    void Push(uint32_t wordAddress);
    uint32_t Pop();
    void AddCycles(unsigned n) { cycles_ += n; }
    void Recheck() { eventAt_ = 0; }
    void RunAway() { runaway_ = true; eventAt_ = 0; }
    // The fast register stack (CALL ...,1, RETURN 1, RETFIE 1 and the interrupt entry).
    void SaveFast() { fast_ = {data_[WREG], data_[STATUS], data_[BSR]}; }
    void RestoreFast();
    // Table read and write through TBLPTR (mode 0 *, 1 *+, 2 *-, 3 +*).
    void TableRead(unsigned mode);
    void TableWrite(unsigned mode);
    void ReturnFromInterrupt(bool fast);
    // For the run loop (sim_core.h); the predecoded form is current.
    bool ExecuteNext() { return Execute(ops_[pc_]); }
    bool AtBreakpoint() const { return breakpoints_[pc_] != 0; }
    uint32_t pc_ = 0;  // word address of the next instruction

private:
    void Predecode();
    // The program byte address a table access uses; moves TBLPTR as the mode says.
    uint32_t TableAddress(unsigned mode);
    void EnterInterrupt(uint32_t vector, uint8_t enableBit);
    uint8_t LoadSpecial(uint32_t address);
    void StoreSpecial(uint32_t address, uint8_t value, const P18Op& op);
    // The data address an indirect register reaches (and the FSR update it makes), or -1 for
    // an indirect register reached indirectly (reads 0, writes nothing).
    int32_t Indirect(uint32_t address, bool commit);
    uint8_t StackRegister(uint32_t address) const;
    bool Events();
    void SyncTimer();
    // The instruction sees the cycle count at its start (the timer reads as it stood then).
    bool Execute(const P18Op& op) {
        const uint8_t cycles = op.cycles;
        op.run(*this, op);
        cycles_ += cycles;
        return cycles_ < eventAt_ || Events();
    }

    std::vector<uint16_t> program_;
    std::vector<P18Op> ops_;
    std::vector<uint8_t> breakpoints_;  // one flag per program word
    bool stale_ = true;
    std::array<uint8_t, kDataSize> data_{};
    std::array<uint32_t, kStackLevels + 1> stack_{};  // slot 0 unused: STKPTR counts from 1
    std::array<uint8_t, 3> fast_{};                    // W, STATUS, BSR
    std::array<uint8_t, 64> tableLatch_{};             // TBLWT holding registers
    int depth_ = 0;
    uint64_t cycles_ = 0;
    uint64_t eventAt_ = 0;
    uint64_t timerBase_ = 0;
    uint8_t timerHigh_ = 0;  // TMR0's high byte (TMR0H is its buffer)
    bool erasedStops_ = false;
    uint32_t last_ = 0;      // the data address of the last Read
    bool runaway_ = false;
    // A read-modify-write through POSTINC/POSTDEC/PREINC moves the FSR once: the write of the
    // same instruction (the same start cycle) reuses the address the read found.
    uint64_t indirectCycle_ = ~0ull;
    uint32_t indirectRegister_ = 0;
    int32_t indirectTarget_ = -1;
};

// Operand shapes of the PIC18-like core's words.
enum class P18Form : uint8_t { kNone, kMode, kFast, kLit, kFa, kFda, kFba, kRel8, kRel11, kGoto, kCall, kLfsr, kMovff, kExt };

// The handler table of the PIC18-like core (p18_ops.cpp).
struct P18Decoded {
    void (*run)(P18Core&, const P18Op&) = nullptr;
    P18Form form = P18Form::kNone;
    uint8_t words = 1;
    uint8_t cycles = 1;
    uint8_t flags = 0;
    bool call = false;
};
// Decodes one family word of the PIC18-like core; unassigned words decode as NOP.
P18Decoded DecodeP18(uint16_t word);
void P18ErasedWord(P18Core& core, const P18Op& op);

}  // namespace qx::devsim
