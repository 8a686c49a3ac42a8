// What each instruction does (standins/toolchain/README.md, section 3), one handler per row of
// the tool chain's opcode table. Every handler first moves PC to the next word, so a write to
// PCL made by the instruction overrides it.
#include <array>

#include "standins/devices/core/qx_core.h"

namespace qx::devsim {
namespace {

using S = QxCore;
using O = CoreOp;
using I = isa::Insn;

// Clears every bit of `flag` and then ORs them back only when `on` is true, so a mask of several
// bits is set or cleared as a whole and the other status bits are left as they were.
void SetFlag(S& s, uint8_t flag, bool on) {
    s.status() = static_cast<uint8_t>((s.status() & ~flag) | (on ? flag : 0));
}
// Sets or clears only Z from the 8-bit result and passes the value through unchanged, so a handler
// can wrap its result in place; C and DC keep their old values.
uint8_t Zed(S& s, uint8_t v) {
    SetFlag(s, S::Z, v == 0);
    return v;
}
bool Carry(S& s) { return (s.status() & S::C) != 0; }

// x + y + cin with C, DC and Z; subtraction is x + ~y + 1 (or + C with borrow).
[[gnu::always_inline]] inline uint8_t Add(S& s, unsigned x, unsigned y, unsigned cin) {
    // The sum can reach 9 bits: x 0xF0, y 0x20, cin 0 gives 0x110, so C is set and 0x10 is
    // returned. DC comes from the low nibbles alone: 0x0F + 0x01 gives 0x10 > 0xF. Z tests only
    // the low byte, so 0xFF + 0x01 sets both Z and C.
    unsigned r = x + y + cin;
    unsigned flags = (r > 0xFF ? S::C : 0) | ((((x & 0xF) + (y & 0xF) + cin) > 0xF) ? S::DC : 0) |
                     ((r & 0xFF) == 0 ? S::Z : 0);
    // All three flags are rewritten on every call, so none keeps a value from an earlier
    // instruction; the other status bits are kept.
    s.status() = static_cast<uint8_t>((s.status() & ~(S::C | S::DC | S::Z)) | flags);
    return static_cast<uint8_t>(r);
}
// C therefore means "no borrow". With cin 1, 5 - 3 is 5 + 0xFC + 1 = 0x102: C is set and the
// result is 2. 3 - 5 is 3 + 0xFA + 1 = 0xFE: C is clear, which marks the borrow.
uint8_t Sub(S& s, unsigned x, unsigned y, unsigned cin) { return Add(s, x, (~y) & 0xFF, cin); }

void Next(S& s, const O& o) { s.pc_ = o.next; }
// A taken skip goes to the decoded skip address and costs one extra cycle; otherwise PC goes to
// the next instruction as Next would set it. Skip handlers call this instead of Next.
void SkipIf(S& s, const O& o, bool skip) {
    s.pc_ = skip ? o.skipNext : o.next;
    if (skip) s.AddCycle();
}
// The result of an instruction that has read its register: back into it, or into A.
void Dest(S& s, const O& o, uint8_t v) {
    if (o.d) s.WriteBack(v, o);
    else s.a_ = v;
}

// Register-with-destination arithmetic: ADDAR and ADCAR keep the carry for computed jumps.
template <unsigned (*Cin)(S&)>
void AddDest(S& s, const O& o) {
    Next(s, o);
    // The PCL test below reads lastAddress() and expects this Read to be the latest access, so no
    // other register access may come between them.
    uint8_t r = s.Read(o.f);
    uint8_t v = Add(s, s.a_, r, Cin(s));
    // A register-destination add to PCL that carries moves PCLATH up one before the result is
    // stored. For example, PCL 0xF0 + A 0x20 gives 0x10 with C, and PCLATH goes from 3 to 4. The
    // add without a destination leaves PCLATH alone.
    if (o.d && s.lastAddress() == S::PCL && Carry(s))
        s.Raw(S::PCLATH) = static_cast<uint8_t>(s.Raw(S::PCLATH) + 1);
    Dest(s, o, v);
}
// The carry-in sources. WithCarry takes C as it stands before the instruction. One supplies the +1
// of a two's-complement subtract.
unsigned NoCarry(S&) { return 0; }
unsigned WithCarry(S& s) { return Carry(s) ? 1 : 0; }
unsigned One(S&) { return 1; }

// A 9-bit rotate through C: the old C enters bit 0 and the old bit 7 leaves into C. For example,
// 0x81 with C clear gives 0x02 and sets C. Z is not touched.
uint8_t RotateLeftC(S& s, uint8_t v) {
    uint8_t r = static_cast<uint8_t>((v << 1) | (Carry(s) ? 1 : 0));
    SetFlag(s, S::C, v & 0x80);
    return r;
}
// The mirror of RotateLeftC: 0x01 with C set gives 0x80 and leaves C set, because the old bit 0
// moves into it.
uint8_t RotateRightC(S& s, uint8_t v) {
    uint8_t r = static_cast<uint8_t>((v >> 1) | (Carry(s) ? 0x80 : 0));
    SetFlag(s, S::C, v & 1);
    return r;
}
// Swaps the nibbles (0xA5 becomes 0x5A) and changes no flags.
uint8_t Swap(uint8_t v) { return static_cast<uint8_t>((v << 4) | (v >> 4)); }
// Plain 8-bit rotates that leave C alone: 0x81 rotates left to 0x03 and right to 0xC0.
uint8_t RotL(uint8_t v) { return static_cast<uint8_t>((v << 1) | (v >> 7)); }
uint8_t RotR(uint8_t v) { return static_cast<uint8_t>((v >> 1) | (v << 7)); }

// An unsigned 8x8 product goes into PRODH:PRODL through Raw; A and the flags are unchanged. For
// example, 0xFF * 0xFF = 0xFE01 gives PRODL 0x01 and PRODH 0xFE.
void Multiply(S& s, unsigned x, unsigned y) {
    unsigned p = x * y;
    s.Raw(S::PRODL) = static_cast<uint8_t>(p);
    s.Raw(S::PRODH) = static_cast<uint8_t>(p >> 8);
}

// Decimal adjust after an add. 0x38 + 0x45 leaves 0x7D with DC clear, and the low digit D > 9
// makes it 0x83. 0x99 + 0x01 leaves 0x9A, which becomes 0xA0 and then 0x100, so C is set and A is
// 0x00. This adjust can set C but never clears it; DC and Z are untouched.
void DecimalAdjustAdd(S& s) {
    unsigned v = s.a_;
    if ((v & 0x0F) > 9 || (s.status() & S::DC)) v += 0x06;
    if (v > 0x9F || Carry(s)) v += 0x60;
    SetFlag(s, S::C, Carry(s) || v > 0xFF);
    s.a_ = static_cast<uint8_t>(v);
}
// Decimal adjust after a subtract, where a clear DC or C marks a borrow. 0x42 - 0x15 leaves 0x2D
// with C set and DC clear, so 6 is taken off and A becomes 0x27. No flags change.
void DecimalAdjustSub(S& s) {
    uint8_t v = s.a_;
    if (!(s.status() & S::DC)) v = static_cast<uint8_t>(v - 0x06);
    if (!Carry(s)) v = static_cast<uint8_t>(v - 0x60);
    s.a_ = v;
}

using Table = std::array<CoreHandler, static_cast<std::size_t>(I::kCount)>;

void FillControl(Table& t) {
    t[size_t(I::kNop)] = [](S& s, const O& o) { Next(s, o); };
    t[size_t(I::kExt)] = t[size_t(I::kNop)];
    // CLRWDT only sets the PD and TO status bits and moves PC on; nothing else is touched.
    t[size_t(I::kClrwdt)] = [](S& s, const O& o) { Next(s, o); s.status() |= S::PD | S::TO; };
    // The return forms skip Next because the popped address replaces PC anyway. RETIE sets GIE and
    // then calls Recheck.
    t[size_t(I::kReturn)] = [](S& s, const O&) { s.pc_ = s.Pop(); };
    t[size_t(I::kRetie)] = [](S& s, const O&) { s.pc_ = s.Pop(); s.status() |= S::GIE; s.Recheck(); };
    t[size_t(I::kRetia)] = [](S& s, const O& o) { s.a_ = o.k; s.pc_ = s.Pop(); };
    t[size_t(I::kRdt)] = [](S& s, const O& o) {
        Next(s, o);
        // The program address has FSR1 as its high byte and FSR0 as its low byte: FSR1 0x01 and
        // FSR0 0x20 read the word at 0x0120. The low byte goes to A and the high byte to TBLH.
        uint16_t w = s.ProgramWord(static_cast<uint32_t>(s.Raw(S::FSR1)) << 8 | s.Raw(S::FSR0));
        s.a_ = static_cast<uint8_t>(w);
        s.Raw(S::TBLH) = static_cast<uint8_t>(w >> 8);
    };
    // The shadow holds one A/STATUS pair, so a second PUSH overwrites the first.
    t[size_t(I::kPush)] = [](S& s, const O& o) { Next(s, o); s.shadow_ = {s.a_, s.status()}; };
    t[size_t(I::kPop)] = [](S& s, const O& o) {
        Next(s, o);
        s.a_ = s.shadow_[0];
        // Restoring STATUS can change GIE, since GIE is a status bit here, which is why Recheck
        // follows.
        s.status() = s.shadow_[1];
        s.Recheck();
    };
    t[size_t(I::kBankbsr0)] = [](S& s, const O& o) { Next(s, o); s.Raw(S::BSR) = 0; };
    t[size_t(I::kBankbsr1)] = [](S& s, const O& o) { Next(s, o); s.Raw(S::BSR) = 1; };
    t[size_t(I::kBankpc)] = [](S& s, const O& o) { Next(s, o); s.Raw(S::PCLATH) = o.k; };
    // GOTO and CALL use the target the decoder already worked out; CALL pushes the address of the
    // following instruction. AGOTO and ACALL share these handlers.
    t[size_t(I::kGoto)] = [](S& s, const O& o) { s.pc_ = o.target; };
    t[size_t(I::kAgoto)] = t[size_t(I::kGoto)];
    t[size_t(I::kCall)] = [](S& s, const O& o) { s.Push(o.next); s.pc_ = o.target; };
    t[size_t(I::kAcall)] = t[size_t(I::kCall)];
}

void FillAccumulator(Table& t) {
    t[size_t(I::kDaa)] = [](S& s, const O& o) { Next(s, o); DecimalAdjustAdd(s); };
    t[size_t(I::kDsa)] = [](S& s, const O& o) { Next(s, o); DecimalAdjustSub(s); };
    t[size_t(I::kRra)] = [](S& s, const O& o) { Next(s, o); s.a_ = RotateRightC(s, s.a_); };
    t[size_t(I::kRranc)] = [](S& s, const O& o) { Next(s, o); s.a_ = RotR(s.a_); };
    t[size_t(I::kRla)] = [](S& s, const O& o) { Next(s, o); s.a_ = RotateLeftC(s, s.a_); };
    t[size_t(I::kRlanc)] = [](S& s, const O& o) { Next(s, o); s.a_ = RotL(s.a_); };
    t[size_t(I::kInca)] = [](S& s, const O& o) { Next(s, o); s.a_ = Zed(s, static_cast<uint8_t>(s.a_ + 1)); };
    t[size_t(I::kDeca)] = [](S& s, const O& o) { Next(s, o); s.a_ = Zed(s, static_cast<uint8_t>(s.a_ - 1)); };
    t[size_t(I::kSwapa)] = [](S& s, const O& o) { Next(s, o); s.a_ = Swap(s.a_); };
    // JZA and DJZA change A without touching any flag and skip when A wraps to zero: A 0xFF with
    // JZA becomes 0 and skips.
    t[size_t(I::kJza)] = [](S& s, const O& o) { s.a_ = static_cast<uint8_t>(s.a_ + 1); SkipIf(s, o, s.a_ == 0); };
    t[size_t(I::kDjza)] = [](S& s, const O& o) { s.a_ = static_cast<uint8_t>(s.a_ - 1); SkipIf(s, o, s.a_ == 0); };
    t[size_t(I::kMovia)] = [](S& s, const O& o) { Next(s, o); s.a_ = o.k; };
    t[size_t(I::kAddia)] = [](S& s, const O& o) { Next(s, o); s.a_ = Add(s, s.a_, o.k, 0); };
    // SUBIA computes k - A, while SUBAI below computes A - k; both pass carry-in 1 for the two's
    // complement.
    t[size_t(I::kSubia)] = [](S& s, const O& o) { Next(s, o); s.a_ = Sub(s, o.k, s.a_, 1); };
    t[size_t(I::kSubai)] = [](S& s, const O& o) { Next(s, o); s.a_ = Sub(s, s.a_, o.k, 1); };
    t[size_t(I::kAndia)] = [](S& s, const O& o) { Next(s, o); s.a_ = Zed(s, s.a_ & o.k); };
    t[size_t(I::kOria)] = [](S& s, const O& o) { Next(s, o); s.a_ = Zed(s, s.a_ | o.k); };
    t[size_t(I::kXoria)] = [](S& s, const O& o) { Next(s, o); s.a_ = Zed(s, s.a_ ^ o.k); };
    t[size_t(I::kAdcia)] = [](S& s, const O& o) { Next(s, o); s.a_ = Add(s, s.a_, o.k, WithCarry(s)); };
    // The borrow forms use C as the carry-in, so C set (no borrow) subtracts exactly and C clear
    // takes one more off.
    t[size_t(I::kSbcia)] = [](S& s, const O& o) { Next(s, o); s.a_ = Sub(s, o.k, s.a_, WithCarry(s)); };
    t[size_t(I::kSbcai)] = [](S& s, const O& o) { Next(s, o); s.a_ = Sub(s, s.a_, o.k, WithCarry(s)); };
    t[size_t(I::kMulia)] = [](S& s, const O& o) { Next(s, o); Multiply(s, s.a_, o.k); };
    // The compare-and-skip forms change neither A nor any flag.
    t[size_t(I::kJcmpai)] = [](S& s, const O& o) { SkipIf(s, o, s.a_ == o.k); };
    t[size_t(I::kJncmpai)] = [](S& s, const O& o) { SkipIf(s, o, s.a_ != o.k); };
}

void FillRegister(Table& t) {
    t[size_t(I::kMovar)] = [](S& s, const O& o) { Next(s, o); s.Write(o.f, s.a_, o); };
    // CLRR always sets Z, because Zed sees 0.
    t[size_t(I::kClrr)] = [](S& s, const O& o) { Next(s, o); s.Write(o.f, Zed(s, 0), o); };
    t[size_t(I::kMular)] = [](S& s, const O& o) { Next(s, o); Multiply(s, s.a_, s.Read(o.f)); };
    // XCHAR reads the register before writing A into it, so A ends with the register's old value.
    t[size_t(I::kXchar)] = [](S& s, const O& o) {
        Next(s, o);
        uint8_t r = s.Read(o.f);
        s.Write(o.f, s.a_, o);
        s.a_ = r;
    };
    t[size_t(I::kMovra)] = [](S& s, const O& o) { Next(s, o); s.a_ = s.Read(o.f); };
    t[size_t(I::kMovir)] = [](S& s, const O& o) { Next(s, o); s.Write(o.f, o.k, o); };
    t[size_t(I::kJcmpar)] = [](S& s, const O& o) { SkipIf(s, o, s.a_ == s.Read(o.f)); };
    t[size_t(I::kJncmpar)] = [](S& s, const O& o) { SkipIf(s, o, s.a_ != s.Read(o.f)); };
    // JGAR and JLAR compare A and the register as unsigned bytes.
    t[size_t(I::kJgar)] = [](S& s, const O& o) { SkipIf(s, o, s.a_ > s.Read(o.f)); };
    t[size_t(I::kJlar)] = [](S& s, const O& o) { SkipIf(s, o, s.a_ < s.Read(o.f)); };
    t[size_t(I::kAddar)] = AddDest<NoCarry>;
    t[size_t(I::kAdcar)] = AddDest<WithCarry>;
    t[size_t(I::kSubar)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Sub(s, s.a_, s.Read(o.f), One(s))); };
    t[size_t(I::kSubra)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Sub(s, s.Read(o.f), s.a_, One(s))); };
    t[size_t(I::kSbcar)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Sub(s, s.a_, s.Read(o.f), WithCarry(s))); };
    t[size_t(I::kSbcra)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Sub(s, s.Read(o.f), s.a_, WithCarry(s))); };
    t[size_t(I::kAndar)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Zed(s, s.a_ & s.Read(o.f))); };
    t[size_t(I::kOrar)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Zed(s, s.a_ | s.Read(o.f))); };
    t[size_t(I::kXorar)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Zed(s, s.a_ ^ s.Read(o.f))); };
    t[size_t(I::kComr)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Zed(s, static_cast<uint8_t>(~s.Read(o.f)))); };
    t[size_t(I::kMovr)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Zed(s, s.Read(o.f))); };
    // INCR and DECR set only Z and wrap silently (0xFF + 1 is 0); C and DC keep their old values.
    t[size_t(I::kIncr)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Zed(s, static_cast<uint8_t>(s.Read(o.f) + 1))); };
    t[size_t(I::kDecr)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Zed(s, static_cast<uint8_t>(s.Read(o.f) - 1))); };
}

// The skip-on-result forms: dest = R +/- 1, then skip on zero or non-zero.
template <int Delta, bool SkipOnZero>
void CountSkip(S& s, const O& o) {
    // Delta -1 wraps within the byte: a register holding 0x00 gives 0xFF.
    uint8_t v = static_cast<uint8_t>(s.Read(o.f) + Delta);
    // The skip is decided from the new value, and PC is set before the result is stored, so a
    // destination of PCL overrides the skip. For example, DJNZR on a register holding 1 gives 0
    // and does not skip. None of these forms change a flag.
    SkipIf(s, o, (v == 0) == SkipOnZero);
    Dest(s, o, v);
}

void FillBitAndRotate(Table& t) {
    t[size_t(I::kJzr)] = CountSkip<1, true>;
    t[size_t(I::kDjzr)] = CountSkip<-1, true>;
    t[size_t(I::kJnzr)] = CountSkip<1, false>;
    t[size_t(I::kDjnzr)] = CountSkip<-1, false>;
    t[size_t(I::kRlr)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, RotateLeftC(s, s.Read(o.f))); };
    t[size_t(I::kRrr)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, RotateRightC(s, s.Read(o.f))); };
    t[size_t(I::kRlrnc)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, RotL(s.Read(o.f))); };
    t[size_t(I::kRrrnc)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, RotR(s.Read(o.f))); };
    t[size_t(I::kSwapr)] = [](S& s, const O& o) { Next(s, o); Dest(s, o, Swap(s.Read(o.f))); };
    t[size_t(I::kBclr)] = [](S& s, const O& o) {
        Next(s, o);
        // BCLR and BSET always write back to the register, whatever o.d says, and change no flag.
        s.WriteBack(static_cast<uint8_t>(s.Read(o.f) & ~(1u << o.b)), o);
    };
    t[size_t(I::kBset)] = [](S& s, const O& o) {
        Next(s, o);
        s.WriteBack(static_cast<uint8_t>(s.Read(o.f) | (1u << o.b)), o);
    };
    // JBTS0 skips when bit o.b is clear; JBTS1 skips when it is set.
    t[size_t(I::kJbts0)] = [](S& s, const O& o) { SkipIf(s, o, !(s.Read(o.f) & (1u << o.b))); };
    t[size_t(I::kJbts1)] = [](S& s, const O& o) { SkipIf(s, o, (s.Read(o.f) & (1u << o.b)) != 0); };
}

Table BuildTable() {
    Table t{};
    FillControl(t);
    FillAccumulator(t);
    FillRegister(t);
    FillBitAndRotate(t);
    // Every opcode that no Fill function covers falls back to the NOP handler, so it only moves
    // PC. This relies on FillControl having filled the NOP slot first.
    for (CoreHandler& h : t)
        if (!h) h = t[size_t(I::kNop)];
    return t;
}

}  // namespace

// Lists only the register-operand arithmetic, logic and rotate forms; every other instruction, the
// literal and accumulator forms included, reports 0.
uint8_t FlagsSetBy(isa::Insn insn) {
    switch (insn) {
        case I::kAddar: case I::kAdcar: case I::kSubar: case I::kSubra: case I::kSbcar: case I::kSbcra:
            return S::C | S::DC | S::Z;
        case I::kAndar: case I::kOrar: case I::kXorar: case I::kComr: case I::kMovr: case I::kIncr:
        case I::kDecr: case I::kClrr:
            return S::Z;
        case I::kRlr: case I::kRrr:
            return S::C;
        default:
            return 0;
    }
}

CoreHandler ErasedHandler() {
    // Marks the core as run away without moving PC.
    return [](S& s, const O&) { s.RunAway(); };
}

CoreHandler HandlerFor(isa::Insn insn) {
    // The function-local static builds the table once, on the first call, with thread-safe
    // initialisation. `insn` indexes it without a check, so it must be below kCount.
    static const Table table = BuildTable();
    return table[static_cast<std::size_t>(insn)];
}

}  // namespace qx::devsim
