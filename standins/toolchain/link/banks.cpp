// The bank check of the family linker.
#include "common/text/text.h"
#include "standins/toolchain/link/banks.h"

#include <optional>

#include "standins/toolchain/support/messages.h"

namespace qx::tc {
namespace {

// The data address of `name` as module `m` sees it, when it is a variable: a label of a data
// section of `m` or, for an EXTERN, of the module that defines it.
std::optional<uint32_t> VariableAddress(const LinkState& st, const Module& m, const std::string& name) {
    const Module* owner = &m;
    const ObjSymbol* s = m.symbols->Find(name);
    if (!s || s->kind == ObjSymbol::kExtern) {
        auto g = st.globals.find(name);
        if (g == st.globals.end()) return std::nullopt;
        owner = st.modules[g->second].get();
        s = owner->symbols->Find(name);
    }
    if (!s || s->kind != ObjSymbol::kLabel || s->section < 0) return std::nullopt;
    const auto sec = static_cast<size_t>(s->section);
    if (sec >= owner->obj.sections.size() || sec >= owner->base.size() || !owner->obj.sections[sec].IsData())
        return std::nullopt;
    return static_cast<uint32_t>(owner->base[sec] + s->value);
}

}  // namespace

void CheckBankSelections(const LinkState& st, Diagnostics& diag) {
    if (st.core() != 14 && st.core() != 16) return;
    // The data address is BSR x 2^fbits + f, so a variable's bank is its address >> fbits.
    const unsigned fbits = isa::Layout(isa::CoreFromNumber(st.core())).fbits;
    for (const auto& m : st.modules) {
        for (const ObjItem& it : m->obj.items) {
            if (it.bank_symbol.empty()) continue;
            const auto address = VariableAddress(st, *m, it.bank_symbol);
            if (!address) continue;
            const uint32_t selected = it.insn == isa::Insn::kBankbsr1 ? 1 : 0;
            const uint32_t bank = *address >> fbits;
            if (bank == selected) continue;
            const std::string& file = it.file < m->obj.files.size() ? m->obj.files[it.file] : m->path;
            diag.Warning(file, it.line, msg::kWrongBank,
                         "BANKBSR" + std::to_string(selected) + " selects bank " + std::to_string(selected) +
                             ", but variable '" + it.bank_symbol + "' lies at " + Format("0x%X", *address) + " in bank " +
                             std::to_string(bank));
        }
    }
}

}  // namespace qx::tc
