// Little-endian fields of request and reply payloads, and erased-flash trimming, for the
// simulated writer and boot loader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::devsim {

inline uint8_t PayloadByte(std::string_view s, std::size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; }
inline uint16_t PayloadGet16(std::string_view s, std::size_t i) {
    return static_cast<uint16_t>(PayloadByte(s, i) | PayloadByte(s, i + 1) << 8);
}
inline uint32_t PayloadGet32(std::string_view s, std::size_t i) {
    return PayloadGet16(s, i) | static_cast<uint32_t>(PayloadGet16(s, i + 2)) << 16;
}
inline std::string PayloadPut32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
// The bytes up to the last one that is not 0xFF (erased flash is not kept in state files).
inline std::string TrimErased(const std::string& s) {
    std::size_t end = s.find_last_not_of('\xFF');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace qx::devsim
