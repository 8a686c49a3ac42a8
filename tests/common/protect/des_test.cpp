/*
 * Tests DesCipher in both directions against known key, plaintext and ciphertext triples. It also
 * checks that the key's parity bits do not matter, and how the ECB helpers handle byte order and a
 * short tail. CipherOf splits a 64-bit key into the eight key bytes DesCipher takes, most
 * significant byte first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/protect/des.h"

namespace qx {
namespace {

struct DesVector {
    uint64_t key, plain, cipher;
};

// Published vectors: the classic worked example, the FIPS 81 sample, entries of the NBS
// variable-plaintext, variable-key, permutation and substitution tables.
constexpr DesVector kVectors[] = {
    {0x133457799BBCDFF1, 0x0123456789ABCDEF, 0x85E813540F0AB405},
    {0x0123456789ABCDEF, 0x4E6F772069732074, 0x3FA40E8A984D4815},
    {0x0101010101010101, 0x8000000000000000, 0x95F8A5E5DD31D900},
    {0x0101010101010101, 0x4000000000000000, 0xDD7F121CA5015619},
    {0x0101010101010101, 0x0000000000000001, 0x166B40B44ABA4BD6},
    {0x8001010101010101, 0x0000000000000000, 0x95A8D72813DAA94D},
    {0x4001010101010101, 0x0000000000000000, 0x0EEC1487DD8C26D5},
    {0x0101010101010180, 0x0000000000000000, 0x9CC62DF43B6EED74},
    {0x1046913489980131, 0x0000000000000000, 0x88D55E54F54C97B4},
    {0x7CA110454A1A6E57, 0x01A1D6D039776742, 0x690F5B0D9A26939B},
};

DesCipher CipherOf(uint64_t key) {
    uint8_t bytes[8];
    // Byte 0 takes the top 8 bits, with shifts of 56, 48 and so on down to 0.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(key >> (56 - 8 * i));
    return DesCipher(bytes);
}

TEST(Des, PublishedVectorsEncipherAndDecipher) {
    for (const DesVector& v : kVectors) {
        DesCipher des = CipherOf(v.key);
        EXPECT_EQ(des.EncryptBlock(v.plain), v.cipher) << std::hex << v.key << " " << v.plain;
        EXPECT_EQ(des.DecryptBlock(v.cipher), v.plain) << std::hex << v.key << " " << v.cipher;
    }
}

// Each byte of the second key differs from the first only in its lowest bit, the parity bit, so
// both ciphers must agree.
TEST(Des, ParityBitsOfTheKeyAreIgnored) {
    EXPECT_EQ(CipherOf(0x133457799BBCDFF1).EncryptBlock(0x0123456789ABCDEF),
              CipherOf(0x123456789ABCDEF0).EncryptBlock(0x0123456789ABCDEF));
}

TEST(Des, EcbTakesBytesMostSignificantFirstAndLeavesAPartialTail) {
    uint8_t data[11] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAA, 0xBB, 0xCC};
    // The first eight bytes form one block read most significant byte first, so they match the
    // first vector's ciphertext; the three leftover bytes are not touched.
    CipherOf(0x133457799BBCDFF1).EncryptEcb(data, sizeof data);
    const uint8_t expected[11] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(0, std::memcmp(data, expected, sizeof data));
    CipherOf(0x133457799BBCDFF1).DecryptEcb(data, sizeof data);
    // Decryption restores the block's first and last bytes.
    EXPECT_EQ(data[0], 0x01);
    EXPECT_EQ(data[7], 0xEF);
}

}  // namespace
}  // namespace qx
