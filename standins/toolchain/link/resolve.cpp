// Object symbol resolution.
#include "standins/toolchain/link/resolve.h"

#include "standins/toolchain/link/encode.h"

namespace qx::tc {

ObjectSymbols::ObjectSymbols(const ObjectFile& obj) : obj_(obj) {
    // emplace keeps the first index when a name repeats, so Find and Value see the first symbol of
    // that name.
    for (size_t i = 0; i < obj.symbols.size(); ++i) index_.emplace(obj.symbols[i].name, i);
}

const ObjSymbol* ObjectSymbols::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &obj_.symbols[it->second];
}

std::optional<int64_t> ObjectSymbols::Value(const std::string& name,
                                            const std::vector<uint32_t>& base,
                                            const SymbolLookup& globals, int depth) const {
    const ObjSymbol* s = Find(name);
    // Externs and names this object does not define go to globals; with an empty globals function
    // the result is nullopt.
    if (!s || s->kind == ObjSymbol::kExtern) return globals ? globals(name) : std::nullopt;
    // Constants defined through each other end here with nullopt instead of recursing without end.
    if (depth > 32) return std::nullopt;
    if (s->kind == ObjSymbol::kLabel) {
        const size_t sec = static_cast<size_t>(s->section);
        // A base vector shorter than the section list, as before placement, gives nullopt.
        if (sec >= base.size()) return std::nullopt;
        if (obj_.sections[sec].IsData()) return static_cast<int64_t>(base[sec]) + s->value;  // data address
        // Code labels are scaled to the core's addresses: offset 4 in a section at word 0x200
        // gives (0x200 + 4) × scale; data labels above stay plain data addresses.
        return (static_cast<int64_t>(base[sec]) + s->value) * isa::AddressScale(isa::CoreFromNumber(obj_.core));
    }
    if (s->expr.empty()) return s->value;
    // Each name in the expression is resolved by this same method one level deeper, so it may
    // reach labels, other constants or globals.
    auto v = EvalExpr(s->expr, 0, [&](const std::string& n) { return Value(n, base, globals, depth + 1); });
    return v.ok() ? std::optional<int64_t>(*v) : std::nullopt;
}

SymbolLookup ObjectSymbols::Lookup(const std::vector<uint32_t>& base,
                                   const SymbolLookup& globals) const {
    // base is captured by reference and this by pointer, so the vector and this object must
    // outlive the returned lookup; globals is copied into it.
    return [this, &base, globals](const std::string& n) { return Value(n, base, globals); };
}

std::vector<std::array<uint16_t, 2>> ListingWords(const ObjectFile& obj, int core,
                                                  const std::vector<uint32_t>& base,
                                                  const SymbolLookup& lookup) {
    const isa::Core c = isa::CoreFromNumber(core);
    // One pair per item, so words[i] belongs to obj.items[i]; reserve items keep {0, 0}.
    std::vector<std::array<uint16_t, 2>> words(obj.items.size(), {0, 0});
    for (size_t i = 0; i < obj.items.size(); ++i) {
        const ObjItem& it = obj.items[i];
        if (it.kind == ObjItem::kReserve) continue;
        EncodeNote note;
        auto w = EncodeItem(it, c, base[it.section] + it.offset, lookup, note);
        if (w.ok()) {
            words[i] = *w;
        } else if (it.kind == ObjItem::kInsn) {
            const isa::OpcodeRow* row = isa::RowFor(c, it.insn);
            if (row) words[i] = {row->fixed, static_cast<uint16_t>(row->words == 2 ? 0xF000 : 0)};
        }
    }
    return words;
}

}  // namespace qx::tc
