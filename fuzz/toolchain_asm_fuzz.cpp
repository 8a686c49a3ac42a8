// The family assembler's parser on arbitrary text: no crash, no hang, and every object it
// accepts survives the round trip through its text form and encodes for its core. The first
// byte picks the core (14, 16 or the PIC18-like 18, whose syntax adds table modes, access
// bits, two-word forms and relative branches); on 18 every encoded instruction must decode
// back to itself.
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
    constexpr int kCores[] = {14, 16, 18};
    options.core = size > 0 ? kCores[data[0] % 3] : 16;
    auto obj = qx::tc::AssembleText(text, options, diag);
    if (obj) {
        const std::string serial = qx::tc::SerializeObject(*obj);
        auto back = qx::tc::ParseObject(serial);
        if (!back || qx::tc::SerializeObject(*back) != serial) std::abort();
        std::vector<uint32_t> base;
        for (const qx::tc::ObjSection& s : obj->sections) base.push_back(s.absolute ? s.start : 0);
        qx::tc::ObjectSymbols symbols(*obj);
        const auto words = qx::tc::ListingWords(*obj, options.core, base, symbols.Lookup(base, nullptr));
        if (options.core == 18) {
            for (size_t i = 0; i < obj->items.size(); ++i) {
                const qx::tc::ObjItem& it = obj->items[i];
                if (it.kind != qx::tc::ObjItem::kInsn) continue;
                const auto d = qx::isa::Decode(qx::isa::Core::k18, words[i][0], words[i][1]);
                if (!d.row || d.row->insn != it.insn) std::abort();
            }
        }
    }
    (void)qx::tc::ParseObject(text);
    (void)qx::tc::ParseLibrary(text);
    return 0;
}
