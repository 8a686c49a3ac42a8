// The PIC18-like core: state, predecoding, the run loop, the stacks and table access.
#include "standins/devices/core/p18_core.h"

#include <algorithm>

namespace qx::devsim {
namespace {

// Decodes all 65536 possible words once, on the first call, so Predecode turns each program word
// into its handler with one table lookup.
const std::vector<P18Decoded>& DecodeIndex() {
    static const std::vector<P18Decoded> index = [] {
        std::vector<P18Decoded> v(0x10000);
        for (uint32_t w = 0; w < 0x10000; ++w) v[w] = DecodeP18(static_cast<uint16_t>(w));
        return v;
    }();
    return index;
}

// The word value of erased program memory. Configure fills the program with it, and table reads
// past the program see it.
constexpr uint16_t kErased = 0xFFFF;

}  // namespace

// The program has at least one word, so the modulo arithmetic in Wrap and Predecode never divides
// by zero. The program is then erased, breakpoints are cleared, all data memory is zeroed
// (including registers that Reset leaves alone), the predecode is marked stale and the core is
// reset.
void P18Core::Configure(uint32_t programWords) {
    program_.assign(std::max<uint32_t>(programWords, 1), kErased);
    breakpoints_.assign(program_.size(), 0);
    data_.fill(0);
    stale_ = true;
    Reset();
}

// Writes beyond the configured size are dropped. An accepted write marks the predecoded form
// stale, so the next Step, Run or AtCall rebuilds it.
void P18Core::WriteProgramWord(uint32_t wordAddress, uint16_t word) {
    if (wordAddress >= program_.size()) return;
    program_[wordAddress] = word;
    stale_ = true;
}

// Only the listed registers and four control registers get fixed values; RAM and PORTB keep their
// contents. Clearing eventAt_ makes the first executed instruction check for events.
void P18Core::Reset() {
    pc_ = 0;
    depth_ = 0;
    stack_.fill(0);
    fast_ = {};
    for (uint16_t r : {STATUS, BSR, FSR0L, FSR0H, FSR1L, FSR1H, FSR2L, FSR2H, PRODL, PRODH, TABLAT, TBLPTRL,
                       TBLPTRH, TBLPTRU, PCL, PCLATH, PCLATU, STKPTR, INTCON, TMR0L, TMR0H})
        data_[r] = 0;
    data_[T0CON] = 0xFF;
    data_[INTCON2] = 0xF5;
    data_[INTCON3] = 0xC0;
    data_[RCON] = 0x1C;
    timerHigh_ = 0;
    cycles_ = 0;
    eventAt_ = 0;
    timerBase_ = 0;
    runaway_ = false;
}

// Builds one P18Op per program word. Each holds the handler, cycles and flags, the word addresses
// of the next instruction and of the one after it (for skips), and the operands taken out
// according to the word's form. Addresses wrap modulo the program size, so the last word's second
// word is word 0.
void P18Core::Predecode() {
    const uint32_t size = programWords();
    const auto& index = DecodeIndex();
    ops_.resize(size);
    auto wordsAt = [&](uint32_t at) { return index[program_[at % size]].words; };
    bool afterFirstOfTwo = false;
    for (uint32_t at = 0; at < size; ++at) {
        uint16_t w = program_[at], w2 = program_[(at + 1) % size];
        const P18Decoded& d = index[w];
        P18Op& op = ops_[at];
        op = {};
        bool second = afterFirstOfTwo;
        afterFirstOfTwo = d.words == 2;
        // An erased word stops the core only when it is not the second word of a two-word
        // instruction, since that position holds an operand. The stop handler points next and
        // skipNext at itself.
        if (w == kErased && !second && erasedStops_) {
            op.run = P18ErasedWord;
            op.next = op.skipNext = at;
            continue;
        }
        op.run = d.run;
        op.cycles = d.cycles;
        op.flags = d.flags;
        op.call = d.call;
        uint32_t nextWord = (at + d.words) % size;
        op.next = nextWord;
        // A skip over a two-word instruction adds 2 cycles and over a one-word instruction adds 1.
        // For example, a skip at word 9 before a two-word MOVFF at word 10 gets skipNext 12.
        op.skipCycles = wordsAt(nextWord) == 2 ? 2 : 1;
        op.skipNext = (nextWord + wordsAt(nextWord)) % size;
        // The 20-bit word address of GOTO and CALL takes its low 8 bits from this word and its
        // high 12 bits from the next: words 0xEF34 and 0xF012 give 0x01234.
        uint32_t a20 = (static_cast<uint32_t>(w2 & 0xFFF) << 8) | (w & 0xFF);
        switch (d.form) {
            case P18Form::kMode: op.k = static_cast<uint8_t>(w & 3); break;
            case P18Form::kFast: op.k = static_cast<uint8_t>(w & 1); break;
            case P18Form::kLit: op.k = static_cast<uint8_t>(w); break;
            // The bit number is in bits 9-11. The fallthroughs share the extraction of f and a.
            case P18Form::kFba: op.b = static_cast<uint8_t>((w >> 9) & 7); [[fallthrough]];
            case P18Form::kFda:
                if (d.form == P18Form::kFda) op.d = static_cast<uint8_t>((w >> 9) & 1);
                [[fallthrough]];
            case P18Form::kFa:
                op.f = static_cast<uint16_t>(w & 0xFF);
                op.a = static_cast<uint8_t>((w >> 8) & 1);
                // With a = 0, access-bank addresses 0x60-0xFF map to the special function
                // registers: f = 0xE8 becomes 0xFE8, WREG.
                if (!op.a && op.f >= 0x60) op.f = static_cast<uint16_t>(0xF00 | op.f);
                break;
            // Offsets count words from the next instruction and are doubled to bytes so Wrap can
            // fold the target into the program: next 5 with offset 0xFD (-3) gives word 2.
            case P18Form::kRel8: op.target = Wrap(2 * op.next + 2 * static_cast<uint32_t>(static_cast<int8_t>(w & 0xFF))) / 2; break;
            case P18Form::kRel11: {
                // Sign-extends the 11-bit offset: 0x7FF is -1 and 0x400 is -1024.
                int32_t n = (w & 0x400) ? static_cast<int32_t>(w & 0x7FF) - 0x800 : static_cast<int32_t>(w & 0x7FF);
                op.target = Wrap(static_cast<uint32_t>(static_cast<int32_t>(2 * op.next) + 2 * n)) / 2;
                break;
            }
            // The s bit of CALL is bit 8.
            case P18Form::kCall: op.k = static_cast<uint8_t>((w >> 8) & 1); [[fallthrough]];
            case P18Form::kGoto: op.target = Wrap(2 * a20) / 2; break;
            case P18Form::kLfsr:
                // The FSR number is in bits 4-5. The 12-bit literal spans this word's low nibble
                // and the next word's low byte.
                op.k = static_cast<uint8_t>((w >> 4) & 3);
                op.f = static_cast<uint16_t>(((w & 0xF) << 8) | (w2 & 0xFF));
                break;
            case P18Form::kMovff:
                // Both addresses are full 12 bits, so no access-bank mapping applies.
                op.f = static_cast<uint16_t>(w & 0xFFF);
                op.g = static_cast<uint16_t>(w2 & 0xFFF);
                break;
            default: break;
        }
    }
    stale_ = false;
}

// A core that ran away stays stopped until SetPc clears the flag.
void P18Core::Step() {
    if (stale_) Predecode();
    if (runaway_) return;
    Execute(ops_[pc_]);
}

bool P18Core::AtCall() {
    if (stale_) Predecode();
    return ops_[pc_].call != 0;
}

// The shared run loop executes ops_ directly through ExecuteNext, so the predecode is refreshed
// first.
CoreStop P18Core::Run(uint64_t budget, int stopBelowDepth, uint64_t& executed) {
    if (stale_) Predecode();
    return RunInstructions(*this, budget, stopBelowDepth, executed);
}

// Takes a byte address: an odd address marks the word it lies in, and addresses past the program
// are ignored.
void P18Core::SetBreakpoint(uint32_t address, bool on) {
    if (address / 2 < breakpoints_.size()) breakpoints_[address / 2] = on;
}

void P18Core::ClearBreakpoints() { std::fill(breakpoints_.begin(), breakpoints_.end(), 0); }

// The low 5 bits of STKPTR count used levels from 1. Pushing onto a full stack sets STKFUL and
// drops the address, but depth_ still rises. Entries are byte addresses: word 0x100 is stored as
// 0x200.
void P18Core::Push(uint32_t wordAddress) {
    uint8_t sp = data_[STKPTR] & 0x1F;
    if (sp < kStackLevels) stack_[++sp] = (2 * wordAddress) & 0x1FFFFF;
    else data_[STKPTR] |= 0x80;  // STKFUL
    // Keeps bits 6 and 7 (STKUNF, STKFUL) and writes the new level.
    data_[STKPTR] = static_cast<uint8_t>((data_[STKPTR] & 0xC0) | sp);
    ++depth_;
}

// Popping an empty stack sets STKUNF and returns word 0. depth_ falls in either case, so it can go
// negative.
uint32_t P18Core::Pop() {
    uint8_t sp = data_[STKPTR] & 0x1F;
    uint32_t address = 0;
    if (sp == 0) {
        data_[STKPTR] |= 0x40;  // STKUNF
    } else {
        address = stack_[sp--];
    }
    data_[STKPTR] = static_cast<uint8_t>((data_[STKPTR] & 0xC0) | sp);
    --depth_;
    // Wrap drops bit 0 and folds the byte address into the program before it becomes a word
    // address.
    return Wrap(address) / 2;
}

void P18Core::RestoreFast() {
    data_[WREG] = fast_[0];
    data_[STATUS] = fast_[1];
    data_[BSR] = fast_[2];
}

// When priorities are on and GIEH is still set, the return counts as leaving a low-priority
// handler and sets GIEL; otherwise it sets GIEH. Clearing eventAt_ has pending interrupts checked
// as soon as the current instruction ends.
void P18Core::ReturnFromInterrupt(bool fast) {
    pc_ = Pop();
    if (fast) RestoreFast();
    bool lowReturn = (data_[RCON] & kIpen) && (data_[INTCON] & GIEH);
    data_[INTCON] |= lowReturn ? GIEL : GIEH;
    eventAt_ = 0;
}

// TBLPTR is 22 bits wide, using bits 0-5 of TBLPTRU. Pre-increment moves the pointer before the
// access, and post-increment or post-decrement after it, all wrapping in 22 bits. Mode 2 at 0 uses
// byte 0 and leaves TBLPTR at 0x3FFFFF.
uint32_t P18Core::TableAddress(unsigned mode) {
    uint32_t ptr = (static_cast<uint32_t>(data_[TBLPTRU] & 0x3F) << 16) | (data_[TBLPTRH] << 8) | data_[TBLPTRL];
    if (mode == 3) ptr = (ptr + 1) & 0x3FFFFF;
    uint32_t at = ptr;
    if (mode == 1) ptr = (ptr + 1) & 0x3FFFFF;
    if (mode == 2) ptr = (ptr - 1) & 0x3FFFFF;
    data_[TBLPTRL] = static_cast<uint8_t>(ptr);
    data_[TBLPTRH] = static_cast<uint8_t>(ptr >> 8);
    data_[TBLPTRU] = static_cast<uint8_t>(ptr >> 16);
    return at;
}

// An even byte address reads the word's low byte and an odd one its high byte. Addresses past the
// program read 0xFF.
void P18Core::TableRead(unsigned mode) {
    uint32_t at = TableAddress(mode);
    uint16_t w = at / 2 < program_.size() ? program_[at / 2] : kErased;
    data_[TABLAT] = static_cast<uint8_t>(at & 1 ? w >> 8 : w);
}

// Writes only reach the 64-byte holding latch, indexed by the address modulo 64; program memory is
// not changed here.
void P18Core::TableWrite(unsigned mode) { tableLatch_[TableAddress(mode) % tableLatch_.size()] = data_[TABLAT]; }

}  // namespace qx::devsim
