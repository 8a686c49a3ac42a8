// The "Value" texts of the watch view and the parsing of a typed value.
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/text/text.h"
#include "ide/emulator/views/view_format.h"
#include "ide/emulator/views/watch_view.h"

namespace qx {
namespace {

struct TypeInfo {
    uint32_t bytes;
    bool isSigned;
    bool isFloat;
};

// Indexed by the XC8 type code (kTypeBit .. kTypeDouble). A bit occupies one byte of the table:
// its value is 0 or 1.
constexpr std::array<TypeInfo, 13> kTypes{{
    {1, false, false},  // b
    {1, true, false},   // c
    {1, false, false},  // uc
    {2, true, false},   // s
    {2, false, false},  // us
    {2, true, false},   // i
    {2, false, false},  // ui
    {3, true, false},   // m
    {3, false, false},  // um
    {4, true, false},   // l
    {4, false, false},  // ul
    {4, false, true},   // f
    {4, false, true},   // d
}};

const TypeInfo* Info(int typeCode) {
    return typeCode >= 0 && typeCode < static_cast<int>(kTypes.size()) ? &kTypes[static_cast<std::size_t>(typeCode)] : nullptr;
}

int64_t SignExtend(uint64_t value, uint32_t bytes) {
    uint64_t sign = uint64_t{1} << (8 * bytes - 1);
    value = views::MaskBits(value, static_cast<int>(8 * bytes));
    return static_cast<int64_t>((value ^ sign) - sign);
}

float FloatOf(uint64_t raw) {
    uint32_t bits = static_cast<uint32_t>(raw);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Digits of `text` in `base` (hex may carry "0x"), with an optional leading "-" in decimal.
bool ParseInteger(std::string_view text, bool hex, bool& negative, uint64_t& magnitude) {
    negative = false;
    if (!hex && !text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 20) return false;
    std::string digits(text);
    char* end = nullptr;
    errno = 0;
    magnitude = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
    return errno == 0 && end && *end == '\0' && digits.find_first_of("+- ") == std::string::npos;
}

}  // namespace

uint32_t TypeByteCount(int typeCode) {
    const TypeInfo* info = Info(typeCode);
    return info ? info->bytes : 0;
}

std::string FormatTypedValue(int typeCode, uint64_t raw, bool hex) {
    const TypeInfo* info = Info(typeCode);
    if (!info) return {};
    if (typeCode == kTypeBit) raw &= 1;
    uint64_t value = views::MaskBits(raw, static_cast<int>(8 * info->bytes));
    if (hex) return "0x" + views::HexDigits(value, static_cast<int>(2 * info->bytes));
    if (info->isFloat) return Format("%f", static_cast<double>(FloatOf(value)));
    if (info->isSigned) return Format("%lld", static_cast<long long>(SignExtend(value, info->bytes)));
    return Format("%llu", static_cast<unsigned long long>(value));
}

std::string FormatBitFieldValue(uint64_t bits, bool hex) {
    return hex ? "0x" + views::HexDigits(bits, 2) : Format("%llu", static_cast<unsigned long long>(bits));
}

std::string FormatPlainValue(uint64_t value, uint32_t size, bool hex) {
    return hex ? "0x" + views::HexDigits(value, static_cast<int>(2 * size)) : Format("%lld", static_cast<long long>(value));
}

// A typed value for `bits` bits of a row: the raw bits to store, or false when the text is no
// number in the base or does not fit (negative numbers as two's complement).
bool ParseWatchValue(std::string_view text, bool hex, int typeCode, int bits, uint64_t& raw) {
    text = views::TrimBlanks(text);
    const TypeInfo* info = Info(typeCode);
    if (!hex && info && info->isFloat) {
        std::string s(text);
        char* end = nullptr;
        errno = 0;
        float f = std::strtof(s.c_str(), &end);
        if (s.empty() || errno != 0 || !end || *end != '\0') return false;
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        raw = u;
        return true;
    }
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ParseInteger(text, hex, negative, magnitude)) return false;
    uint64_t limit = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    if (negative) {
        // Down to -2^(bits-1): the range of the signed type of that width.
        if (magnitude == 0) return raw = 0, true;
        if (bits <= 0 || magnitude > (uint64_t{1} << (bits - 1))) return false;
        raw = views::MaskBits(~magnitude + 1, bits);
        return true;
    }
    if (magnitude > limit) return false;
    raw = magnitude;
    return true;
}

}  // namespace qx
