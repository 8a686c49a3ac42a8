// Arbitrary text as the HEX image of an XC8 PIC18-mode build, rewritten with a small listing:
// the rewrite must never crash, and an image it accepts must come out as a HEX file that reads
// (valid records, checksums and end record).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/hex/intel_hex.h"
#include "ide/build/c/rewrite_listing.h"

namespace {

// A C line with a one-word and a two-word instruction, and a table of two bytes.
constexpr std::string_view kListing =
    "    10                           ;a.c: 1: x--;\n"
    "    11  000000  0700               \tdecf\t_x,f,c\n"
    "    12                           ;a.c: 2: goto;\n"
    "    13  000002  EF00  F000         \tgoto\t0\n"
    "    14  000006                     __end_of_main:\n"
    "    15  000006  41                 \tdb\t65\n"
    "    16  000007  42                 \tdb\t66\n"
    "Symbol Table\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view hex(reinterpret_cast<const char*>(data), size);
    auto rewritten = qx::build::RewriteListing(kListing, hex, {{"/p/a.c", "x--;\ngoto;\n"}});
    if (!rewritten) return 0;
    if (!qx::ReadIntelHex(rewritten->hex)) __builtin_trap();
    return 0;
}
