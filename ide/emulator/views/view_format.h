// Small helpers shared by the debug views' formatting and parsing (internal to the views).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::views {

// value AND (2^bits - 1); a width of 0 or 64 and more keeps the value.
inline uint64_t MaskBits(uint64_t value, int bits) {
    return bits > 0 && bits < 64 ? value & ((uint64_t{1} << bits) - 1) : value;
}

// `digits` upper-case hex digits of `value` (more when the value needs them).
std::string HexDigits(uint64_t value, int digits);

// Blanks (space, tab, CR, LF) removed from both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace qx::views
