/*
 * Lays out and checks QXW images: blank-word filling, two CRC check values in bytes 28-31 and a
 * reversible transform of the bytes from offset 48. Each check works on a copy with its excluded
 * bytes normalized, so stored checks never feed their own CRC.
 */
#include "translator/burnfile/qxw_file.h"

#include <algorithm>

#include "common/protect/protect.h"

namespace qx::burn {

Bytes BlankWordImage(std::size_t size, uint16_t blank) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<uint8_t>(i % 2 == 0 ? blank : blank >> 8);
    return b;
}

uint16_t QxwNameRuleBlankWord(const Bytes& file) {
    bool rule = file.size() > 4 && file[1] == '6' && file[3] == '5' && file[4] == '1';
    return rule ? 0x3FFF : 0xFFFF;
}

uint16_t QxwFileCheck(const Bytes& file) {
    Bytes copy = file;
    std::fill(copy.begin() + 28, copy.begin() + 32, 0);
    return Crc16(copy.data(), static_cast<long>(copy.size()));
}

uint16_t QxwProgramCheck(const Bytes& file, uint16_t blankWord) {
    Bytes copy(file.begin() + kQxwConfigBytes, file.end());
    // Indices are relative to 48: 2 is byte 50, 16-23 are bytes 64-71, 24-31 bytes 72-79; the file
    // must hold at least 80 bytes.
    copy[2] &= 0xC0;
    for (std::size_t i = 0; i < 4; ++i) {
        copy[16 + 2 * i] = 0xFF;
        copy[17 + 2 * i] = static_cast<uint8_t>(blankWord >> 8);
    }
    std::fill(copy.begin() + 24, copy.begin() + 32, 0);
    return Crc16(copy.data(), static_cast<long>(copy.size()));
}

void StoreQxwChecks(Bytes& file, uint16_t blankWord) {
    Put16(&file[28], QxwProgramCheck(file, blankWord));
    Put16(&file[30], 0);
    Put16(&file[30], QxwFileCheck(file));
}

namespace {

// The mask of byte i: CRC of (i mod 256, i div 256) and the key shifted by i mod 32.
uint8_t QxwMask(std::size_t i, uint32_t key) {
    uint8_t pair[2] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
    return static_cast<uint8_t>(Crc16(pair, 2)) ^ static_cast<uint8_t>(key >> (i % 32));
}

}  // namespace

void DescrambleQxw(Bytes& file) {
    // Under 36 bytes the key at 32-35 cannot be read, so the file is left as it is.
    if (file.size() < 36) return;
    const uint32_t key = Get32(&file[32]);
    uint8_t running = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(48, file.size()); ++i) running ^= file[i];
    for (std::size_t i = 48; i < file.size(); ++i) {
        file[i] = file[i] ^ QxwMask(i, key) ^ running;
        // running holds the XOR of the plain bytes so far, the first 48 included; Descramble adds
        // the decoded byte and Scramble the original, so each undoes the other.
        running ^= file[i];
    }
}

void ScrambleQxw(Bytes& file) {
    if (file.size() < 36) return;
    const uint32_t key = Get32(&file[32]);
    uint8_t running = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(48, file.size()); ++i) running ^= file[i];
    for (std::size_t i = 48; i < file.size(); ++i) {
        uint8_t plain = file[i];
        file[i] = plain ^ QxwMask(i, key) ^ running;
        running ^= plain;
    }
}

}  // namespace qx::burn
