// Core state, predecoding and the run loop.
#include "standins/devices/core/qx_core.h"

namespace qx::devsim {
namespace {

// The word -> opcode-row index of a core, built once per core.
const std::vector<int16_t>& DecodeIndex(isa::Core core) {
    // Function-local statics: both tables are built on the first call and shared by every core
    // afterwards.
    static const std::vector<int16_t> k14 = isa::BuildDecodeIndex(isa::Core::k14);
    static const std::vector<int16_t> k16 = isa::BuildDecodeIndex(isa::Core::k16);
    return core == isa::Core::k14 ? k14 : k16;
}

}  // namespace

QxCore::QxCore() { Configure(isa::Core::k16, 1024); }

void QxCore::Configure(isa::Core core, uint32_t programWords) {
    core_ = core;
    const isa::CoreLayout& lay = isa::Layout(core);
    fbits_ = lay.fbits;
    pageBits_ = lay.pagebits;
    uint16_t blank = lay.wordmask;
    // The program has at least one word, so the `% size` wraps used elsewhere never divide by
    // zero. Every word starts as the erased value.
    program_.assign(std::max<uint32_t>(programWords, 1), blank);
    breakpoints_.assign(program_.size(), 0);
    stack_.assign(lay.stackdepth, 0);
    decodeIndex_ = &DecodeIndex(core);
    // Configure clears all data memory; Reset alone leaves it as it is.
    data_.fill(0);
    // Each two-byte cell starts with value 0xFF in its low byte and 0 in its high byte.
    for (std::size_t i = 0; i < ownEeprom_.size(); i += 2) ownEeprom_[i] = '\xFF', ownEeprom_[i + 1] = 0;
    stale_ = true;
    Reset();
}

void QxCore::WriteProgramWord(uint32_t address, uint16_t word) {
    // Addresses past the program are ignored. Any write marks the predecoded form stale.
    if (address >= program_.size()) return;
    program_[address] = word;
    stale_ = true;
}

uint16_t QxCore::ProgramWord(uint32_t address) const {
    // Reads wrap instead of failing.
    return program_[address % program_.size()];
}

void QxCore::Reset() {
    pc_ = 0;
    a_ = 0;
    sp_ = 0;
    depth_ = 0;
    std::fill(stack_.begin(), stack_.end(), 0);
    shadow_ = {};
    // Only these registers are cleared; the rest of data memory keeps its contents.
    for (uint16_t r : {FSR1, PCL, FSR0, BSR, TBLH, PRODL, PRODH, PCLATH, TMR0, T0CON, INTE, INTF, EECON}) data_[r] = 0;
    data_[STATUS] = PD | TO;
    cycles_ = 0;
    // Since eventAt_ is 0, the first instruction executed runs Events.
    eventAt_ = 0;
    timerBase_ = 0;
    runaway_ = false;
}

void QxCore::Predecode() {
    const uint32_t size = programWords();
    const auto table = isa::Table();
    const uint16_t erased = isa::Layout(core_).wordmask;
    ops_.resize(size);
    bool afterFirstOfTwo = false;  // the word before is the first word of a two-word instruction
    for (uint32_t at = 0; at < size; ++at) {
        // The last word's second operand word wraps to word 0.
        uint16_t w1 = program_[at], w2 = program_[(at + 1) % size];
        int16_t index = (*decodeIndex_)[w1];
        CoreOp& op = ops_[at];
        op = {};
        op.next = (at + 1) % size;
        op.skipNext = (at + 2) % size;
        op.cycles = 1;
        bool second = afterFirstOfTwo;
        afterFirstOfTwo = false;
        // An erased word is treated specially only when it is not the operand of the instruction
        // before. When it stops the core, it costs no cycles.
        if (w1 == erased && !second) {
            op.run = erasedStops_ ? ErasedHandler() : HandlerFor(isa::Insn::kNop);
            op.cycles = erasedStops_ ? 0 : 1;
            continue;
        }
        if (index < 0) {
            op.run = HandlerFor(isa::Insn::kNop);
            continue;
        }
        const isa::OpcodeRow& row = table[static_cast<std::size_t>(index)];
        isa::Operands o = isa::ExtractOperands(row, core_, w1, w2);
        op.run = HandlerFor(row.insn);
        op.f = static_cast<uint16_t>(o.f);
        op.d = static_cast<uint8_t>(o.d);
        op.b = static_cast<uint8_t>(o.b);
        op.k = static_cast<uint8_t>(o.k);
        op.call = row.insn == isa::Insn::kCall || row.insn == isa::Insn::kAcall;
        op.cycles = row.cycles;
        op.flags = FlagsSetBy(row.insn);
        afterFirstOfTwo = row.words == 2;
        // A two-word instruction's next address skips its operand word. Example: at 1023 in 1024
        // words gives next 1 and skipNext 2.
        if (row.words == 2) op.next = op.skipNext, op.skipNext = (at + 3) % size;
        if (row.form == isa::Form::kPage)
            op.target = ((at >> pageBits_ << pageBits_) + o.addr) % size;
        else if (row.form == isa::Form::kAbs)
            op.target = o.addr % size;
    }
    stale_ = false;
}

void QxCore::Step() {
    if (stale_) Predecode();
    // A runaway core executes nothing until Reset or SetPc clears that state.
    if (runaway_) return;
    Execute(ops_[pc_]);
}

bool QxCore::AtCall() {
    if (stale_) Predecode();
    return ops_[pc_].call != 0;
}

CoreStop QxCore::Run(uint64_t budget, int stopBelowDepth, uint64_t& executed) {
    if (stale_) Predecode();
    return RunInstructions(*this, budget, stopBelowDepth, executed);
}

void QxCore::SetBreakpoint(uint32_t address, bool on) {
    if (address < breakpoints_.size()) breakpoints_[address] = on;
}

void QxCore::ClearBreakpoints() { std::fill(breakpoints_.begin(), breakpoints_.end(), 0); }


void QxCore::Push(uint32_t address) {
    // The stack is circular: when it is full, a push overwrites the oldest entry, while depth_
    // keeps counting.
    stack_[sp_] = address;
    sp_ = (sp_ + 1) % stack_.size();
    ++depth_;
}

uint32_t QxCore::Pop() {
    // Steps back with wrap, so popping an empty stack reads the top slot and depth_ goes negative.
    // The address is wrapped to the program size.
    sp_ = (sp_ + static_cast<uint32_t>(stack_.size()) - 1) % stack_.size();
    --depth_;
    return stack_[sp_] % programWords();
}

}  // namespace qx::devsim
