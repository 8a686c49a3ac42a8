// Arbitrary text as an Intel HEX file: reading must never crash, and an image that reads must
// write back to text that reads to the same image.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/hex/intel_hex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = qx::ReadIntelHex(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!image) return 0;
    auto again = qx::ReadIntelHex(qx::WriteIntelHex(*image));
    if (!again || !(*again == *image)) __builtin_trap();
    return 0;
}
