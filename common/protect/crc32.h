// CRC-32/MPEG-2 over 32-bit words, as the boot loaders of the emulator and the writer check
// their application area: polynomial 0x04C11DB7, initial value 0xFFFFFFFF, no reflection, no
// final exclusive-or; each little-endian word is fed from its most significant bit down.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

inline constexpr uint32_t kCrc32Mpeg2Init = 0xFFFFFFFF;

// Continues `crc` over `words` words read little-endian from `data` (4 x words bytes).
uint32_t Crc32Mpeg2Words(uint32_t crc, const uint8_t* data, std::size_t words);
// Continues `crc` over `count` copies of the word `value`.
uint32_t Crc32Mpeg2Repeat(uint32_t crc, uint32_t value, std::size_t count);

}  // namespace qx
