// DES block cipher (FIPS 46-3) used by the enciphered data files: 64-bit blocks, bits taken
// from bytes most significant first, electronic-codebook mode only.
// The key schedule is computed once per DesCipher; the round function uses combined
// S-box/permutation tables and byte-indexed tables for the initial and final permutations.
// Nothing here fails: bytes past the last whole 8-byte block are left as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qx {

class DesCipher {
public:
    // The eight key bytes; their low bits are parity bits that DES ignores.
    explicit DesCipher(const uint8_t key[8]);
    // A key given as text: its first eight characters, zero-padded when shorter.
    static DesCipher FromKeyText(std::string_view key);

    uint64_t EncryptBlock(uint64_t block) const { return Crypt(block, false); }
    uint64_t DecryptBlock(uint64_t block) const { return Crypt(block, true); }

    // Transform `size / 8` whole blocks in place (ECB); a tail shorter than a block is untouched.
    void EncryptEcb(uint8_t* data, std::size_t size) const;
    void DecryptEcb(uint8_t* data, std::size_t size) const;

private:
    uint64_t Crypt(uint64_t block, bool decrypt) const;
    void CryptEcb(uint8_t* data, std::size_t size, bool decrypt) const;

    // Per round, the 48-bit subkey as eight 6-bit groups (S-box 1 first).
    uint8_t subkeys_[16][8];
};

}  // namespace qx
