// Encoding, decoding and disassembly driven by the opcode table.
#include <cstdio>

#include "common/platform/files.h"
#include "standins/toolchain/isa/isa.h"
#include "standins/toolchain/isa/isa_p18.h"

namespace qx::isa {
namespace {

// Low-bit mask of a field width. For example, Mask(13) = 0x1FFF is the 16-bit core's page field
// and Mask(7) = 0x7F is the 14-bit core's register field.
uint32_t Mask(unsigned bits) { return (1u << bits) - 1u; }

// The limit is inclusive. The failure text names the field and gives both numbers in hex, e.g.
// "literal 0x100 out of range (0-0xFF)".
Status CheckRange(const char* what, uint32_t value, uint32_t limit) {
    if (value > limit) {
        char text[96];
        std::snprintf(text, sizeof text, "%s 0x%X out of range (0-0x%X)", what, value, limit);
        return Status::Fail(text);
    }
    return Status::Ok();
}

// Checks and places the register-style fields of one-word forms.
Result<Words> EncodeRegForms(const OpcodeRow& row, const CoreLayout& lay, const Operands& ops) {
    // The register limit comes from the layout, so f = 0x80 fits the 16-bit core (0xFF) but fails
    // on the 14-bit core (0x7F).
    Status st = CheckRange("register", ops.f, Mask(lay.fbits));
    if (!st) return st.error();
    // Worked example: ADDAR 0x20,1 on the 14-bit core gives 0x3000 | 0x20 | 1 << 7 = 0x30A0; on
    // the 16-bit core it gives 0x2000 | 0x20 | 0x100 = 0x2120.
    uint16_t w = row.fixed | static_cast<uint16_t>(ops.f);
    // On the 16-bit core these forms reach at most 0x7FFF (JBTS1 0xFF,7), so the erased-word test
    // below can only match the 14-bit CLRR: 0x3F80 | 0x7F = 0x3FFF.
    if (row.form == Form::kRegDest) {
        if (!(st = CheckRange("destination", ops.d, 1))) return st.error();
        w |= static_cast<uint16_t>(ops.d << lay.dshift);
    } else if (row.form == Form::kRegBit) {
        if (!(st = CheckRange("bit number", ops.b, 7))) return st.error();
        w |= static_cast<uint16_t>(ops.b << lay.bshift);
    }
    // The erased word (CLRR 0x7F on the 14-bit core) is what unprogrammed memory holds; the
    // simulator stops on it, so it is no instruction.
    if (w == lay.wordmask) return Error{"register 0x7F cannot be cleared with CLRR on the 14-bit core (the erased word)"};
    return Words{w, 0};
}

}  // namespace

// Any number other than 14 or 18, such as 0 or 15, selects the 16-bit core.
Core CoreFromNumber(int number) {
    return number == 14 ? Core::k14 : number == 18 ? Core::k18 : Core::k16;
}

// Linear scan in table order. EXT rows are skipped, so the second-word marker cannot be written as
// a mnemonic, while RowFor still finds it by Insn.
const OpcodeRow* FindRow(Core core, std::string_view mnemonic) {
    for (const OpcodeRow& row : Table()) {
        if (row.core == core && row.form != Form::kExt && EqualsNoCase(row.mnemonic, mnemonic))
            return &row;
    }
    return nullptr;
}

const OpcodeRow* RowFor(Core core, Insn insn) {
    for (const OpcodeRow& row : Table()) {
        if (row.core == core && row.insn == insn) return &row;
    }
    return nullptr;
}

// Aliases count whatever the core and whatever with_p18 is.
bool IsMnemonic(std::string_view mnemonic, bool with_p18) {
    for (Core c : {Core::k14, Core::k16, Core::k18}) {
        if ((c != Core::k18 || with_p18) && FindRow(c, mnemonic)) return true;
    }
    for (const Alias& a : Aliases()) {
        if (EqualsNoCase(a.mnemonic, mnemonic)) return true;
    }
    return false;
}

// `at` is used only by kPage. PIC18-like rows are handed to EncodeP18 before any layout lookup.
Result<Words> Encode(const OpcodeRow& row, const Operands& ops, uint32_t at) {
    if (row.core == Core::k18) return EncodeP18(row, ops);
    const CoreLayout& lay = Layout(row.core);
    Status st;
    switch (row.form) {
        case Form::kNone:
        case Form::kExt:
            return Words{row.fixed, 0};
        case Form::kLit:
            if (!(st = CheckRange("literal", ops.k, 0xFF))) return st.error();
            return Words{static_cast<uint16_t>(row.fixed | ops.k), 0};
        case Form::kReg:
        case Form::kRegDest:
        case Form::kRegBit:
            return EncodeRegForms(row, lay, ops);
        // Worked example on the 16-bit core (page mask 0x1FFF): GOTO 0x2100 placed at 0x2005
        // shares the upper bits 0x2000 and encodes as 0x8000 | 0x0100 = 0x8100. A target of 0x4000
        // from there fails.
        case Form::kPage: {
            const uint32_t page = Mask(lay.pagebits);
            if ((ops.addr & ~page) != (at & ~page)) {
                char text[112];
                std::snprintf(text, sizeof text,
                              "target 0x%X is outside the page of the instruction at 0x%X",
                              ops.addr, at);
                return Result<Words>::Fail(text);
            }
            return Words{static_cast<uint16_t>(row.fixed | (ops.addr & page)), 0};
        }
        // Worked example: AGOTO 0x12345 gives word 1 = 0x4C45 and word 2 = 0xF123. The 0xF prefix
        // makes word 2, decoded on its own, match the 16-bit EXT row.
        case Form::kAbs:
            if (!(st = CheckRange("address", ops.addr, 0xFFFFF))) return st.error();
            return Words{static_cast<uint16_t>(row.fixed | (ops.addr & 0xFF)),
                         static_cast<uint16_t>(0xF000 | (ops.addr >> 8))};
        // k goes in word 1 and f in word 2, e.g. MOVIR with f = 0x30, k = 0x7 gives 0x4E07,
        // 0xF030.
        case Form::kRegLit:
            if (!(st = CheckRange("literal", ops.k, 0xFF))) return st.error();
            if (!(st = CheckRange("register", ops.f, 0xFF))) return st.error();
            return Words{static_cast<uint16_t>(row.fixed | ops.k),
                         static_cast<uint16_t>(0xF000 | ops.f)};
        default: break;
    }
    return Result<Words>::Fail("bad form");
}

// Reverses Encode's bit placement for a row already chosen. w2 is read only by kAbs and kRegLit.
// kPage yields only the in-page bits; the caller adds the page of the instruction's own address.
Operands ExtractOperands(const OpcodeRow& row, Core core, uint16_t w1, uint16_t w2) {
    if (core == Core::k18) return ExtractP18(row, w1, w2);
    const CoreLayout& lay = Layout(core);
    Operands ops;
    switch (row.form) {
        case Form::kLit: ops.k = w1 & 0xFF; break;
        case Form::kReg: ops.f = w1 & Mask(lay.fbits); break;
        case Form::kRegDest:
            ops.f = w1 & Mask(lay.fbits);
            ops.d = (w1 >> lay.dshift) & 1;
            break;
        case Form::kRegBit:
            ops.f = w1 & Mask(lay.fbits);
            ops.b = (w1 >> lay.bshift) & 7;
            break;
        case Form::kPage: ops.addr = w1 & Mask(lay.pagebits); break;
        // For example, 0x4C45, 0xF123 gives (0x123 << 8) | 0x45 = 0x12345. The 0xF prefix is
        // masked off.
        case Form::kAbs: ops.addr = ((w2 & 0xFFFu) << 8) | (w1 & 0xFFu); break;
        case Form::kRegLit:
            ops.k = w1 & 0xFF;
            ops.f = w2 & 0xFF;
            break;
        default: break;
    }
    return ops;
}

// Follows the same first-match rule as Decode, precomputed for all 65536 words. Entries are
// indices into the whole Table(), which holds rows of every core. They stay -1 for words with bits
// outside the word mask and for words no row matches.
std::vector<int16_t> BuildDecodeIndex(Core core) {
    std::vector<int16_t> index(0x10000, -1);
    const auto table = Table();
    const uint16_t wordmask = Layout(core).wordmask;
    for (uint32_t w = 0; w < 0x10000; ++w) {
        if ((w & ~uint32_t{wordmask}) != 0) continue;
        for (size_t i = 0; i < table.size(); ++i) {
            const OpcodeRow& row = table[i];
            if (row.core == core && (w & row.mask) == row.fixed) {
                index[w] = static_cast<int16_t>(i);
                break;
            }
        }
    }
    return index;
}

// A word with bits outside the core's word mask (the top two bits on the 14-bit core) keeps a null
// row. Otherwise the first row of the core, in table order, whose fixed bits match under its mask
// wins.
Decoded Decode(Core core, uint16_t w1, uint16_t w2) {
    Decoded out;
    if ((w1 & ~Layout(core).wordmask) != 0) return out;
    for (const OpcodeRow& row : Table()) {
        if (row.core == core && (w1 & row.mask) == row.fixed) {
            out.row = &row;
            out.ops = ExtractOperands(row, core, w1, w2);
            break;
        }
    }
    return out;
}

// An unassigned word lists as "dw 0x" plus four lower-case hex digits of w1.
std::string Disassemble(Core core, uint16_t w1, uint16_t w2, uint32_t at) {
    const Decoded d = Decode(core, w1, w2);
    char text[64];
    if (!d.row) {
        std::snprintf(text, sizeof text, "dw 0x%04x", w1);
        return text;
    }
    if (core == Core::k18) return DisassembleP18(*d.row, d.ops);
    std::string mn = d.row->mnemonic;
    // Lowers ASCII letters of the upper-case table mnemonic.
    for (char& c : mn) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    const Operands& o = d.ops;
    const uint32_t page = Mask(Layout(core).pagebits);
    switch (d.row->form) {
        case Form::kNone: return mn;
        // An EXT word shown on its own lists as "nop", since it does nothing when executed alone.
        case Form::kExt: std::snprintf(text, sizeof text, "nop"); break;
        case Form::kLit: std::snprintf(text, sizeof text, "%s 0x%x", mn.c_str(), o.k); break;
        case Form::kReg: std::snprintf(text, sizeof text, "%s 0x%x", mn.c_str(), o.f); break;
        case Form::kRegDest:
            std::snprintf(text, sizeof text, "%s 0x%x, %u", mn.c_str(), o.f, o.d);
            break;
        case Form::kRegBit:
            std::snprintf(text, sizeof text, "%s 0x%x, %u", mn.c_str(), o.f, o.b);
            break;
        // Rebuilds the absolute target from the page of `at`. For example, word 0x8100 at 0x2005
        // on the 16-bit core prints "goto 0x2100".
        case Form::kPage:
            std::snprintf(text, sizeof text, "%s 0x%x", mn.c_str(), (at & ~page) | o.addr);
            break;
        case Form::kAbs: std::snprintf(text, sizeof text, "%s 0x%x", mn.c_str(), o.addr); break;
        case Form::kRegLit:
            std::snprintf(text, sizeof text, "%s 0x%x, 0x%x", mn.c_str(), o.f, o.k);
            break;
        default: return mn;
    }
    return text;
}

}  // namespace qx::isa
