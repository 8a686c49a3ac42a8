// Arbitrary text through the XC8 stand-in's readers: a C source's declarations, a .p1/.lpp
// object, SDCC's and gputils' messages, and gplink's listing and map turned into XC8's listing.
// Nothing may crash; an object that reads must write back to the same modules.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "standins/cc/xc8/c_declarations.h"
#include "standins/cc/xc8/gplink_output.h"
#include "standins/cc/xc8/messages.h"
#include "standins/cc/xc8/p1_file.h"
#include "standins/cc/xc8/xc8_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qx::cc::ScanDeclarations(text);
    (void)qx::cc::ParseSdccOutput(text, 1);
    (void)qx::cc::ParseGputilsOutput(text, 1, "gplink");
    if (auto modules = qx::cc::ReadModules(text); modules && modules->size() == 1) {
        auto again = qx::cc::ReadModules(qx::cc::WriteP1(modules->front()));
        if (!again || again->front().assembly != modules->front().assembly) __builtin_trap();
    }
    qx::cc::ListingInput in;
    in.core = size % 2 ? 14 : 16;
    in.lines = qx::cc::ReadGplinkListing(text);
    in.map = qx::cc::ReadGplinkMap(text);
    in.modules = {{"m0.asm", "main.c"}};
    (void)qx::cc::WriteXc8Listing(in);
    return 0;
}
