// Small text helpers of the XC8 stand-in's readers and writers.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace qx::cc {

// Without blanks, tabs and carriage returns at either end.
inline std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// The file name of a path written with either separator.
inline std::string Basename(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The number at the start of `s` in `base` (16 accepts a "0x" prefix); `fallback` when there is
// none or it does not fit. Never throws.
inline long ParseNumber(std::string_view s, int base = 10, long fallback = 0) {
    if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    long value = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), value, base);
    return r.ec == std::errc() ? value : fallback;
}

}  // namespace qx::cc
