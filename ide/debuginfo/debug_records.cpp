/*
 * Keeps the symbol table's array and name index in step, and copies from the build inputs what the
 * debug readers need to know about a project.
 */
#include "ide/debuginfo/debug_records.h"

namespace qx {

bool SymbolTable::Add(_SYMBOL symbol) {
    // When the name is taken, both the array and the index are left untouched; otherwise the index
    // records the position the symbol is about to take.
    if (!index_.emplace(symbol.name, symbols_.size()).second) return false;
    symbols_.push_back(std::move(symbol));
    return true;
}

const _SYMBOL* SymbolTable::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &symbols_[it->second];
}

void SymbolTable::Clear() {
    symbols_.clear();
    index_.clear();
}

DebugProject DebugProjectOf(const BuildInputs& inputs) {
    DebugProject p;
    p.directory = inputs.projectDir;
    p.name = inputs.projectName;
    p.sources = inputs.sources;
    p.toolChain = ToolChainOf(inputs);
    p.romSizeWords = inputs.romSizeWords > 0 ? static_cast<uint32_t>(inputs.romSizeWords) : 0;
    return p;
}

}  // namespace qx
