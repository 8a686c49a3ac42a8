// Intel HEX images: reading and writing the program images of the linker, the burn-file editors
// and the debugger.
//  - HexImage holds the bytes that are set, as contiguous segments keyed by start address.
//  - ReadIntelHex accepts record types 00 (data), 01 (end of file), 02 (extended segment
//    address), 04 (extended linear address); 03 and 05 (start addresses) are accepted and
//    ignored. Lines end in LF or CR LF; blank lines are skipped; text after the end-of-file
//    record is ignored. Later records overwrite earlier ones at the same address, unless the
//    caller refuses conflicting overlaps (HexOverlap::Refuse): then a record that sets a byte
//    an earlier record set to another value fails, naming the line and the address (the same
//    value twice is accepted). Images that go to a chip are read that way.
//  - WriteIntelHex writes 16-byte records aligned to 16-byte addresses, a type 04 record
//    whenever the upper 16 address bits change, ":00000001FF" at the end, CR LF line ends.
// Failures: ReadIntelHex returns a failed Result whose message names the line (bad digit, record
// that ends early or is too long, wrong checksum, unknown type, missing end-of-file record);
// no image is returned then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/files.h"
#include "common/platform/result.h"

namespace qx {

class HexImage {
public:
    using Segments = std::map<uint32_t, std::vector<uint8_t>>;

    void Set(uint32_t address, uint8_t value) { SetBytes(address, &value, 1); }
    // Sets `size` bytes from `address` on (merging with neighbouring segments); bytes that would
    // pass 0xFFFFFFFF are dropped.
    void SetBytes(uint32_t address, const uint8_t* data, std::size_t size);

    bool Has(uint32_t address) const { return At(address).has_value(); }
    std::optional<uint8_t> At(uint32_t address) const;
    // The byte at `address`, or `fill` when it is not set.
    uint8_t ByteAt(uint32_t address, uint8_t fill = 0xFF) const { return At(address).value_or(fill); }
    // Bytes [begin, end) with unset addresses filled with `fill`.
    std::vector<uint8_t> Range(uint32_t begin, uint32_t end, uint8_t fill = 0xFF) const;

    // Contiguous runs of set bytes, ordered by start address; runs never touch or overlap.
    const Segments& segments() const { return segments_; }
    bool empty() const { return segments_.empty(); }
    std::size_t ByteCount() const;
    // Lowest set address and one past the highest; nullopt when empty.
    std::optional<uint32_t> LowestAddress() const;
    std::optional<uint64_t> EndAddress() const;

    bool operator==(const HexImage&) const = default;

private:
    Segments segments_;
};

enum class HexOverlap { LaterWins, Refuse };

Result<HexImage> ReadIntelHex(std::string_view text, HexOverlap overlap = HexOverlap::LaterWins);
std::string WriteIntelHex(const HexImage& image);

Result<HexImage> ReadIntelHexFile(const fs::path& path, HexOverlap overlap = HexOverlap::LaterWins);  // errors name the file
Status WriteIntelHexFile(const fs::path& path, const HexImage& image);  // atomic

}  // namespace qx
