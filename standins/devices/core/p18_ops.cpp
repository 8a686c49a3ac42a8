// What each instruction of the PIC18-like core does (standins/toolchain/README.md, section 9),
// one handler per family opcode, and the decoding of the family words. Every handler first
// moves PC to the next instruction, so a write to PCL made by the instruction overrides it.
#include <array>

#include "standins/devices/core/p18_core.h"

namespace qx::devsim {
namespace {

using S = P18Core;
using O = P18Op;
using F = P18Form;

// Replaces only the STATUS bits in `mask` with the matching bits of `values`; every other flag
// keeps its old state.
void SetFlags(S& s, uint8_t mask, uint8_t values) {
    s.status() = static_cast<uint8_t>((s.status() & ~mask) | (values & mask));
}
bool Carry(S& s) { return (s.status() & S::C) != 0; }
// Z when the result is zero; N is taken from the result's top bit, shifted into the flag's STATUS
// position.
uint8_t ZN(uint8_t v) { return static_cast<uint8_t>((v == 0 ? S::Z : 0) | ((v >> 3) & S::N)); }

// x + y + cin with all five flags; subtraction is x + ~y + 1 (or + C for the borrow forms).
// C is the carry out of bit 7, DC out of bit 3, OV the signed overflow, N bit 7.
[[gnu::always_inline]] inline uint8_t Add(S& s, unsigned x, unsigned y, unsigned cin) {
    // x and y are at most 0xFF and cin at most 1, so r is at most 0x1FF and r >> 8 is exactly the
    // carry out of bit 7.
    unsigned r = x + y + cin;
    uint8_t v = static_cast<uint8_t>(r);
    // Example: 0x7F + 0x01 + 0 gives v 0x80 with C clear; the low nibbles sum to 16, so DC is set.
    // N is set, and (0x7F^0x80)&(0x01^0x80) = 0x81 has bit 7 set, so OV is set.
    unsigned f = (r >> 8) | ((((x & 0xF) + (y & 0xF) + cin) >> 3) & S::DC) | ZN(v) |
                 ((((x ^ v) & (y ^ v)) >> 4) & S::OV);
    // The top three STATUS bits are kept; the five low flags are all replaced by this result.
    s.status() = static_cast<uint8_t>((s.status() & 0xE0) | f);
    return v;
}
[[gnu::always_inline]] inline uint8_t Sub(S& s, unsigned x, unsigned y, unsigned cin) {
    // Example: Sub(5, 3, 1) is 5 + 0xFC + 1 = 0x102, so v is 2 with C set (no borrow). Sub(3, 5,
    // 1) is 0xFE with C clear, which marks a borrow.
    return Add(s, x, (~y) & 0xFF, cin);
}
uint8_t Logic(S& s, uint8_t v) {
    // Only Z and N change; C, DC and OV keep their values from before the logic operation.
    SetFlags(s, S::Z | S::N, ZN(v));
    return v;
}

void Next(S& s, const O& o) { s.pc_ = o.next; }
// skipNext and skipCycles are worked out in advance, so a two-word instruction that follows is
// skipped as a whole.
void SkipIf(S& s, const O& o, bool skip) {
    if (skip) {
        s.pc_ = o.skipNext;
        s.AddCycles(o.skipCycles);
    } else {
        s.pc_ = o.next;
    }
}
void BranchIf(S& s, const O& o, bool taken) {
    if (taken) {
        s.pc_ = o.target;
        // A taken branch costs one cycle more than the row's base count.
        s.AddCycles(1);
    } else {
        s.pc_ = o.next;
    }
}
uint8_t Read(S& s, const O& o) { return s.Read(o); }
void Write(S& s, const O& o, uint8_t v) { s.Store(s.Address(o), v, o); }
// The result of an instruction that has read its register: back into it, or into W.
void Dest(S& s, const O& o, uint8_t v) {
    // A nonzero d sends the result to the register the instruction read, using the address that
    // Read remembered, without decoding it again.
    if (o.d) s.WriteBack(v, o);
    else s.w() = v;
}
void Multiply(S& s, unsigned x, unsigned y) {
    // An 8×8 product fits in 16 bits (at most 0xFE01). It goes to PRODL/PRODH through Raw, without
    // special-register effects, and no flags change.
    unsigned p = x * y;
    s.Raw(S::PRODL) = static_cast<uint8_t>(p);
    s.Raw(S::PRODH) = static_cast<uint8_t>(p >> 8);
}
void DecimalAdjust(S& s) {
    unsigned v = s.w();
    // Example: W 0x9A with DC and C clear. The low digit A is above 9, so v becomes 0xA0; 0xA0 is
    // above 0x90, so v becomes 0x100. C is set and W becomes 0x00.
    if ((v & 0x0F) > 9 || (s.status() & S::DC)) v += 0x06;
    if ((v & 0x1F0) > 0x90 || Carry(s)) v += 0x60;
    // C can be set here but never cleared, so a carry that was already there survives the
    // adjustment.
    SetFlags(s, S::C, v > 0xFF || Carry(s) ? S::C : 0);  // a carry stays
    s.w() = static_cast<uint8_t>(v);
}

template <uint8_t (*Op)(S&, uint8_t, uint8_t)>
void RegDest(S& s, const O& o) {
    // PC moves before the result is stored, so a result written to PCL replaces this next address.
    Next(s, o);
    Dest(s, o, Op(s, Read(s, o), s.w()));
}
uint8_t OpAdd(S& s, uint8_t r, uint8_t w) { return Add(s, r, w, 0); }
// The carry-in is the C flag as it stood before the instruction.
uint8_t OpAddC(S& s, uint8_t r, uint8_t w) { return Add(s, r, w, Carry(s)); }
uint8_t OpSubWF(S& s, uint8_t r, uint8_t w) { return Sub(s, r, w, 1); }
uint8_t OpSubWFB(S& s, uint8_t r, uint8_t w) { return Sub(s, r, w, Carry(s)); }
// Computes W − f − borrow, with the operands swapped relative to OpSubWFB.
uint8_t OpSubFWB(S& s, uint8_t r, uint8_t w) { return Sub(s, w, r, Carry(s)); }
uint8_t OpAnd(S& s, uint8_t r, uint8_t w) { return Logic(s, r & w); }
uint8_t OpIor(S& s, uint8_t r, uint8_t w) { return Logic(s, r | w); }
uint8_t OpXor(S& s, uint8_t r, uint8_t w) { return Logic(s, r ^ w); }
uint8_t OpCom(S& s, uint8_t r, uint8_t) { return Logic(s, static_cast<uint8_t>(~r)); }
uint8_t OpMov(S& s, uint8_t r, uint8_t) { return Logic(s, r); }
uint8_t OpInc(S& s, uint8_t r, uint8_t) { return Add(s, r, 1, 0); }
// Decrement is f + 0xFE + 1, so 1 − 1 gives 0 with C set, and 0 − 1 gives 0xFF with C clear.
uint8_t OpDec(S& s, uint8_t r, uint8_t) { return Sub(s, r, 1, 1); }
// Swapping the nibbles leaves every flag unchanged.
uint8_t OpSwap(S&, uint8_t r, uint8_t) { return static_cast<uint8_t>((r << 4) | (r >> 4)); }
uint8_t OpRlc(S& s, uint8_t r, uint8_t) {
    // The old C enters bit 0 and the old bit 7 becomes the new C. Example: r 0x81 with C clear
    // gives 0x02 with C set.
    uint8_t v = static_cast<uint8_t>((r << 1) | (Carry(s) ? 1 : 0));
    SetFlags(s, S::C | S::Z | S::N, static_cast<uint8_t>(ZN(v) | (r & 0x80 ? S::C : 0)));
    return v;
}
uint8_t OpRrc(S& s, uint8_t r, uint8_t) {
    uint8_t v = static_cast<uint8_t>((r >> 1) | (Carry(s) ? 0x80 : 0));
    SetFlags(s, S::C | S::Z | S::N, static_cast<uint8_t>(ZN(v) | (r & 1 ? S::C : 0)));
    return v;
}
// Rotates through the byte itself, not through C; only Z and N follow the result.
uint8_t OpRlnc(S& s, uint8_t r, uint8_t) { return Logic(s, static_cast<uint8_t>((r << 1) | (r >> 7))); }
uint8_t OpRrnc(S& s, uint8_t r, uint8_t) { return Logic(s, static_cast<uint8_t>((r >> 1) | (r << 7))); }

template <int Delta, bool SkipOnZero>
void CountSkip(S& s, const O& o) {
    // The sum wraps in eight bits: 0 − 1 gives 0xFF and 0xFF + 1 gives 0. No flags are set.
    uint8_t v = static_cast<uint8_t>(Read(s, o) + Delta);
    // With SkipOnZero false, the skip happens on a nonzero result. The skip is decided before the
    // store, so a result written to PCL overrides it.
    SkipIf(s, o, (v == 0) == SkipOnZero);
    Dest(s, o, v);
}

template <uint8_t Flag, bool Set>
void FlagBranch(S& s, const O& o) { BranchIf(s, o, ((s.status() & Flag) != 0) == Set); }

template <uint8_t (*Op)(S&, uint8_t, uint8_t)>
void Literal(S& s, const O& o) {
    Next(s, o);
    // The operand order is W, then k, so LitSub computes k − W.
    s.w() = Op(s, s.w(), o.k);
}
uint8_t LitAdd(S& s, uint8_t w, uint8_t k) { return Add(s, w, k, 0); }
uint8_t LitSub(S& s, uint8_t w, uint8_t k) { return Sub(s, k, w, 1); }
uint8_t LitAnd(S& s, uint8_t w, uint8_t k) { return Logic(s, w & k); }
uint8_t LitIor(S& s, uint8_t w, uint8_t k) { return Logic(s, w | k); }
uint8_t LitXor(S& s, uint8_t w, uint8_t k) { return Logic(s, w ^ k); }
// Loads k into W without touching any flag.
uint8_t LitMov(S&, uint8_t, uint8_t k) { return k; }

// One opcode pattern: a word whose masked bits equal match takes this row's form, word count, base
// cycles, the flags it sets, its call mark and its handler.
struct Row {
    uint16_t mask;
    uint16_t match;
    F form;
    uint8_t words;
    uint8_t cycles;
    uint8_t flags;
    bool call;
    void (*run)(S&, const O&);
};

constexpr uint8_t kAll = S::C | S::DC | S::Z | S::OV | S::N;
constexpr uint8_t kZN = S::Z | S::N;

// DecodeP18 scans the rows in order and the first match wins, so a word that fits an earlier
// pattern never reaches a later one.
const Row kRows[] = {
    {0xFFFF, 0x0000, F::kNone, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); }},
    {0xFFFF, 0x0008, F::kNone, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); s.Raw(S::RCON) |= 0x0C; }},
    {0xFFFF, 0x000A, F::kNone, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); s.Push(o.next); }},
    {0xFFFF, 0x0009, F::kNone, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); s.Pop(); }},
    {0xFFFF, 0x000B, F::kNone, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); DecimalAdjust(s); }},
    {0xFFFC, 0x000C, F::kMode, 1, 2, 0, false, [](S& s, const O& o) { Next(s, o); s.TableRead(o.k); }},
    {0xFFFC, 0x0004, F::kMode, 1, 2, 0, false, [](S& s, const O& o) { Next(s, o); s.TableWrite(o.k); }},
    {0xFFFE, 0x0020, F::kFast, 1, 2, 0, false, [](S& s, const O& o) { s.ReturnFromInterrupt(o.k); }},
    {0xFFFE, 0x0022, F::kFast, 1, 2, 0, false,
     [](S& s, const O& o) {
         // The return address comes from the stack; a nonzero k also restores the fast-saved
         // registers.
         s.pc_ = s.Pop();
         if (o.k) s.RestoreFast();
     }},
    {0xFFFF, 0x00CF, F::kNone, 1, 1, 0, false, [](S& s, const O&) { s.Reset(); }},
    {0xFF00, 0x0200, F::kLit, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); s.Raw(S::BSR) = o.k & 0x0F; }},
    {0xFF00, 0x0300, F::kLit, 1, 1, kAll, false, Literal<LitSub>},
    {0xFF00, 0x0600, F::kLit, 1, 1, kZN, false, Literal<LitIor>},
    {0xFF00, 0x0100, F::kLit, 1, 1, kZN, false, Literal<LitXor>},
    {0xFF00, 0x0700, F::kLit, 1, 1, kZN, false, Literal<LitAnd>},
    {0xFF00, 0x0F00, F::kLit, 1, 2, 0, false, [](S& s, const O& o) { s.w() = o.k; s.pc_ = s.Pop(); }},
    {0xFF00, 0x0E00, F::kLit, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); Multiply(s, s.w(), o.k); }},
    {0xFF00, 0x0D00, F::kLit, 1, 1, 0, false, Literal<LitMov>},
    {0xFF00, 0x0C00, F::kLit, 1, 1, kAll, false, Literal<LitAdd>},
    {0xFF00, 0xD000, F::kRel8, 1, 1, 0, false, FlagBranch<S::Z, true>},
    {0xFF00, 0xD100, F::kRel8, 1, 1, 0, false, FlagBranch<S::Z, false>},
    {0xFF00, 0xD200, F::kRel8, 1, 1, 0, false, FlagBranch<S::C, true>},
    {0xFF00, 0xD300, F::kRel8, 1, 1, 0, false, FlagBranch<S::C, false>},
    {0xFF00, 0xD400, F::kRel8, 1, 1, 0, false, FlagBranch<S::OV, true>},
    {0xFF00, 0xD500, F::kRel8, 1, 1, 0, false, FlagBranch<S::OV, false>},
    {0xFF00, 0xD600, F::kRel8, 1, 1, 0, false, FlagBranch<S::N, true>},
    {0xFF00, 0xD700, F::kRel8, 1, 1, 0, false, FlagBranch<S::N, false>},
    {0xFF00, 0xDF00, F::kGoto, 2, 2, 0, false, [](S& s, const O& o) { s.pc_ = o.target; }},
    {0xFFC0, 0xDE00, F::kLfsr, 2, 2, 0, false,
     [](S& s, const O& o) {
         Next(s, o);
         static constexpr uint16_t kLow[3] = {S::FSR0L, S::FSR1L, S::FSR2L};
         // A k above 2 names no FSR, so only PC moves.
         if (o.k > 2) return;
         s.Raw(kLow[o.k]) = static_cast<uint8_t>(o.f);
         // The high byte is written to the address just after the low FSR byte.
         s.Raw(kLow[o.k] + 1u) = static_cast<uint8_t>(o.f >> 8);
     }},
    {0xFE00, 0x0400, F::kFa, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); Multiply(s, s.w(), Read(s, o)); }},
    {0xFE00, 0x9000, F::kFa, 1, 1, 0, false, [](S& s, const O& o) { SkipIf(s, o, Read(s, o) < s.w()); }},
    {0xFE00, 0x9200, F::kFa, 1, 1, 0, false, [](S& s, const O& o) { SkipIf(s, o, Read(s, o) == s.w()); }},
    {0xFE00, 0x9400, F::kFa, 1, 1, 0, false, [](S& s, const O& o) { SkipIf(s, o, Read(s, o) > s.w()); }},
    {0xFE00, 0x9600, F::kFa, 1, 1, 0, false, [](S& s, const O& o) { SkipIf(s, o, Read(s, o) == 0); }},
    {0xFE00, 0x9800, F::kFa, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); Write(s, o, 0xFF); }},
    {0xFE00, 0x9A00, F::kFa, 1, 1, S::Z, false,
     [](S& s, const O& o) {
         Next(s, o);
         SetFlags(s, S::Z, S::Z);
         Write(s, o, 0);
     }},
    {0xFE00, 0x9C00, F::kFa, 1, 1, kAll, false, [](S& s, const O& o) { Next(s, o); s.WriteBack(Sub(s, 0, Read(s, o), 1), o); }},
    {0xFE00, 0x9E00, F::kFa, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); Write(s, o, s.w()); }},
    {0xFE00, 0xDC00, F::kCall, 2, 2, 0, true,
     [](S& s, const O& o) {
         // The return address is the word after both instruction words. A nonzero k also saves the
         // fast registers before the jump.
         s.Push(o.next);
         if (o.k) s.SaveFast();
         s.pc_ = o.target;
     }},
    {0xFC00, 0x0800, F::kFda, 1, 1, kAll, false, RegDest<OpDec>},
    {0xFC00, 0x2000, F::kFda, 1, 1, kZN, false, RegDest<OpIor>},
    {0xFC00, 0x2400, F::kFda, 1, 1, kZN, false, RegDest<OpAnd>},
    {0xFC00, 0x2800, F::kFda, 1, 1, kZN, false, RegDest<OpXor>},
    {0xFC00, 0x2C00, F::kFda, 1, 1, kZN, false, RegDest<OpCom>},
    {0xFC00, 0x1000, F::kFda, 1, 1, kAll, false, RegDest<OpAddC>},
    {0xFC00, 0x1400, F::kFda, 1, 1, kAll, false, RegDest<OpAdd>},
    {0xFC00, 0x1800, F::kFda, 1, 1, kAll, false, RegDest<OpInc>},
    {0xFC00, 0x1C00, F::kFda, 1, 1, 0, false, CountSkip<-1, true>},
    {0xFC00, 0xC000, F::kFda, 1, 1, S::C | kZN, false, RegDest<OpRrc>},
    {0xFC00, 0xC400, F::kFda, 1, 1, S::C | kZN, false, RegDest<OpRlc>},
    {0xFC00, 0xC800, F::kFda, 1, 1, 0, false, RegDest<OpSwap>},
    {0xFC00, 0xCC00, F::kFda, 1, 1, 0, false, CountSkip<1, true>},
    {0xFC00, 0x8000, F::kFda, 1, 1, kZN, false, RegDest<OpRrnc>},
    {0xFC00, 0x8400, F::kFda, 1, 1, kZN, false, RegDest<OpRlnc>},
    {0xFC00, 0x8800, F::kFda, 1, 1, 0, false, CountSkip<1, false>},
    {0xFC00, 0x8C00, F::kFda, 1, 1, 0, false, CountSkip<-1, false>},
    {0xFC00, 0xA000, F::kFda, 1, 1, kZN, false, RegDest<OpMov>},
    {0xFC00, 0xA400, F::kFda, 1, 1, kAll, false, RegDest<OpSubFWB>},
    {0xFC00, 0xA800, F::kFda, 1, 1, kAll, false, RegDest<OpSubWFB>},
    {0xFC00, 0xAC00, F::kFda, 1, 1, kAll, false, RegDest<OpSubWF>},
    {0xF800, 0xE000, F::kRel11, 1, 2, 0, false, [](S& s, const O& o) { s.pc_ = o.target; }},
    {0xF800, 0xE800, F::kRel11, 1, 2, 0, true,
     [](S& s, const O& o) {
         s.Push(o.next);
         s.pc_ = o.target;
     }},
    {0xF000, 0xB000, F::kFba, 1, 1, 0, false,
     [](S& s, const O& o) { Next(s, o); s.WriteBack(static_cast<uint8_t>(Read(s, o) ^ (1u << o.b)), o); }},
    {0xF000, 0x4000, F::kFba, 1, 1, 0, false,
     [](S& s, const O& o) { Next(s, o); s.WriteBack(static_cast<uint8_t>(Read(s, o) | (1u << o.b)), o); }},
    {0xF000, 0x6000, F::kFba, 1, 1, 0, false,
     [](S& s, const O& o) { Next(s, o); s.WriteBack(static_cast<uint8_t>(Read(s, o) & ~(1u << o.b)), o); }},
    {0xF000, 0x5000, F::kFba, 1, 1, 0, false, [](S& s, const O& o) { SkipIf(s, o, (Read(s, o) >> o.b) & 1); }},
    {0xF000, 0x7000, F::kFba, 1, 1, 0, false, [](S& s, const O& o) { SkipIf(s, o, !((Read(s, o) >> o.b) & 1)); }},
    {0xF000, 0x3000, F::kMovff, 2, 2, 0, false,
     [](S& s, const O& o) {
         Next(s, o);
         // Both operands are full data addresses, read through Load/Store, so special registers
         // keep their side effects.
         uint8_t v = s.Load(o.f);
         s.Store(o.g, v, o);
     }},
    {0xF000, 0xF000, F::kExt, 1, 1, 0, false, [](S& s, const O& o) { Next(s, o); }},
};

}  // namespace

P18Decoded DecodeP18(uint16_t word) {
    // A word that no row matches gets row 0's handler, which only advances PC, with one word and
    // one cycle, so it runs as a no-op.
    for (const Row& row : kRows)
        if ((word & row.mask) == row.match) return {row.run, row.form, row.words, row.cycles, row.flags, row.call};
    return {kRows[0].run, F::kNone, 1, 1, 0, false};
}

// Sets the core's runaway state.
void P18ErasedWord(P18Core& core, const P18Op&) { core.RunAway(); }

}  // namespace qx::devsim
