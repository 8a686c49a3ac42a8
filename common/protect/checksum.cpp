// CRC-16/CCITT-FALSE and the keyed, counter-driven byte scrambler of burn files and the
// emulator link.
#include <array>

#include "common/protect/protect.h"

namespace qx {
namespace {

// Builds, at compile time, the CRC of each possible top byte i pushed most-significant-bit first
// through eight steps of polynomial 0x1021. Crc16Update can then handle one whole byte with a
// single lookup.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

// One case of the scrambler: scrambling is (d `op` key[a]) XOR b, unscrambling inverts it.
// `b` is a key index, or kLo / kHi for the low / high byte of (counter + 1).
enum class Op : uint8_t { Xor, Add, Sub };
// Both markers are negative so they can never clash with key indices 0 to 15 in the int8_t `b`
// field.
constexpr int kLo = -1, kHi = -2;
struct ScrambleCase {
    Op op;
    uint8_t a;
    int8_t b;
};
// The case is picked by counter mod 16. Each `a` is a key index, and each `b` is key 0 to 2 or one
// byte of the counter.
constexpr ScrambleCase kCases[16] = {
    {Op::Xor, 0, kLo}, {Op::Add, 1, 0},   {Op::Xor, 2, kHi},  {Op::Sub, 3, 1},
    {Op::Add, 4, 2},   {Op::Xor, 6, kLo}, {Op::Sub, 6, 0},    {Op::Xor, 7, 1},
    {Op::Add, 8, 2},   {Op::Sub, 9, kHi}, {Op::Xor, 10, kLo}, {Op::Xor, 11, 2},
    {Op::Sub, 12, 1},  {Op::Add, 13, 0},  {Op::Xor, 14, kLo}, {Op::Xor, 15, kHi}};

// `next` is already counter + 1. For next = 0x200, kLo gives 0x00 and kHi gives 0x02.
uint8_t SecondOperand(const ScrambleCase& c, const uint8_t key[16], uint32_t next) {
    if (c.b == kLo) return static_cast<uint8_t>(next);
    if (c.b == kHi) return static_cast<uint8_t>(next >> 8);
    return key[c.b];
}

void Transform(const uint8_t* src, uint8_t* dst, const uint8_t key[16], uint32_t counter,
               std::size_t count, bool inverse) {
    for (std::size_t i = 0; i < count; ++i) {
        // The counter wraps modulo 2^32, so the case sequence continues through the wrap.
        uint32_t n = counter + static_cast<uint32_t>(i);
        const ScrambleCase& c = kCases[n % 16];
        uint8_t a = key[c.a], b = SecondOperand(c, key, n + 1), d = src[i];
        // The inverse removes the XOR with b first and then undoes the op. Add and Sub do not
        // commute with XOR, so the order must mirror the forward order. Example with Add, a =
        // 0x10, b = 0x05, d = 0xF8: forward gives 0xF8 + 0x10 = 0x08, then 0x08 ^ 0x05 = 0x0D.
        // Inverse gives 0x0D ^ 0x05 = 0x08, then 0x08 - 0x10 = 0xF8.
        if (inverse) d ^= b;
        switch (c.op) {
            case Op::Xor: d ^= a; break;
            case Op::Add: d = static_cast<uint8_t>(inverse ? d - a : d + a); break;
            case Op::Sub: d = static_cast<uint8_t>(inverse ? d + a : d - a); break;
        }
        // src[i] is read into d before dst[i] is written, so src and dst may be the same buffer.
        dst[i] = inverse ? d : static_cast<uint8_t>(d ^ b);
    }
}

}  // namespace

// Uses a table-driven, unreflected, MSB-first update. A null pointer or a length below 1 returns
// crc unchanged. Feeding the output of one call into the next gives the CRC of the joined data.
uint16_t Crc16Update(uint16_t crc, const uint8_t* data, long length) {
    if (!data || length < 1) return crc;
    for (long i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

// Starts from 0xFFFF and applies no final XOR.
uint16_t Crc16(const uint8_t* data, long length) { return Crc16Update(0xFFFF, data, length); }

void ScrambleBytes(const uint8_t* src, uint8_t* dst, const uint8_t key[16], uint32_t counter, std::size_t count) {
    Transform(src, dst, key, counter, count, false);
}

void UnscrambleBytes(const uint8_t* src, uint8_t* dst, const uint8_t key[16], uint32_t counter, std::size_t count) {
    Transform(src, dst, key, counter, count, true);
}

}  // namespace qx
