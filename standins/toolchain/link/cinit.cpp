// The routine __cinit that the family linker generates for the IDATA bytes.
#include "standins/toolchain/link/data.h"

#include "standins/toolchain/support/messages.h"

namespace qx::tc {
namespace {

constexpr uint32_t kBsr = 0x05;  // the core register BSR

ObjItem MakeInsn(isa::Insn insn, std::vector<Expr> operands) {
    ObjItem it;
    it.insn = insn;
    it.operands = std::move(operands);
    return it;
}

// The stores of one byte at data address `at` into `items`, selecting its bank first when
// `bank` (the bank selected so far, -1 unknown) differs. `values` gets the index of the MOVIA
// whose literal is the byte's value.
void StoreByte(int core, uint32_t at, int64_t& bank, std::vector<ObjItem>& items, std::vector<size_t>& values) {
    using I = isa::Insn;
    if (core == 18) {
        const bool access = at < 0x60 || at >= 0xF60;
        if (!access && bank != at >> 8) {
            items.push_back(MakeInsn(I::kBankbsr, {NumberExpr(at >> 8)}));
            bank = at >> 8;
        }
        values.push_back(items.size());
        items.push_back(MakeInsn(I::kMovia, {NumberExpr(0)}));
        items.push_back(MakeInsn(I::kMovar, {NumberExpr(at), NumberExpr(access ? 0 : 1)}));
        return;
    }
    const uint32_t fbits = core == 14 ? 7 : 8;
    const int64_t want = at >> fbits;
    if (bank != want) {
        if (want <= 1) {
            items.push_back(MakeInsn(want == 0 ? I::kBankbsr0 : I::kBankbsr1, {}));
        } else {
            items.push_back(MakeInsn(I::kMovia, {NumberExpr(want)}));
            items.push_back(MakeInsn(I::kMovar, {NumberExpr(kBsr)}));
        }
        bank = want;
    }
    values.push_back(items.size());
    items.push_back(MakeInsn(I::kMovia, {NumberExpr(0)}));
    items.push_back(MakeInsn(I::kMovar, {NumberExpr(at & ((1u << fbits) - 1))}));
}

}  // namespace

void AddCinitModule(LinkState& st) {
    ObjectFile obj;
    obj.core = st.core();
    obj.sections.emplace_back();
    obj.symbols.push_back({ObjSymbol::kLabel, kCinitName, true, 0, 0, {}});
    auto m = std::make_unique<Module>();
    m->path = kCinitName;
    m->from_library = true;  // no object file, no listing to refresh, no source lines
    m->obj = std::move(obj);
    m->symbols = std::make_unique<ObjectSymbols>(m->obj);
    st.cinit = st.modules.size();
    st.globals.emplace(kCinitName, st.modules.size());
    st.modules.push_back(std::move(m));
}

void BuildCinit(LinkState& st) {
    if (st.cinit == LinkState::kNoCinit) return;
    std::vector<ObjItem> items;
    int64_t bank = -1;
    for (const auto& m : st.modules) {
        for (const ObjItem& it : m->obj.items) {
            const ObjSection& sec = m->obj.sections[it.section];
            if (sec.kind != ObjSection::kIData || it.kind != ObjItem::kData) continue;
            StoreByte(st.core(), m->base[it.section] + it.offset, bank, items, st.cinit_values);
        }
    }
    if (bank > 0) {  // the caller finds bank 0 selected again
        if (st.core() == 18) items.push_back(MakeInsn(isa::Insn::kBankbsr, {NumberExpr(0)}));
        else items.push_back(MakeInsn(isa::Insn::kBankbsr0, {}));
    }
    items.push_back(MakeInsn(isa::Insn::kReturn, {}));
    ObjectFile& obj = st.modules[st.cinit]->obj;
    uint32_t offset = 0;
    for (ObjItem& it : items) {
        it.offset = offset;
        it.words = isa::RowFor(isa::CoreFromNumber(st.core()), it.insn)->words;
        offset += it.words;
    }
    obj.items = std::move(items);
    obj.sections[0].size = offset;
}

void FillCinitValues(LinkState& st, Diagnostics& diag) {
    if (st.cinit == LinkState::kNoCinit) return;
    std::vector<ObjItem>& code = st.modules[st.cinit]->obj.items;
    size_t next = 0;  // BuildCinit made one store per IDATA byte, in this order
    for (const auto& m : st.modules) {
        const SymbolLookup lookup = m->symbols->Lookup(m->base, st.GlobalLookup());
        for (const ObjItem& it : m->obj.items) {
            const ObjSection& sec = m->obj.sections[it.section];
            if (sec.kind != ObjSection::kIData || it.kind != ObjItem::kData) continue;
            if (next >= st.cinit_values.size() || it.operands.size() != 1) {
                // The objects read hold one value per data item: this is no image to write.
                diag.Error(m->obj.files.at(it.file), it.line, msg::kLinkRange, "initial values do not match their stores");
                return;
            }
            ObjItem& store = code[st.cinit_values[next++]];
            auto v = EvalExpr(it.operands[0], m->base[it.section] + it.offset, lookup);
            if (!v || *v < -128 || *v > 0xFF) {
                diag.Error(m->obj.files.at(it.file), it.line, msg::kLinkRange,
                           v ? "initial value " + std::to_string(*v) + " does not fit a byte" : v.message());
                continue;
            }
            store.operands = {NumberExpr(*v & 0xFF)};
        }
    }
}

}  // namespace qx::tc
