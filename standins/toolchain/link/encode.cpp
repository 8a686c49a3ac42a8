// Evaluation and encoding of object items.
#include "standins/toolchain/link/encode.h"

#include <cstdio>

namespace qx::tc {
namespace {

// The kinds of operand field, each with its own range in CheckOperandRange.
enum class Field { kLiteral, kRegister, kDest, kBit, kAddress, kData, kRegister12, kFlag, kTable,
                   kByteAddress, kFsr, kLiteral12 };

// Maps an instruction form and operand position to its field kind. Forms not listed, kExt among
// them, fall to kData, whose range is that of a 16-bit word.
Field FieldOf(isa::Form form, size_t index) {
    switch (form) {
        case isa::Form::kLit: return Field::kLiteral;
        case isa::Form::kReg: return Field::kRegister;
        case isa::Form::kRegDest: return index == 0 ? Field::kRegister : Field::kDest;
        case isa::Form::kRegBit: return index == 0 ? Field::kRegister : Field::kBit;
        case isa::Form::kRegLit: return index == 0 ? Field::kRegister : Field::kLiteral;
        case isa::Form::kPage:
        case isa::Form::kAbs: return Field::kAddress;
        case isa::Form::kTbl: return Field::kTable;
        case isa::Form::kFA:
        case isa::Form::kFDA:
        // The operands are (f, a) for kFA and (f, d, a) or (f, b, a) for the other two, so the
        // last one is the access flag. For example, kFBA at index 1 is kBit and at index 2 is
        // kFlag.
        case isa::Form::kFBA: {
            const size_t last = form == isa::Form::kFA ? 1 : 2;
            if (index == 0) return Field::kRegister12;
            if (index == last) return Field::kFlag;
            return form == isa::Form::kFDA ? Field::kDest : Field::kBit;
        }
        case isa::Form::kRel8:
        case isa::Form::kRel11:
        // These PIC18-like targets are byte addresses, unlike the word addresses of kPage and
        // kAbs.
        case isa::Form::kAbsB: return Field::kByteAddress;
        case isa::Form::kCallS: return index == 0 ? Field::kByteAddress : Field::kFlag;
        case isa::Form::kLfsr: return index == 0 ? Field::kFsr : Field::kLiteral12;
        // Both operands of kMove are 12-bit register addresses.
        case isa::Form::kMove: return Field::kRegister12;
        default: return Field::kData;
    }
}

// Operands of the PIC18-like core from evaluated values; `at` is the byte address of the
// instruction. Code targets are byte addresses and must be even.
Result<isa::Operands> P18Operands(const isa::OpcodeRow& row, const int64_t* v, int64_t at) {
    using R = Result<isa::Operands>;
    isa::Operands ops;
    // v[0] is the target's byte address. With bits 0 it is encoded as the absolute word address;
    // otherwise it becomes a signed word offset from the next instruction, at + 2.
    const auto target = [&](int64_t bits) -> Status {
        char text[112];
        if (v[0] & 1) {
            std::snprintf(text, sizeof text, "code address 0x%llX is odd", static_cast<long long>(v[0]));
            return Status::Fail(text);
        }
        if (bits == 0) {
            ops.addr = static_cast<uint32_t>(v[0] / 2);
            return Status::Ok();
        }
        // Example: at 0x100 and target 0x110 give (0x110 - 0x102) / 2 = 7; an 8-bit field reaches
        // -128 to 127.
        const int64_t off = (v[0] - (at + 2)) / 2;
        const int64_t reach = int64_t{1} << (bits - 1);
        if (off < -reach || off >= reach) {
            std::snprintf(text, sizeof text, "branch target 0x%llX out of reach (%lld words)",
                          static_cast<long long>(v[0]), static_cast<long long>(off));
            return Status::Fail(text);
        }
        // Negative offsets keep only the field's bits; for example, -1 in 8 bits becomes 0xFF.
        ops.addr = static_cast<uint32_t>(off) & ((1u << bits) - 1u);
        return Status::Ok();
    };
    Status st;
    switch (row.form) {
        case isa::Form::kTbl: ops.k = static_cast<uint32_t>(v[0]); break;
        case isa::Form::kLit: ops.k = static_cast<uint32_t>(v[0] & 0xFF); break;
        // kFA has the access flag second; it then shares the register field with the two forms
        // below.
        case isa::Form::kFA: ops.a = static_cast<uint32_t>(v[1]); [[fallthrough]];
        case isa::Form::kFDA:
        case isa::Form::kFBA:
            ops.f = static_cast<uint32_t>(v[0] & 0xFF);
            if (row.form != isa::Form::kFA) {
                // The middle operand is written to both d and b, then whichever one this form does
                // not have is cleared, and the access flag comes third.
                ops.d = ops.b = static_cast<uint32_t>(v[1]);
                if (row.form == isa::Form::kFDA) ops.b = 0;
                else ops.d = 0;
                ops.a = static_cast<uint32_t>(v[2]);
            }
            break;
        case isa::Form::kRel8: st = target(8); break;
        case isa::Form::kRel11: st = target(11); break;
        case isa::Form::kAbsB: st = target(0); break;
        // This form takes an absolute target and its second operand as the fast flag.
        case isa::Form::kCallS:
            st = target(0);
            ops.a = static_cast<uint32_t>(v[1]);
            break;
        case isa::Form::kLfsr:
        case isa::Form::kMove:
            // Both fields are taken unmasked; EncodeItem has already checked their ranges.
            ops.f = static_cast<uint32_t>(v[0]);
            ops.k = static_cast<uint32_t>(v[1]);
            break;
        default: break;
    }
    // st is set only by the target forms, and any failure they report is returned as the error.
    if (!st) return st.error();
    return R(ops);
}

}  // namespace

// Literals accept -128 to 0xFF, so both signed and unsigned bytes pass, and the encoders then keep
// the low 8 bits (-1 becomes 0xFF). A failure reads like "bit number 9 out of range (0 to 7)".
Status CheckOperandRange(isa::Form form, size_t index, int64_t v) {
    const char* what = "value";
    // The default range is used by kData fields: signed or unsigned 16-bit values.
    int64_t lo = -32768, hi = 0xFFFF;
    switch (FieldOf(form, index)) {
        case Field::kLiteral: what = "literal"; lo = -128; hi = 0xFF; break;
        case Field::kRegister: what = "register address"; lo = 0; hi = 0xFF; break;
        case Field::kDest: what = "destination"; lo = 0; hi = 1; break;
        case Field::kBit: what = "bit number"; lo = 0; hi = 7; break;
        case Field::kAddress: what = "code address"; lo = 0; hi = 0xFFFFF; break;
        case Field::kRegister12: what = "register address"; lo = 0; hi = 0xFFF; break;
        case Field::kFlag: what = "access/fast bit"; lo = 0; hi = 1; break;
        case Field::kTable: what = "table mode"; lo = 0; hi = 3; break;
        case Field::kByteAddress: what = "code address"; lo = 0; hi = 0x1FFFFF; break;
        case Field::kFsr: what = "FSR number"; lo = 0; hi = 2; break;
        case Field::kLiteral12: what = "literal"; lo = 0; hi = 0xFFF; break;
        case Field::kData: break;
    }
    if (v >= lo && v <= hi) return Status::Ok();
    char text[128];
    std::snprintf(text, sizeof text, "%s %lld out of range (%lld to %lld)", what,
                  static_cast<long long>(v), static_cast<long long>(lo), static_cast<long long>(hi));
    return Status::Fail(text);
}

int64_t OperandFieldValue(isa::Core core, isa::Form form, size_t index, int64_t value) {
    // Applies only to register fields of the non-PIC18 cores with values 0x100 to 0xFFF; for
    // example, 0x1A5 becomes 0xA5. Larger values pass through unchanged and then fail the 0 to
    // 0xFF register range.
    if (core != isa::Core::k18 && FieldOf(form, index) == Field::kRegister && value > 0xFF && value <= 0xFFF) return value & 0xFF;
    return value;
}

// Evaluates each operand, folds and range-checks it, then builds the operand fields and lets
// isa::Encode form the words at `address`, a word address.
Result<isa::Words> EncodeItem(const ObjItem& item, isa::Core core, uint32_t address,
                              const SymbolLookup& lookup, EncodeNote& note) {
    using R = Result<isa::Words>;
    // A data item carries one expression that becomes one program word; the second word is 0.
    if (item.kind != ObjItem::kInsn) {
        if (item.operands.size() != 1) return R::Fail("bad data item");
        // The position given to EvalExpr is the word address times the core's address scale, the
        // same as for instructions below.
        auto v = EvalExpr(item.operands[0], int64_t{address} * isa::AddressScale(core), lookup);
        if (!v) return v.error();
        if (Status st = CheckOperandRange(isa::Form::kExt, 0, *v); !st) return st.error();
        // A negative value keeps its two's-complement low 16 bits, so -1 gives 0xFFFF, which must
        // still fit the core's word mask.
        const uint16_t w = static_cast<uint16_t>(*v & 0xFFFF);
        if (w & ~isa::Layout(core).wordmask) return R::Fail("data word does not fit the program word");
        return isa::Words{w, 0};
    }
    const isa::OpcodeRow* row = isa::RowFor(core, item.insn);
    // The item names an instruction that the chip's core has no row for.
    if (!row) return R::Fail("instruction not available on this core");
    const int64_t here = int64_t{address} * isa::AddressScale(core);
    int64_t v[3] = {0, 0, 0};
    // At most three operands are read; missing ones stay 0 and extra ones are ignored.
    for (size_t i = 0; i < item.operands.size() && i < 3; ++i) {
        auto r = EvalExpr(item.operands[i], here, lookup);
        if (!r) return r.error();
        *r = OperandFieldValue(core, row->form, i, *r);
        if (Status st = CheckOperandRange(row->form, i, *r); !st) return st.error();
        v[i] = *r;
    }
    // The PIC18-like core encodes targets from byte addresses, hence `here` rather than `address`.
    if (core == isa::Core::k18) {
        auto ops = P18Operands(*row, v, here);
        if (!ops) return ops.error();
        return isa::Encode(*row, *ops, address);
    }
    // Register fields keep only the low fbits bits; the rest of a data address is the bank held in
    // BSR.
    const uint32_t fmask = (1u << isa::Layout(core).fbits) - 1;
    isa::Operands ops;
    switch (row->form) {
        case isa::Form::kLit: ops.k = static_cast<uint32_t>(v[0] & 0xFF); break;
        case isa::Form::kReg: ops.f = static_cast<uint32_t>(v[0]) & fmask; break;
        case isa::Form::kRegDest:
            ops.f = static_cast<uint32_t>(v[0]) & fmask;
            ops.d = static_cast<uint32_t>(v[1]);
            break;
        case isa::Form::kRegBit:
            ops.f = static_cast<uint32_t>(v[0]) & fmask;
            ops.b = static_cast<uint32_t>(v[1]);
            break;
        case isa::Form::kRegLit:
            ops.f = static_cast<uint32_t>(v[0]);
            ops.k = static_cast<uint32_t>(v[1] & 0xFF);
            break;
        // If pagebits were 11, a GOTO at 0x0900 to 0x0123 has page bits 0x800 against 0x000.
        // cross_page is then set, and the encoded target becomes 0x0800 | 0x123 = 0x0923, staying
        // in the instruction's page.
        case isa::Form::kPage: {
            const uint32_t page = (1u << isa::Layout(core).pagebits) - 1;
            ops.addr = static_cast<uint32_t>(v[0]);
            if ((ops.addr & ~page) != (address & ~page)) {
                note.cross_page = true;
                ops.addr = (address & ~page) | (ops.addr & page);
            }
            break;
        }
        // Absolute jumps take the whole address, which CheckOperandRange capped at 0xFFFFF.
        case isa::Form::kAbs: ops.addr = static_cast<uint32_t>(v[0]); break;
        default: break;
    }
    return isa::Encode(*row, ops, address);
}

}  // namespace qx::tc
