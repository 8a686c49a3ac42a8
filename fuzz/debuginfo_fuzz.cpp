// Arbitrary text as the debug files of a C build: the first byte picks how the rest is split
// into an XC8 ".sdb" and ".map" (or an older-compiler map and assembly output); every reader
// must finish without a crash, a hang or an out-of-bounds read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ide/debuginfo/line_table.h"
#include "ide/debuginfo/oldc_reader.h"
#include "ide/debuginfo/xc8_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qx::debuginfo;
    if (size == 0) return 0;
    std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t cut = size > 1 ? data[0] * all.size() / 256 : 0;
    std::string_view first = all.substr(0, cut), second = all.substr(cut);

    qx::SymbolTable symbols;
    ReadSdbSymbols(first, Xc8MapIndex(second), symbols);
    std::optional<uint32_t> main;
    auto functions = ReadXc8Functions(second, main);
    SourceIndex sources({"/p/main.c", "/p/util.c"});
    AssignFunctionLines(functions, first, "/p", sources);
    ReadPic14Functions(first, sources, main);

    OldCMap map(first, {"/p/main.c", "/p/util.c"});
    map.AddGlobals(symbols);
    ReadOldCLocals(second, 0, map, symbols);
    ReadOldCFunctions(second, "main", 0, map);
    ReadDumpEntries(second);
    return 0;
}
