// Byte helpers shared by the burn-file readers and writers: little-endian fields inside a
// byte buffer, the creation-time stamp, and a bounded copy. None of them fails; the Get/Put
// helpers expect the caller to have checked the offsets (every reader checks sizes first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::burn {

using Bytes = std::vector<uint8_t>;

inline uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

inline Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
inline std::string_view AsText(const Bytes& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// The text of a NUL-terminated field: everything before the first zero byte.
inline std::string CText(const uint8_t* p, std::size_t size) {
    std::size_t n = 0;
    while (n < size && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Copies `src` into `dst` at `offset`; bytes that would land past the end of `dst` are dropped.
inline void CopyClipped(Bytes& dst, std::size_t offset, const uint8_t* src, std::size_t size) {
    for (std::size_t i = 0; i < size && offset < dst.size() && i < dst.size() - offset; ++i)
        dst[offset + i] = src[i];
}

// A local date and time to the millisecond (burn files stamp their creation time).
struct LocalDateTime {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const LocalDateTime&) const = default;
};

// "%Y-%m-%d %H:%M:%S", the form of every time stamp in the output pane.
std::string FormatLogTime(const LocalDateTime& t);
// The current local time of this machine.
LocalDateTime SystemLocalTime();

}  // namespace qx::burn
