// The opcode table of both family cores. standins/toolchain/README.md documents every row.
#include "standins/toolchain/isa/isa.h"

namespace qx::isa {
namespace {

// Short aliases keep each table row on one line.
constexpr Core C14 = Core::k14;
// The only EXT row is a C16 row. Its fixed bits and mask, both 0xF000, match every word whose top
// four bits are ones, which is the shape Encode gives the second word of AGOTO, ACALL and MOVIR.
// The 14-bit core has no EXT, AGOTO, ACALL or MOVIR row.
constexpr Core C16 = Core::k16;
using F = Form;
using I = Insn;

// Rows shared by both cores (0x0000-0x0FFF): no-operand, BANKPC and the literal group.
#define QX_BOTH(insn, mn, fixed, mask, form, words, cycles, skip)  \
    {insn, mn, C14, fixed, mask, form, words, cycles, skip},       \
    {insn, mn, C16, fixed, mask, form, words, cycles, skip}

// QX_BOTH expands each shared entry into a 14-bit row followed by its 16-bit twin, so both cores
// decode 0x0000-0x0FFF alike. No-operand rows match one exact word (mask 0xFFFF). The literal
// group keeps k in bits 7..0 (mask 0xFF00), e.g. MOVIA 0x5A = 0x025A. Words such as 0x000B-0x000F
// and 0x0019-0x00FF match no row. Each core's own masks free just its layout's operand bits:
// 16-bit ADDAR (0xFE00) frees d at bit 8 and f at 7..0, while 14-bit MOVAR and CLRR differ only in
// bit 7.
constexpr OpcodeRow kRows[] = {
    QX_BOTH(I::kNop, "NOP", 0x0000, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kClrwdt, "CLRWDT", 0x0001, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kReturn, "RETURN", 0x0002, 0xFFFF, F::kNone, 1, 2, false),
    QX_BOTH(I::kRetie, "RETIE", 0x0003, 0xFFFF, F::kNone, 1, 2, false),
    QX_BOTH(I::kRdt, "RDT", 0x0004, 0xFFFF, F::kNone, 1, 2, false),
    QX_BOTH(I::kDaa, "DAA", 0x0005, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kDsa, "DSA", 0x0006, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kPush, "PUSH", 0x0007, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kPop, "POP", 0x0008, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kBankbsr0, "BANKBSR0", 0x0009, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kBankbsr1, "BANKBSR1", 0x000A, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kRra, "RRA", 0x0010, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kRranc, "RRANC", 0x0011, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kRla, "RLA", 0x0012, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kRlanc, "RLANC", 0x0013, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kInca, "INCA", 0x0014, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kDeca, "DECA", 0x0015, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kSwapa, "SWAPA", 0x0016, 0xFFFF, F::kNone, 1, 1, false),
    QX_BOTH(I::kJza, "JZA", 0x0017, 0xFFFF, F::kNone, 1, 1, true),
    QX_BOTH(I::kDjza, "DJZA", 0x0018, 0xFFFF, F::kNone, 1, 1, true),
    QX_BOTH(I::kBankpc, "BANKPC", 0x0100, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kMovia, "MOVIA", 0x0200, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kAddia, "ADDIA", 0x0300, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kSubia, "SUBIA", 0x0400, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kSubai, "SUBAI", 0x0500, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kAndia, "ANDIA", 0x0600, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kOria, "ORIA", 0x0700, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kXoria, "XORIA", 0x0800, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kRetia, "RETIA", 0x0900, 0xFF00, F::kLit, 1, 2, false),
    QX_BOTH(I::kAdcia, "ADCIA", 0x0A00, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kSbcia, "SBCIA", 0x0B00, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kSbcai, "SBCAI", 0x0C00, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kMulia, "MULIA", 0x0D00, 0xFF00, F::kLit, 1, 1, false),
    QX_BOTH(I::kJcmpai, "JCMPAI", 0x0E00, 0xFF00, F::kLit, 1, 1, true),
    QX_BOTH(I::kJncmpai, "JNCMPAI", 0x0F00, 0xFF00, F::kLit, 1, 1, true),

    // 16-bit core: f = bits 7..0, d = bit 8, b = bits 10..8, page = 13 bits.
    {I::kMovar, "MOVAR", C16, 0x1000, 0xFF00, F::kReg, 1, 1, false},
    {I::kClrr, "CLRR", C16, 0x1100, 0xFF00, F::kReg, 1, 1, false},
    {I::kMular, "MULAR", C16, 0x1200, 0xFF00, F::kReg, 1, 1, false},
    {I::kXchar, "XCHAR", C16, 0x1300, 0xFF00, F::kReg, 1, 1, false},
    {I::kMovra, "MOVRA", C16, 0x1400, 0xFF00, F::kReg, 1, 1, false},
    {I::kJcmpar, "JCMPAR", C16, 0x1500, 0xFF00, F::kReg, 1, 1, true},
    {I::kJncmpar, "JNCMPAR", C16, 0x1600, 0xFF00, F::kReg, 1, 1, true},
    {I::kJgar, "JGAR", C16, 0x1700, 0xFF00, F::kReg, 1, 1, true},
    {I::kJlar, "JLAR", C16, 0x1800, 0xFF00, F::kReg, 1, 1, true},
    {I::kAddar, "ADDAR", C16, 0x2000, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kAdcar, "ADCAR", C16, 0x2200, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kSubar, "SUBAR", C16, 0x2400, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kSubra, "SUBRA", C16, 0x2600, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kSbcar, "SBCAR", C16, 0x2800, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kSbcra, "SBCRA", C16, 0x2A00, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kAndar, "ANDAR", C16, 0x2C00, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kOrar, "ORAR", C16, 0x2E00, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kXorar, "XORAR", C16, 0x3000, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kComr, "COMR", C16, 0x3200, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kMovr, "MOVR", C16, 0x3400, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kIncr, "INCR", C16, 0x3600, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kDecr, "DECR", C16, 0x3800, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kJzr, "JZR", C16, 0x3A00, 0xFE00, F::kRegDest, 1, 1, true},
    {I::kDjzr, "DJZR", C16, 0x3C00, 0xFE00, F::kRegDest, 1, 1, true},
    {I::kJnzr, "JNZR", C16, 0x3E00, 0xFE00, F::kRegDest, 1, 1, true},
    {I::kDjnzr, "DJNZR", C16, 0x4000, 0xFE00, F::kRegDest, 1, 1, true},
    {I::kRlr, "RLR", C16, 0x4200, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kRrr, "RRR", C16, 0x4400, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kRlrnc, "RLRNC", C16, 0x4600, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kRrrnc, "RRRNC", C16, 0x4800, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kSwapr, "SWAPR", C16, 0x4A00, 0xFE00, F::kRegDest, 1, 1, false},
    {I::kAgoto, "AGOTO", C16, 0x4C00, 0xFF00, F::kAbs, 2, 2, false},
    {I::kAcall, "ACALL", C16, 0x4D00, 0xFF00, F::kAbs, 2, 2, false},
    {I::kMovir, "MOVIR", C16, 0x4E00, 0xFF00, F::kRegLit, 2, 2, false},
    {I::kBclr, "BCLR", C16, 0x6000, 0xF800, F::kRegBit, 1, 1, false},
    {I::kBset, "BSET", C16, 0x6800, 0xF800, F::kRegBit, 1, 1, false},
    {I::kJbts0, "JBTS0", C16, 0x7000, 0xF800, F::kRegBit, 1, 1, true},
    {I::kJbts1, "JBTS1", C16, 0x7800, 0xF800, F::kRegBit, 1, 1, true},
    {I::kGoto, "GOTO", C16, 0x8000, 0xE000, F::kPage, 1, 2, false},
    {I::kCall, "CALL", C16, 0xA000, 0xE000, F::kPage, 1, 2, false},
    {I::kExt, "EXT", C16, 0xF000, 0xF000, F::kExt, 1, 1, false},

    // 14-bit core: f = bits 6..0, d = bit 7, b = bits 9..7, page = 11 bits.
    {I::kGoto, "GOTO", C14, 0x1000, 0xF800, F::kPage, 1, 2, false},
    {I::kCall, "CALL", C14, 0x1800, 0xF800, F::kPage, 1, 2, false},
    {I::kBclr, "BCLR", C14, 0x2000, 0xFC00, F::kRegBit, 1, 1, false},
    {I::kBset, "BSET", C14, 0x2400, 0xFC00, F::kRegBit, 1, 1, false},
    {I::kJbts0, "JBTS0", C14, 0x2800, 0xFC00, F::kRegBit, 1, 1, true},
    {I::kJbts1, "JBTS1", C14, 0x2C00, 0xFC00, F::kRegBit, 1, 1, true},
    {I::kAddar, "ADDAR", C14, 0x3000, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kSubar, "SUBAR", C14, 0x3100, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kSubra, "SUBRA", C14, 0x3200, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kAndar, "ANDAR", C14, 0x3300, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kOrar, "ORAR", C14, 0x3400, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kXorar, "XORAR", C14, 0x3500, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kComr, "COMR", C14, 0x3600, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kMovr, "MOVR", C14, 0x3700, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kIncr, "INCR", C14, 0x3800, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kDecr, "DECR", C14, 0x3900, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kJzr, "JZR", C14, 0x3A00, 0xFF00, F::kRegDest, 1, 1, true},
    {I::kDjzr, "DJZR", C14, 0x3B00, 0xFF00, F::kRegDest, 1, 1, true},
    {I::kRlr, "RLR", C14, 0x3C00, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kRrr, "RRR", C14, 0x3D00, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kSwapr, "SWAPR", C14, 0x3E00, 0xFF00, F::kRegDest, 1, 1, false},
    {I::kMovar, "MOVAR", C14, 0x3F00, 0xFF80, F::kReg, 1, 1, false},
    {I::kClrr, "CLRR", C14, 0x3F80, 0xFF80, F::kReg, 1, 1, false},
};
#undef QX_BOTH

// Each alias names an existing instruction with its destination fixed: XORA f is XORAR f,0 and
// XORR f is XORAR f,1. JZRA and DJZRA are JZR and DJZR with d = 0. IsMnemonic matches them in any
// case.
constexpr Alias kAliases[] = {
    {"XORA", I::kXorar, 0},
    {"XORR", I::kXorar, 1},
    {"JZRA", I::kJzr, 0},
    {"DJZRA", I::kDjzr, 0},
};

// Indexed by the Core's value (k14 = 0, k16 = 1), with fields in CoreLayout order. The 14-bit core
// has a 7-bit f, d at bit 7, b at bits 9..7, pages of 2^11 = 2048 words, words up to 0x3FFF and 8
// stack levels. The 16-bit core has an 8-bit f, d at bit 8, b at bits 10..8, pages of 8192 words,
// full 16-bit words and 16 levels. These values must agree with the masks in kRows; for example,
// 14-bit GOTO's mask 0xF800 leaves exactly 11 address bits.
constexpr CoreLayout kLayouts[] = {
    {7, 7, 7, 11, 0x3FFF, 8},
    {8, 8, 8, 13, 0xFFFF, 16},
};

}  // namespace

// The span views static storage, so row pointers from FindRow, RowFor and Decode stay valid for
// the program's life. BuildDecodeIndex's numbers are positions in this order.
std::span<const OpcodeRow> Table() { return kRows; }
// A view of the static alias list, searched linearly by IsMnemonic.
std::span<const Alias> Aliases() { return kAliases; }
// Converts the Core to its integer value and returns that kLayouts entry by reference to static
// storage.
const CoreLayout& Layout(Core core) { return kLayouts[static_cast<int>(core)]; }

}  // namespace qx::isa
