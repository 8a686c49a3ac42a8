// What the simulated emulator needs of a core simulator. Two cores implement it: the family
// core of the 14- and 16-bit chips (qx_core.h) and the PIC18-like core of the chips whose C tool
// chain is type 3 (p18_core.h). Program addresses (PC, breakpoints, stack slots) are in the
// core's own unit: words on the family core, bytes on the PIC18-like core, as the debug tables
// of the chip's tool chain count them.
#pragma once

#include <cstdint>

namespace qx::devsim {

// Why Run stopped.
enum class CoreStop { Budget, Breakpoint, Returned, Runaway };

class SimCore {
public:
    virtual ~SimCore() = default;

    virtual uint32_t programWords() const = 0;
    virtual void WriteProgramWord(uint32_t wordAddress, uint16_t word) = 0;
    // Reset: PC 0, registers to their reset values, stack empty, cycle count 0.
    virtual void Reset() = 0;
    // One instruction (a two-word instruction counts as one).
    virtual void Step() = 0;
    // Runs at most `budget` instructions. Stops before an instruction at a breakpoint (the first
    // one executed is never checked), with stopBelowDepth >= 0 after the return that brings the
    // call depth below it, and on a runaway. `executed` counts instructions.
    virtual CoreStop Run(uint64_t budget, int stopBelowDepth, uint64_t& executed) = 0;
    virtual void SetBreakpoint(uint32_t address, bool on) = 0;
    virtual void ClearBreakpoints() = 0;
    virtual bool AtCall() = 0;

    // Debugger access to data memory, without the side effects of the special registers.
    virtual uint8_t PeekData(uint32_t address) = 0;
    virtual void PokeData(uint32_t address, uint8_t value) = 0;
    virtual uint32_t pc() const = 0;
    virtual void SetPc(uint32_t pc) = 0;
    virtual uint8_t a() const = 0;
    virtual void SetA(uint8_t a) = 0;
    virtual int callDepth() const = 0;
    virtual uint32_t StackSlot(uint32_t slot) const = 0;
    virtual void SetStackSlot(uint32_t slot, uint32_t value) = 0;

    virtual uint64_t cycles() const = 0;
    virtual bool runaway() const = 0;
    // What an erased program word run as an instruction does: nothing (the default), or stop
    // the core as a runaway.
    virtual void SetErasedStops(bool on) = 0;
    // The levels on the pins of the port whose change interrupts.
    virtual void SetPins(uint8_t levels) = 0;
};

// The run loop of both cores: `core.ExecuteNext()` runs the instruction at PC and says whether
// the core may go on (false: it ran away), `core.AtBreakpoint()` whether a breakpoint sits on
// the new PC; see SimCore::Run for the rules.
template <typename Core>
CoreStop RunInstructions(Core& core, uint64_t budget, int stopBelowDepth, uint64_t& executed) {
    uint64_t n = 0;
    CoreStop why = CoreStop::Budget;
    if (core.runaway()) {
        why = CoreStop::Runaway;
    } else if (stopBelowDepth < 0) {
        while (n < budget) {
            ++n;
            if (!core.ExecuteNext()) { why = CoreStop::Runaway; break; }
            if (core.AtBreakpoint()) { why = CoreStop::Breakpoint; break; }
        }
    } else {
        while (n < budget) {
            ++n;
            if (!core.ExecuteNext()) { why = CoreStop::Runaway; break; }
            if (core.callDepth() < stopBelowDepth) { why = CoreStop::Returned; break; }
            if (core.AtBreakpoint()) { why = CoreStop::Breakpoint; break; }
        }
    }
    executed = n;
    return why;
}

}  // namespace qx::devsim
