/*
 * Computes CRC-32 with polynomial 0x04C11DB7 over 32-bit words, using a table built at compile
 * time. Feed pushes one word through the table one byte at a time, starting from its top byte.
 * Both public functions chain Feed: one over words read from memory, the other over one repeated
 * word. Calls can be interleaved on the same running value.
 */
#include "common/protect/crc32.h"

#include <array>

namespace qx {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kTable = MakeTable();

uint32_t Feed(uint32_t crc, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8)
        crc = (crc << 8) ^ kTable[((crc >> 24) ^ (word >> shift)) & 0xFF];
    return crc;
}

}  // namespace

uint32_t Crc32Mpeg2Words(uint32_t crc, const uint8_t* data, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i, data += 4)
        crc = Feed(crc, data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
    return crc;
}

uint32_t Crc32Mpeg2Repeat(uint32_t crc, uint32_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) crc = Feed(crc, value);
    return crc;
}

}  // namespace qx
