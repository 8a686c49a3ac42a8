// The QXW file: the 80-byte chip header record followed by the program image, with a program
// and a file check value in bytes 28-31 and an optional descrambling step (byte 7 bit 7).
// Nothing here fails; callers check the length (at least 80 bytes) first.
#pragma once

#include <cstdint>
#include <string_view>

#include "translator/burnfile/burn_bytes.h"

namespace qx::burn {

inline constexpr std::size_t kQxwHeaderSize = 80;
inline constexpr std::size_t kQxwConfigBytes = 48;  // 16 configuration bytes at 48-63
inline constexpr std::size_t kQxwInitValue = 64;    // 16 InitValue bytes at 64-79

// Byte 7 bits.
inline constexpr uint8_t kQxwVerify = 0x01;
inline constexpr uint8_t kQxwProgram = 0x02;
inline constexpr uint8_t kQxwBlank = 0x04;
inline constexpr uint8_t kQxwRolling = 0x08;
inline constexpr uint8_t kQxwOptionBit = 0x20;
inline constexpr uint8_t kQxwScrambled = 0x80;

// `size` bytes of blank words, low byte first (a trailing odd byte gets the low byte).
Bytes BlankWordImage(std::size_t size, uint16_t blank);
// The blank word a reader without the word width uses: 0x3FFF when the catalogue name in bytes
// 0-6 has '6' at position 1, '5' at 3 and '1' at 4, else 0xFFFF.
uint16_t QxwNameRuleBlankWord(const Bytes& file);

// File check value: CRC over the file with bytes 28-31 taken as 0.
uint16_t QxwFileCheck(const Bytes& file);
// Program check value: CRC from offset 48 on, byte 50 AND 0xC0, bytes 64-71 four blank words
// (low byte 0xFF, high byte of `blankWord`), bytes 72-79 zero.
uint16_t QxwProgramCheck(const Bytes& file, uint16_t blankWord);
// Stores both check values (program first) into bytes 28-31.
void StoreQxwChecks(Bytes& file, uint16_t blankWord);

// Undoes (Descramble) or applies (Scramble) the byte-7-bit-7 transform from offset 48 on.
void DescrambleQxw(Bytes& file);
void ScrambleQxw(Bytes& file);

}  // namespace qx::burn
