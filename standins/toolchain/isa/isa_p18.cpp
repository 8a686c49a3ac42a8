// The PIC18-like core's operand forms: f bits 7..0, a bit 8, d bit 9, b bits 11..9; the second
// word of a two-word instruction is 0xF000 plus 12 bits.
#include "standins/toolchain/isa/isa_p18.h"

#include <cstdio>

namespace qx::isa {
namespace {

// Same inclusive range check and message text as the shared encoder's.
Status Check(const char* what, uint32_t value, uint32_t limit) {
    if (value <= limit) return Status::Ok();
    char text[96];
    std::snprintf(text, sizeof text, "%s 0x%X out of range (0-0x%X)", what, value, limit);
    return Status::Fail(text);
}

// Indexed by the 2-bit table-mode field k: 0 "*", 1 "*+", 2 "*-", 3 "+*".
constexpr const char* kTableModes[] = {"*", "*+", "*-", "+*"};

// Builds a second word from the 0xF000 marker plus the low 12 bits of v, e.g. Second(0x123) =
// 0xF123.
uint16_t Second(uint32_t v) { return static_cast<uint16_t>(0xF000 | (v & 0xFFF)); }

}  // namespace

// Each form checks its operands before placing them and returns the first failing check's error.
// `one` ORs the bits into the row's fixed bits and leaves word 2 zero.
Result<Words> EncodeP18(const OpcodeRow& row, const Operands& o) {
    using R = Result<Words>;
    const auto one = [&](uint32_t bits) { return R(Words{static_cast<uint16_t>(row.fixed | bits), 0}); };
    Status st;
    switch (row.form) {
        case Form::kNone:
        case Form::kExt: return one(0);
        case Form::kTbl:
            if (!(st = Check("table mode", o.k, 3))) return st.error();
            return one(o.k);
        case Form::kLit:
            if (!(st = Check("literal", o.k, 0xFF))) return st.error();
            return one(o.k);
        case Form::kFA:
        case Form::kFDA:
        case Form::kFBA:
            // All four checks run for every f-form, so d and b must be in range even where the
            // form does not place them. The || chain stops at the first failure, which stays in
            // st.
            if (!(st = Check("register", o.f, 0xFF)) || !(st = Check("access bit", o.a, 1)) ||
                !(st = Check("destination", o.d, 1)) || !(st = Check("bit number", o.b, 7)))
                return st.error();
            // Shift binds tighter than |, so each field lands in place. For example, kFDA with f =
            // 0x20, d = 1, a = 0 gives fixed | 0x220.
            return one(o.f | o.a << 8 | (row.form == Form::kFDA ? o.d << 9 : 0) |
                       (row.form == Form::kFBA ? o.b << 9 : 0));
        // The offset is the raw stored field, a two's-complement value already cut to 8 bits, so
        // only 0..0xFF is accepted here.
        case Form::kRel8:
            if (!(st = Check("branch offset", o.addr, 0xFF))) return st.error();
            return one(o.addr);
        case Form::kRel11:
            if (!(st = Check("branch offset", o.addr, 0x7FF))) return st.error();
            return one(o.addr);
        case Form::kAbsB:
        case Form::kCallS:
            if (!(st = Check("address", o.addr, 0xFFFFF)) || !(st = Check("fast bit", o.a, 1)))
                return st.error();
            // Worked example: address 0x12345 with a = 1 gives word 1 = fixed | 0x100 | 0x45 and
            // word 2 = 0xF123.
            return R(Words{static_cast<uint16_t>(row.fixed | (o.addr & 0xFF) | (o.a << 8)), Second(o.addr >> 8)});
        case Form::kLfsr:
            if (!(st = Check("FSR number", o.f, 3)) || !(st = Check("literal", o.k, 0xFFF))) return st.error();
            // Worked example: FSR 2 with k = 0xABC gives word 1 = fixed | 0x20 | 0xA and word 2 =
            // 0xF0BC.
            return R(Words{static_cast<uint16_t>(row.fixed | o.f << 4 | o.k >> 8), Second(o.k & 0xFF)});
        case Form::kMove:
            if (!(st = Check("register", o.f, 0xFFF)) || !(st = Check("register", o.k, 0xFFF))) return st.error();
            return R(Words{static_cast<uint16_t>(row.fixed | o.f), Second(o.k)});
        default: break;
    }
    return R::Fail("bad form");
}

// f, a, d and b are read from their fixed positions for every form before the switch. d and b both
// start at bit 9, so the form decides which one is meaningful. kLfsr and kMove overwrite f.
Operands ExtractP18(const OpcodeRow& row, uint16_t w1, uint16_t w2) {
    Operands o;
    o.f = w1 & 0xFFu;
    o.a = (w1 >> 8) & 1u;
    o.d = (w1 >> 9) & 1u;
    o.b = (w1 >> 9) & 7u;
    switch (row.form) {
        case Form::kTbl: o.k = w1 & 3u; break;
        case Form::kLit: o.k = w1 & 0xFFu; break;
        case Form::kRel8: o.addr = w1 & 0xFFu; break;
        case Form::kRel11: o.addr = w1 & 0x7FFu; break;
        case Form::kAbsB:
        case Form::kCallS: o.addr = ((w2 & 0xFFFu) << 8) | (w1 & 0xFFu); break;
        case Form::kLfsr:
            o.f = (w1 >> 4) & 3u;
            o.k = ((w1 & 0xFu) << 8) | (w2 & 0xFFu);
            break;
        case Form::kMove:
            o.f = w1 & 0xFFFu;
            o.k = w2 & 0xFFFu;
            break;
        default: break;
    }
    return o;
}

std::string DisassembleP18(const OpcodeRow& row, const Operands& o) {
    std::string mn = row.mnemonic;
    for (char& c : mn) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    char text[64];
    const char* m = mn.c_str();
    switch (row.form) {
        case Form::kNone: return mn;
        case Form::kExt: return "nop";
        // k is masked so the table index stays in 0..3.
        case Form::kTbl: std::snprintf(text, sizeof text, "%s %s", m, kTableModes[o.k & 3]); break;
        case Form::kLit:
        case Form::kRel8:
        case Form::kRel11:
        case Form::kAbsB: {
            // Relative branches print the raw offset field, not a resolved target address.
            const uint32_t v = row.form == Form::kLit ? o.k : o.addr;
            // The overflow branch prints its offset in decimal, as the translation does.
            std::snprintf(text, sizeof text, row.insn == Insn::kRjbov ? "%s %u" : "%s 0x%X", m, v);
            break;
        }
        case Form::kFA: std::snprintf(text, sizeof text, "%s 0x%X,%u", m, o.f, o.a); break;
        case Form::kCallS: std::snprintf(text, sizeof text, "%s 0x%X,%u", m, o.addr, o.a); break;
        case Form::kFDA: std::snprintf(text, sizeof text, "%s 0x%X,%u,%u", m, o.f, o.d, o.a); break;
        case Form::kFBA: std::snprintf(text, sizeof text, "%s 0x%X,%u,%u", m, o.f, o.b, o.a); break;
        case Form::kLfsr: std::snprintf(text, sizeof text, "%s %u,0x%X", m, o.f, o.k); break;
        case Form::kMove: std::snprintf(text, sizeof text, "%s 0x%X,0x%X", m, o.f, o.k); break;
        default: return mn;
    }
    return text;
}

}  // namespace qx::isa
