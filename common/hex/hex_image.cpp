/*
 * Keeps a sparse 32-bit byte image as a map from start address to a contiguous run of bytes.
 * SetBytes merges every write with the runs it overlaps or touches, so runs stay disjoint and
 * separated by gaps. That is what lets At and Range find the run holding an address by calling
 * upper_bound and stepping back once. Ends are computed in 64 bits so that a run reaching
 * 0xFFFFFFFF does not wrap around.
 */
#include <algorithm>

#include "common/hex/intel_hex.h"

namespace qx {

void HexImage::SetBytes(uint32_t address, const uint8_t* data, std::size_t size) {
    // Writes are clipped at 2^32. For example, address 0xFFFFFFFE with size 4 gives end 2^32 and
    // size 2. A size of 0 makes end equal address, and the call returns.
    uint64_t end = std::min<uint64_t>(uint64_t{address} + size, uint64_t{1} << 32);
    if (end <= address) return;
    size = static_cast<std::size_t>(end - address);
    // The segment that holds or ends right at `address` becomes the start of the merged run.
    auto it = segments_.upper_bound(address);
    if (it != segments_.begin()) {
        auto prev = std::prev(it);
        // Using ">=" also picks a run that ends exactly at `address`. For example, a run covering
        // [0x100,0x110) is merged when address is 0x110.
        if (prev->first + uint64_t{prev->second.size()} >= address) it = prev;
    }
    uint32_t start = address;
    std::vector<uint8_t> run;
    if (it != segments_.end() && it->first <= address) {
        start = it->first;
        run = std::move(it->second);
        it = segments_.erase(it);
    }
    // Absorb the following segments that overlap or touch the new bytes.
    uint64_t cover = std::max<uint64_t>(end, start + uint64_t{run.size()});
    // Using "<=" also merges a segment that starts exactly where the covered span ends. Old bytes
    // are copied in first, so the new data written afterwards wins where they overlap.
    while (it != segments_.end() && it->first <= cover) {
        std::size_t offset = it->first - start;
        if (run.size() < offset + it->second.size()) run.resize(offset + it->second.size());
        std::copy(it->second.begin(), it->second.end(), run.begin() + static_cast<long>(offset));
        cover = std::max<uint64_t>(cover, start + uint64_t{run.size()});
        it = segments_.erase(it);
    }
    // Grows the run to hold the new bytes, which are then written last over any older values.
    if (run.size() < end - start) run.resize(static_cast<std::size_t>(end - start));
    std::copy(data, data + size, run.begin() + static_cast<long>(address - start));
    segments_.emplace(start, std::move(run));
}

std::optional<uint8_t> HexImage::At(uint32_t address) const {
    auto it = segments_.upper_bound(address);
    if (it == segments_.begin()) return std::nullopt;
    --it;
    // Here it->first is at most address, so the unsigned offset cannot underflow. An offset past
    // the run means the address falls in a gap.
    std::size_t offset = address - it->first;
    if (offset >= it->second.size()) return std::nullopt;
    return it->second[offset];
}

std::vector<uint8_t> HexImage::Range(uint32_t begin, uint32_t end, uint8_t fill) const {
    if (end <= begin) return {};
    std::vector<uint8_t> out(end - begin, fill);
    auto it = segments_.upper_bound(begin);
    // Steps back to a segment that may start before `begin` but still reach into the range.
    if (it != segments_.begin()) --it;
    for (; it != segments_.end() && it->first < end; ++it) {
        uint64_t segEnd = it->first + uint64_t{it->second.size()};
        uint64_t from = std::max<uint64_t>(begin, it->first), to = std::min<uint64_t>(end, segEnd);
        for (uint64_t a = from; a < to; ++a) out[a - begin] = it->second[a - it->first];
    }
    return out;
}

std::size_t HexImage::ByteCount() const {
    std::size_t n = 0;
    for (const auto& [start, bytes] : segments_) n += bytes.size();
    return n;
}

std::optional<uint32_t> HexImage::LowestAddress() const {
    if (segments_.empty()) return std::nullopt;
    return segments_.begin()->first;
}

std::optional<uint64_t> HexImage::EndAddress() const {
    if (segments_.empty()) return std::nullopt;
    const auto& last = *segments_.rbegin();
    return last.first + uint64_t{last.second.size()};
}

}  // namespace qx
