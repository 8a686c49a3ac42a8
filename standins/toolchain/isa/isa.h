// The QX family core instruction set as data: one table of opcodes for the 14-bit core and the
// 16-bit core (mnemonic, fixed bits, mask, operand form, words, cycles), the field layout of
// each core, and table-driven encode / decode / disassemble helpers.
// Encode returns an Error (message only) when an operand does not fit its field or the
// mnemonic does not exist on the core; Decode returns a null row for an unassigned word.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/result.h"

namespace qx::isa {

// Program-word width of a chip: 14-bit words (2K-word page, subset), 16-bit words (full set),
// or the PIC18-like core (16-bit words, byte-addressed program memory, own opcodes).
enum class Core : uint8_t { k14 = 0, k16 = 1, k18 = 2 };

// The core named by the number of an object, script or debug object (14, 16 or 18).
Core CoreFromNumber(int number);
// Program addresses the tools show and labels take: word addresses (1) or byte addresses (2).
inline uint32_t AddressScale(Core core) { return core == Core::k18 ? 2u : 1u; }

// Every instruction of the family, in table order. kExt is the second word of a two-word
// instruction (top four bits all ones); executed on its own it does nothing.
enum class Insn : uint8_t {
    kNop, kClrwdt, kReturn, kRetie, kRdt, kDaa, kDsa, kPush, kPop, kBankbsr0, kBankbsr1,
    kRra, kRranc, kRla, kRlanc, kInca, kDeca, kSwapa, kJza, kDjza,
    kBankpc,
    kMovia, kAddia, kSubia, kSubai, kAndia, kOria, kXoria, kRetia, kAdcia, kSbcia, kSbcai,
    kMulia, kJcmpai, kJncmpai,
    kMovar, kClrr, kMular, kXchar, kMovra, kJcmpar, kJncmpar, kJgar, kJlar,
    kAddar, kAdcar, kSubar, kSubra, kSbcar, kSbcra, kAndar, kOrar, kXorar, kComr, kMovr,
    kIncr, kDecr, kJzr, kDjzr, kJnzr, kDjnzr, kRlr, kRrr, kRlrnc, kRrrnc, kSwapr,
    kAgoto, kAcall, kMovir,
    kBclr, kBset, kJbts0, kJbts1,
    kGoto, kCall,
    kExt,
    // PIC18-like core only (the shared names above are reused where the meaning matches)
    kSpush, kSpop, kWdt, kReties, kReturns, kSreset, kBankbsr,
    kRjbz, kRjbnz, kRjbc, kRjbnc, kRjbov, kRjbnov, kRjbn, kRjbnn,
    kLdfsr, kJlra, kJera, kJgra, kJrez, kSetr, kNegr, kRrcr, kRlcr, kRrncr, kRlncr,
    kRgoto, kRcall, kBtg, kMovrr,
    kCount
};

// Operand shapes. Field positions come from the core's layout (below).
enum class Form : uint8_t {
    kNone,     // no operand
    kLit,      // k: bits 7..0
    kReg,      // f
    kRegDest,  // f, d (0: result to A, 1: result to the register)
    kRegBit,   // f, b (bit 0..7)
    kPage,     // code address inside the instruction's own page (11 or 13 bits)
    kAbs,      // two words: A[7..0] in word 1 bits 7..0, A[19..8] in word 2 bits 11..0
    kRegLit,   // two words: k in word 1 bits 7..0, f in word 2 bits 7..0
    kExt,      // second word of a two-word instruction
    // PIC18-like core: f bits 7..0, a bit 8, d bit 9, b bits 11..9
    kTbl,      // table mode in bits 1..0: * *+ *- +*
    kFA,       // f, a
    kFDA,      // f, d, a
    kFBA,      // f, b, a
    kRel8,     // signed word offset k in bits 7..0 (target = PC + 2 + 2k)
    kRel11,    // signed word offset n in bits 10..0
    kAbsB,     // two words: word address A20 (word 1 bits 7..0, word 2 bits 11..0)
    kCallS,    // kAbsB plus the fast-stack bit s in bit 8
    kLfsr,     // two words: FSR number in bits 5..4, k[11..8] in bits 3..0, k[7..0] in word 2
    kMove,     // two words: source in word 1 bits 11..0, destination in word 2 bits 11..0
};

struct CoreLayout {
    uint8_t fbits;       // width of the register field f (bits 0..fbits-1)
    uint8_t dshift;      // position of d
    uint8_t bshift;      // position of the 3-bit bit number b
    uint8_t pagebits;    // width of the GOTO/CALL address field (page = 2^pagebits words)
    uint16_t wordmask;   // bits a program word may hold
    uint8_t stackdepth;  // return-stack levels
};

struct OpcodeRow {
    Insn insn;
    const char* mnemonic;  // upper case
    Core core;
    uint16_t fixed;
    uint16_t mask;
    Form form;
    uint8_t words;
    uint8_t cycles;  // base cycles; +1 when a skip is taken or PCL is written
    bool skip;       // a conditional skip (skips exactly one word)
};

// Alternative spellings: XORA f = XORAR f,0 and so on.
struct Alias {
    const char* mnemonic;
    Insn insn;
    uint8_t dest;
};

struct Operands {
    uint32_t f = 0;
    uint32_t d = 0;
    uint32_t b = 0;
    uint32_t k = 0;
    uint32_t addr = 0;  // code word address, or the raw offset field of a relative branch
    uint32_t a = 0;     // access (0) or BSR-banked (1) register, PIC18-like core
};

struct Decoded {
    const OpcodeRow* row = nullptr;  // null: unassigned word (executes as NOP)
    Operands ops;
};

using Words = std::array<uint16_t, 2>;

std::span<const OpcodeRow> Table();
std::span<const Alias> Aliases();
const CoreLayout& Layout(Core core);

// The row for a mnemonic (any case) on a core, or null.
const OpcodeRow* FindRow(Core core, std::string_view mnemonic);
// The row for an instruction on a core, or null when the core lacks it.
const OpcodeRow* RowFor(Core core, Insn insn);
// Whether any core knows the mnemonic (aliases included); with_p18 false leaves the
// PIC18-like core's rows out.
bool IsMnemonic(std::string_view mnemonic, bool with_p18 = true);

// Encodes an instruction placed at word address `at` (used for the page of GOTO/CALL).
// Operands are range checked; a page address outside the instruction's page is an error.
Result<Words> Encode(const OpcodeRow& row, const Operands& ops, uint32_t at);

// Decodes one word (and the following word for two-word forms).
Decoded Decode(Core core, uint16_t w1, uint16_t w2);

// A 65536-entry index from word to row index in Table() (-1: unassigned), for fast decoding.
std::vector<int16_t> BuildDecodeIndex(Core core);
// Operand extraction for a row already found through the index.
Operands ExtractOperands(const OpcodeRow& row, Core core, uint16_t w1, uint16_t w2);

// Listing text of a word: lower-case mnemonic, a blank, operands ("goto 0x1a", "addar 0x20, 1").
// Jump targets are absolute; `at` is the word's own address. Unassigned words give "dw 0x....".
std::string Disassemble(Core core, uint16_t w1, uint16_t w2, uint32_t at);

}  // namespace qx::isa
