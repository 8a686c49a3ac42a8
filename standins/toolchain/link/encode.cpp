// Evaluation and encoding of object items.
#include "standins/toolchain/link/encode.h"

#include <cstdio>

namespace qx::tc {
namespace {

enum class Field { kLiteral, kRegister, kDest, kBit, kAddress, kData };

Field FieldOf(isa::Form form, size_t index) {
    switch (form) {
        case isa::Form::kLit: return Field::kLiteral;
        case isa::Form::kReg: return Field::kRegister;
        case isa::Form::kRegDest: return index == 0 ? Field::kRegister : Field::kDest;
        case isa::Form::kRegBit: return index == 0 ? Field::kRegister : Field::kBit;
        case isa::Form::kRegLit: return index == 0 ? Field::kRegister : Field::kLiteral;
        case isa::Form::kPage:
        case isa::Form::kAbs: return Field::kAddress;
        default: return Field::kData;
    }
}

}  // namespace

Status CheckOperandRange(isa::Form form, size_t index, int64_t v) {
    const char* what = "value";
    int64_t lo = -32768, hi = 0xFFFF;
    switch (FieldOf(form, index)) {
        case Field::kLiteral: what = "literal"; lo = -128; hi = 0xFF; break;
        case Field::kRegister: what = "register address"; lo = 0; hi = 0xFF; break;
        case Field::kDest: what = "destination"; lo = 0; hi = 1; break;
        case Field::kBit: what = "bit number"; lo = 0; hi = 7; break;
        case Field::kAddress: what = "code address"; lo = 0; hi = 0xFFFFF; break;
        case Field::kData: break;
    }
    if (v >= lo && v <= hi) return Status::Ok();
    char text[128];
    std::snprintf(text, sizeof text, "%s %lld out of range (%lld to %lld)", what,
                  static_cast<long long>(v), static_cast<long long>(lo), static_cast<long long>(hi));
    return Status::Fail(text);
}

Result<isa::Words> EncodeItem(const ObjItem& item, isa::Core core, uint32_t address,
                              const SymbolLookup& lookup, EncodeNote& note) {
    using R = Result<isa::Words>;
    if (item.kind != ObjItem::kInsn) {
        if (item.operands.size() != 1) return R::Fail("bad data item");
        auto v = EvalExpr(item.operands[0], address, lookup);
        if (!v) return v.error();
        if (Status st = CheckOperandRange(isa::Form::kExt, 0, *v); !st) return st.error();
        const uint16_t w = static_cast<uint16_t>(*v & 0xFFFF);
        if (w & ~isa::Layout(core).wordmask) return R::Fail("data word does not fit the program word");
        return isa::Words{w, 0};
    }
    const isa::OpcodeRow* row = isa::RowFor(core, item.insn);
    if (!row) return R::Fail("instruction not available on this core");
    int64_t v[2] = {0, 0};
    for (size_t i = 0; i < item.operands.size() && i < 2; ++i) {
        auto r = EvalExpr(item.operands[i], address, lookup);
        if (!r) return r.error();
        if (Status st = CheckOperandRange(row->form, i, *r); !st) return st.error();
        v[i] = *r;
    }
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
        case isa::Form::kPage: {
            const uint32_t page = (1u << isa::Layout(core).pagebits) - 1;
            ops.addr = static_cast<uint32_t>(v[0]);
            if ((ops.addr & ~page) != (address & ~page)) {
                note.cross_page = true;
                ops.addr = (address & ~page) | (ops.addr & page);
            }
            break;
        }
        case isa::Form::kAbs: ops.addr = static_cast<uint32_t>(v[0]); break;
        default: break;
    }
    return isa::Encode(*row, ops, address);
}

}  // namespace qx::tc
