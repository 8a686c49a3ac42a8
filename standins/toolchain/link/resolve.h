// Symbol values of one object once its sections have addresses: labels are section address plus
// offset, constants their value or expression; externs (and anything not defined in the
// object) are asked of `globals`. Values are nullopt when a symbol cannot be resolved.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "standins/toolchain/asm/expr.h"
#include "standins/toolchain/objfile/object.h"

namespace qx::tc {

class ObjectSymbols {
public:
    explicit ObjectSymbols(const ObjectFile& obj);

    // `base`: word address of every section of the object.
    std::optional<int64_t> Value(const std::string& name, const std::vector<uint32_t>& base,
                                 const SymbolLookup& globals, int depth = 0) const;
    SymbolLookup Lookup(const std::vector<uint32_t>& base, const SymbolLookup& globals) const;
    const ObjSymbol* Find(const std::string& name) const;

private:
    const ObjectFile& obj_;
    std::unordered_map<std::string, size_t> index_;
};

// Program words of every item for the listing / image, with `lookup` for the operands;
// items that cannot be encoded get their opcode bits only (the assembler's listing before the
// link). Reserve items get {0, 0}.
std::vector<std::array<uint16_t, 2>> ListingWords(const ObjectFile& obj, int core,
                                                  const std::vector<uint32_t>& base,
                                                  const SymbolLookup& lookup);

}  // namespace qx::tc
