// Arbitrary text as XC8's PIC14 listing through the translation, and as the family listing and
// image through the debugger's files of a PIC14 build. Nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ide/build/c/pic14_debug_files.h"
#include "ide/build/c/pic14_translate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qx::build::Pic14Target target;
    for (uint16_t a = 0; a < 0x100; a = static_cast<uint16_t>(a + 3)) target.map[a] = static_cast<uint16_t>(a & 0x7F);
    target.bankR = size % 2;
    (void)qx::build::TranslatePic14Listing(text, target);
    std::size_t cut = text.find('\x01');
    std::string_view hex = cut == std::string_view::npos ? std::string_view(":00000001FF\n") : text.substr(cut + 1);
    (void)qx::build::WritePic14DebugFiles(text.substr(0, cut == std::string_view::npos ? text.size() : cut), hex,
                                          {{"/p/main.c", "a\nb\nc\n"}});
    return 0;
}
