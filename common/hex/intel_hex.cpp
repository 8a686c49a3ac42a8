/*
 * Converts between Intel HEX text and a HexImage. ReadIntelHex splits the text into lines and
 * trims trailing whitespace. Each line goes to ParseRecord, and the resulting Record goes to
 * ApplyRecord, which stores data in the image or updates the address base carried from line to
 * line. Reading stops at the first error or at the end-of-file record. WriteIntelHex walks the
 * image's segments and emits records through AppendRecord. The file functions wrap both with file
 * input and output.
 */
#include "common/hex/intel_hex.h"
#include "common/text/text.h"

namespace qx {
namespace {

enum RecordType : uint8_t { kData = 0, kEnd = 1, kSegment = 2, kStartSegment = 3, kLinear = 4, kStartLinear = 5 };

struct Record {
    uint8_t type = 0;
    uint16_t offset = 0;
    std::vector<uint8_t> data;
};

// Returns -1 for any character that is not a hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

Error LineError(const char* key, int line, int extra = 0) { return Error{TextF(key, line, extra)}; }

// ":LLAAAATT<data>CC" -> record; the line has no line end.
Result<Record> ParseRecord(std::string_view line, int lineNo) {
    if (line.empty() || line[0] != ':') return LineError("hex.no_colon", lineNo);
    std::string_view digits = line.substr(1);
    // Every character is checked before the length, so a bad digit is reported ahead of a short
    // line.
    for (char c : digits)
        if (HexValue(c) < 0) return LineError("hex.bad_digit", lineNo);
    // Ten digits is the smallest record: count, two address bytes, type and checksum, with no
    // data.
    if (digits.size() < 10) return LineError("hex.short", lineNo);
    std::vector<uint8_t> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(HexValue(digits[2 * i]) << 4 | HexValue(digits[2 * i + 1]));
    // For example, ":10…" has count 0x10 = 16, so it needs 2*(5+16) = 42 digits. An odd digit
    // count loses its last digit to the halving above and then fails one of these length checks.
    std::size_t need = 2 * (5 + std::size_t{bytes[0]});
    if (digits.size() < need) return LineError("hex.short", lineNo);
    if (digits.size() > need) return LineError("hex.length", lineNo);
    // All bytes, checksum included, must add up to 0 modulo 256.
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    if (sum != 0) return LineError("hex.checksum", lineNo);
    Record r;
    r.offset = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    r.type = bytes[3];
    // The data excludes the four header bytes and the trailing checksum byte.
    r.data.assign(bytes.begin() + 4, bytes.end() - 1);
    return r;
}

// Applies one record to the image and the address base; false at the end-of-file record.
Result<bool> ApplyRecord(const Record& r, int lineNo, uint64_t& base, HexImage& image, HexOverlap overlap) {
    switch (r.type) {
        case kData: {
            uint64_t address = base + r.offset;
            // A data record that would cross 2^32 fails here rather than being silently clipped by
            // SetBytes.
            if (address + r.data.size() > (uint64_t{1} << 32)) return LineError("hex.address_range", lineNo);
            // Every byte is compared against the image before anything is written. Writing the
            // same value again is not a conflict.
            if (overlap == HexOverlap::Refuse)
                for (std::size_t i = 0; i < r.data.size(); ++i) {
                    auto earlier = image.At(static_cast<uint32_t>(address + i));
                    if (earlier && *earlier != r.data[i])
                        return Error{TextF("hex.conflict", lineNo, static_cast<unsigned>(address + i), *earlier, r.data[i])};
                }
            image.SetBytes(static_cast<uint32_t>(address), r.data.data(), r.data.size());
            return true;
        }
        case kEnd: return false;
        case kSegment:
        case kLinear: {
            if (r.data.size() != 2) return LineError("hex.length", lineNo);
            uint64_t value = uint64_t{r.data[0]} << 8 | r.data[1];
            // A type 04 record with 0x0800 gives base 0x08000000. A type 02 record with 0x1000
            // gives 0x10000. The 16-bit record offset is then added without wrapping.
            base = r.type == kSegment ? value << 4 : value << 16;
            return true;
        }
        case kStartSegment:
        case kStartLinear: return true;
        default: return LineError("hex.bad_type", lineNo, r.type);
    }
}

void AppendRecord(std::string& out, uint8_t type, uint16_t offset, const uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto put = [&](uint8_t b) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    };
    // The count byte is size cast to 8 bits. WriteIntelHex passes at most 16.
    uint8_t head[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset), type};
    uint8_t sum = 0;
    out.push_back(':');
    for (uint8_t b : head) put(b), sum = static_cast<uint8_t>(sum + b);
    for (std::size_t i = 0; i < size; ++i) put(data[i]), sum = static_cast<uint8_t>(sum + data[i]);
    // Writes the two's complement of the sum so that the whole line sums to zero. For example, the
    // end record's bytes 00 00 00 01 sum to 1, giving checksum FF.
    put(static_cast<uint8_t>(-sum));
    out += "\r\n";
}

}  // namespace

Result<HexImage> ReadIntelHex(std::string_view text, HexOverlap overlap) {
    HexImage image;
    uint64_t base = 0;
    int lineNo = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty()) continue;
        auto record = ParseRecord(line, lineNo);
        if (!record) return record.error();
        auto more = ApplyRecord(*record, lineNo, base, image, overlap);
        if (!more) return more.error();
        // The end-of-file record returns the image at once, so any text after it is never read.
        if (!*more) return image;
    }
    // The error names the line one past the last one read.
    return LineError("hex.no_end", lineNo + 1);
}

std::string WriteIntelHex(const HexImage& image) {
    std::string out;
    uint32_t upper = 0;
    for (const auto& [start, bytes] : image.segments()) {
        for (std::size_t i = 0; i < bytes.size();) {
            uint32_t address = start + static_cast<uint32_t>(i);
            // upper starts at 0, so an image entirely below 0x10000 gets no type 04 record.
            if ((address >> 16) != upper) {
                upper = address >> 16;
                uint8_t value[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
                AppendRecord(out, kLinear, 0, value, 2);
            }
            // Each record stops at the next 16-byte boundary. For example, address 0x1003 gets at
            // most 13 bytes. Because 0x10000 is a multiple of 16, no record crosses a 64K page,
            // and the cast below keeps the low 16 bits as the offset.
            std::size_t n = std::min<std::size_t>(16 - (address & 15), bytes.size() - i);
            AppendRecord(out, kData, static_cast<uint16_t>(address), bytes.data() + i, n);
            i += n;
        }
    }
    AppendRecord(out, kEnd, 0, nullptr, 0);
    return out;
}

Result<HexImage> ReadIntelHexFile(const fs::path& path, HexOverlap overlap) {
    auto text = ReadFileBytes(path);
    if (!text) return text.error();
    auto image = ReadIntelHex(*text, overlap);
    // The file path is put in front of the parse message.
    if (!image) return Error{path.string() + ": " + image.message()};
    return image;
}

Status WriteIntelHexFile(const fs::path& path, const HexImage& image) {
    return WriteFileAtomic(path, WriteIntelHex(image));
}

}  // namespace qx
