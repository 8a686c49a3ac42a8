// The family assembler's parser on arbitrary text: no crash, no hang, and every object it
// accepts survives the round trip through its text form and encodes for both cores.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "standins/toolchain/asm/assembler.h"
#include "standins/toolchain/link/resolve.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qx::tc::Diagnostics diag;
    qx::tc::AsmOptions options;
    options.source = "fuzz.asm";
    options.allow_include = false;
    options.core = size > 0 && (data[0] & 1) ? 14 : 16;
    auto obj = qx::tc::AssembleText(text, options, diag);
    if (obj) {
        const std::string serial = qx::tc::SerializeObject(*obj);
        auto back = qx::tc::ParseObject(serial);
        if (!back || qx::tc::SerializeObject(*back) != serial) std::abort();
        std::vector<uint32_t> base(obj->sections.size(), 0);
        qx::tc::ObjectSymbols symbols(*obj);
        (void)qx::tc::ListingWords(*obj, options.core, base, symbols.Lookup(base, nullptr));
    }
    (void)qx::tc::ParseObject(text);
    (void)qx::tc::ParseLibrary(text);
    return 0;
}
