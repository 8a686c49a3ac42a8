/*
 * Implements DES with a per-object key schedule and lookup tables shared by all objects, built
 * once on first use. The constructor turns the eight key bytes into sixteen subkeys of eight 6-bit
 * groups. Crypt applies the initial permutation through byte-indexed tables, runs sixteen Feistel
 * rounds with the subkeys taken forward or backward, then applies the final permutation the same
 * way. CryptEcb loads each whole 8-byte block as a big-endian 64-bit value, enciphers it and
 * stores it back in place.
 */
#include "common/protect/des.h"

#include <array>
#include <bit>

namespace qx {
namespace {

// The standard tables; positions count from 1 at the most significant bit.
constexpr uint8_t kInitialPerm[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// This is the inverse of kInitialPerm, so the final step undoes the initial one.
constexpr uint8_t kFinalPerm[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr uint8_t kPermP[32] = {16, 7,  20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                2,  8,  24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Picks 56 of the 64 key bits and leaves out every eighth bit, which is the parity bit.
constexpr uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                              23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                              41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                              44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, so C and D are back at their start after round 16.
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr uint8_t kSBox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0,  5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5,  0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9,  10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Bit `pos` (1 = most significant) of a value `width` bits wide.
constexpr uint64_t Bit(uint64_t value, int pos, int width) { return (value >> (width - pos)) & 1u; }

// Applies a permutation table: output bit i is input bit table[i].
template <std::size_t N>
constexpr uint64_t Permute(uint64_t value, const uint8_t (&table)[N], int inWidth) {
    // Builds the output most-significant-bit first, so the result is N bits wide.
    uint64_t out = 0;
    for (std::size_t i = 0; i < N; ++i) out = (out << 1) | Bit(value, table[i], inWidth);
    return out;
}

struct Tables {
    // ip[b][v]: the initial permutation of a block whose byte b (0 = first) is v, others zero.
    uint64_t ip[8][256];
    uint64_t fp[8][256];
    // sp[s][x]: permutation P of S-box s's output for the 6-bit input x, in place in the word.
    uint32_t sp[8][64];
};

const Tables& BuildTables() {
    // The function-local static is initialised once, and the language makes that first
    // initialisation thread-safe.
    static const Tables tables = [] {
        Tables t{};
        for (int b = 0; b < 8; ++b) {
            for (int v = 0; v < 256; ++v) {
                // Byte b sits at bits 56 - 8b, so b = 0 is the most significant byte.
                uint64_t block = static_cast<uint64_t>(v) << (56 - 8 * b);
                t.ip[b][v] = Permute(block, kInitialPerm, 64);
                t.fp[b][v] = Permute(block, kFinalPerm, 64);
            }
        }
        for (int s = 0; s < 8; ++s) {
            for (int x = 0; x < 64; ++x) {
                // The row comes from the outer bits and the column from the middle four. For x =
                // 35 (100011), the row is 2 | 1 = 3 and the column is 17 & 15 = 1.
                int row = ((x >> 4) & 2) | (x & 1);
                int col = (x >> 1) & 15;
                // S-box s's four output bits go to nibble s counted from the top. P then moves
                // them to their final places, so OR-ing the eight sp entries gives the permutation
                // of the full S-box output.
                uint64_t sOut = static_cast<uint64_t>(kSBox[s][row * 16 + col]) << (28 - 4 * s);
                t.sp[s][x] = static_cast<uint32_t>(Permute(sOut, kPermP, 32));
            }
        }
        return t;
    }();
    return tables;
}

// A bit permutation treats each input bit on its own, so OR-ing the permutations of the eight
// separate bytes equals the permutation of the whole block.
uint64_t ApplyByteTable(const uint64_t (&table)[8][256], uint64_t block) {
    uint64_t out = 0;
    for (int b = 0; b < 8; ++b) out |= table[b][(block >> (56 - 8 * b)) & 0xFF];
    return out;
}

// The cipher function f(R, K): expansion E as overlapping 6-bit windows of R, S-boxes and P.
inline uint32_t Feistel(const Tables& t, uint32_t r, const uint8_t k[8]) {
    // E's first window starts at bit 32 of R: rotate right by one so window j is bits 4j..4j+5.
    uint32_t w = std::rotr(r, 1);
    // Window j is taken by shifting right by 26 - 4j, and the & 63 removes the higher bits. The
    // eighth window would run past bit 0, so rotating w left by 28 brings its wrapped bits to the
    // top instead.
    return t.sp[0][((w >> 26) ^ k[0]) & 63] | t.sp[1][((w >> 22) ^ k[1]) & 63] |
           t.sp[2][((w >> 18) ^ k[2]) & 63] | t.sp[3][((w >> 14) ^ k[3]) & 63] |
           t.sp[4][((w >> 10) ^ k[4]) & 63] | t.sp[5][((w >> 6) ^ k[5]) & 63] |
           t.sp[6][((w >> 2) ^ k[6]) & 63] | t.sp[7][(std::rotl(w, 28) >> 26 ^ k[7]) & 63];
}

}  // namespace

// Packs the key bytes big-endian, then PC-1 leaves 56 bits: C in the upper 28 and D in the lower
// 28.
DesCipher::DesCipher(const uint8_t key[8]) {
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];
    uint64_t cd = Permute(k, kPc1, 64);  // 56 bits: C then D
    uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
    uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kShifts[round]; ++s) {
            // Rotates each 28-bit half left by one. The mask keeps the half to 28 bits.
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        uint64_t sub = Permute((static_cast<uint64_t>(c) << 28) | d, kPc2, 56);
        // Group j is bits 47 - 6j down to 42 - 6j of the 48-bit subkey, so group 0 feeds S-box 1.
        for (int j = 0; j < 8; ++j) subkeys_[round][j] = static_cast<uint8_t>((sub >> (42 - 6 * j)) & 63);
    }
    // Builds the shared tables now, so the first Crypt finds them ready.
    BuildTables();
}

DesCipher DesCipher::FromKeyText(std::string_view key) {
    uint8_t bytes[8] = {};
    // Characters beyond the eighth are ignored; a shorter text leaves the remaining bytes zero.
    for (std::size_t i = 0; i < 8 && i < key.size(); ++i) bytes[i] = static_cast<uint8_t>(key[i]);
    return DesCipher(bytes);
}

uint64_t DesCipher::Crypt(uint64_t block, bool decrypt) const {
    const Tables& t = BuildTables();
    uint64_t lr = ApplyByteTable(t.ip, block);
    uint32_t l = static_cast<uint32_t>(lr >> 32), r = static_cast<uint32_t>(lr);
    for (int round = 0; round < 16; ++round) {
        // Using the subkeys in reverse order runs the Feistel network backwards, which deciphers.
        uint32_t next = l ^ Feistel(t, r, subkeys_[decrypt ? 15 - round : round]);
        l = r;
        r = next;
    }
    // R goes above L, which undoes the swap made by the last round.
    return ApplyByteTable(t.fp, (static_cast<uint64_t>(r) << 32) | l);
}

void DesCipher::CryptEcb(uint8_t* data, std::size_t size, bool decrypt) const {
    // For size 20, blocks start at 0 and 8, and bytes 16 to 19 are untouched. A size below 8
    // changes nothing.
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        uint64_t block = 0;
        for (int i = 0; i < 8; ++i) block = (block << 8) | data[at + i];
        block = Crypt(block, decrypt);
        // Stores the block back in the same big-endian byte order it was loaded in.
        for (int i = 7; i >= 0; --i, block >>= 8) data[at + i] = static_cast<uint8_t>(block);
    }
}

void DesCipher::EncryptEcb(uint8_t* data, std::size_t size) const { CryptEcb(data, size, false); }
void DesCipher::DecryptEcb(uint8_t* data, std::size_t size) const { CryptEcb(data, size, true); }

}  // namespace qx
