/*
 * Checks the CRC-16 helper and the byte scrambler from protect.h against fixed values and a
 * case-by-case reference. The CRC test pins the result for the nine ASCII digits and the null,
 * empty and negative-length cases. It also shows that updating in two pieces gives the same result
 * as a single pass. The scrambler tests compare ScrambleBytes with ReferenceScramble at every
 * position and show that UnscrambleBytes reverses it in place for several start counters.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "common/protect/protect.h"

namespace qx {
namespace {

TEST(Crc16, CheckValueEmptyInputAndPieces) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc16(digits, 9), 0x29B1);
    // Null data, zero length and negative length all return the start value 0xFFFF unchanged.
    EXPECT_EQ(Crc16(nullptr, 9), 0xFFFF);
    EXPECT_EQ(Crc16(digits, 0), 0xFFFF);
    EXPECT_EQ(Crc16(digits, -3), 0xFFFF);
    EXPECT_EQ(Crc16Update(0x1234, nullptr, 4), 0x1234);
    EXPECT_EQ(Crc16Update(0x1234, digits, 0), 0x1234);
    // Four digits and then the other five, continued from the intermediate value, match the
    // one-call result, so Crc16 is Crc16Update starting from 0xFFFF.
    EXPECT_EQ(Crc16Update(Crc16Update(0xFFFF, digits, 4), digits + 4, 5), 0x29B1);
}

// The transform written out case by case, as the burn-file format documents it.
uint8_t ReferenceScramble(uint8_t d, const uint8_t* k, uint32_t n) {
    // lo and hi are the low and next byte of n + 1, so at n = 0 lo is 1. No case reads k[5].
    uint8_t lo = static_cast<uint8_t>(n + 1), hi = static_cast<uint8_t>((n + 1) >> 8);
    // u wraps sums and differences to one byte, as uint8_t arithmetic does after promotion to int.
    auto u = [](int v) { return static_cast<uint8_t>(v); };
    switch (n % 16) {
        case 0: return d ^ k[0] ^ lo;
        case 1: return u(d + k[1]) ^ k[0];
        case 2: return d ^ k[2] ^ hi;
        case 3: return u(d - k[3]) ^ k[1];
        case 4: return u(d + k[4]) ^ k[2];
        case 5: return d ^ k[6] ^ lo;
        case 6: return u(d - k[6]) ^ k[0];
        case 7: return d ^ k[7] ^ k[1];
        case 8: return u(d + k[8]) ^ k[2];
        case 9: return u(d - k[9]) ^ hi;
        case 10: return d ^ k[10] ^ lo;
        case 11: return d ^ k[11] ^ k[2];
        case 12: return u(d - k[12]) ^ k[1];
        case 13: return u(d + k[13]) ^ k[0];
        case 14: return d ^ k[14] ^ lo;
        default: return d ^ k[15] ^ hi;
    }
}

TEST(Scrambler, MatchesTheCaseTableAndIgnoresKeyByteFive) {
    uint8_t key[16];
    for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(0x3D * i + 0x11);
    std::vector<uint8_t> src(600), dst(600);
    std::iota(src.begin(), src.end(), uint8_t{7});
    // Starting at counter 200 runs the positions through all sixteen cases many times. n + 1
    // reaches 256 at i = 55, so hi changes partway through.
    ScrambleBytes(src.data(), dst.data(), key, 200, src.size());
    for (std::size_t i = 0; i < src.size(); ++i)
        ASSERT_EQ(dst[i], ReferenceScramble(src[i], key, 200 + static_cast<uint32_t>(i))) << i;
    std::vector<uint8_t> other(600);
    // Flipping only key byte 5 must leave the output identical.
    key[5] ^= 0xFF;
    ScrambleBytes(src.data(), other.data(), key, 200, src.size());
    EXPECT_EQ(other, dst);
}

TEST(Scrambler, UnscrambleRestoresEveryCounterInPlace) {
    uint8_t key[16];
    for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(0xA7 * i + 3);
    std::vector<uint8_t> original(1024);
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 31 + 5);
    // The start counters put counter plus position across 16-bit and 32-bit boundaries, where the
    // carry reaches hi or the value wraps.
    for (uint32_t counter : {0u, 250u, 0xFFF0u, 0x1FFFFu, 0xFFFFFFF0u}) {
        std::vector<uint8_t> buf = original;
        // Source and destination are the same buffer, so both functions must work in place.
        ScrambleBytes(buf.data(), buf.data(), key, counter, buf.size());
        EXPECT_NE(buf, original);
        UnscrambleBytes(buf.data(), buf.data(), key, counter, buf.size());
        EXPECT_EQ(buf, original) << counter;
    }
}

}  // namespace
}  // namespace qx
