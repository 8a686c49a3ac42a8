/*
 * Formats values as hex text and trims blanks for the view files.
 */
#include "ide/emulator/views/view_format.h"

namespace qx::views {

std::string HexDigits(uint64_t value, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    do {
        // The do loop gives 0 the single digit "0".
        out.insert(out.begin(), kHex[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    // Padding only lengthens the text: 0xA with 4 digits gives "000A", and 0x1234 with 2 digits
    // stays "1234".
    if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
    return out;
}

std::string_view TrimBlanks(std::string_view text) {
    const char* blanks = " \t\r\n";
    std::size_t b = text.find_first_not_of(blanks);
    // All-blank text trims to empty, which ParseHexText rejects.
    if (b == std::string_view::npos) return {};
    return text.substr(b, text.find_last_not_of(blanks) - b + 1);
}

}  // namespace qx::views
