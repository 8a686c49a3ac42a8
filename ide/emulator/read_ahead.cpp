/*
 * Plans the reads that cover the address ranges several views ask for, and keeps the bytes read so
 * they can be served without another read. PlanReads drops, clips, sorts, joins and splits ranges.
 * ReadAheadCache stores each read as a block kept sorted by start address, and Find collects the
 * requested bytes one at a time from whichever block covers each one. Blocks may overlap, and the
 * latest block added for a start is checked first.
 */
#include "ide/emulator/read_ahead.h"

#include <algorithm>

namespace qx {
namespace {

// Size of the 16-bit map: after clipping, address + length of every range is at most 0x10000.
constexpr uint32_t kAddressSpace = 0x10000;

}  // namespace

std::vector<MemoryRange> PlanReads(std::vector<MemoryRange> ranges, std::size_t maxRead) {
    // Out-of-map ranges go before the clipping step, so kAddressSpace - r.address cannot wrap
    // below zero.
    std::erase_if(ranges, [](const MemoryRange& r) { return r.length == 0 || r.address >= kAddressSpace; });
    for (MemoryRange& r : ranges) r.length = std::min<std::size_t>(r.length, kAddressSpace - r.address);
    std::sort(ranges.begin(), ranges.end(), [](const MemoryRange& a, const MemoryRange& b) { return a.address < b.address; });
    std::vector<MemoryRange> joined;
    for (const MemoryRange& r : ranges) {
        // Using <= joins adjacent ranges as well as overlapping ones: {0,4} and {4,4} become
        // {0,8}.
        if (!joined.empty() && r.address <= joined.back().address + joined.back().length) {
            MemoryRange& last = joined.back();
            // The max keeps a range that lies wholly inside the last one from shortening it.
            last.length = std::max<std::size_t>(last.length, r.address + r.length - last.address);
        } else {
            joined.push_back(r);
        }
    }
    std::vector<MemoryRange> reads;
    // With maxRead 0 the split loop below would never advance.
    if (maxRead == 0) return reads;
    // A joined stretch of 70 bytes with maxRead 32 gives reads of 32, 32 and 6 bytes.
    for (const MemoryRange& r : joined)
        for (std::size_t at = 0; at < r.length; at += maxRead)
            reads.push_back({r.address + static_cast<uint32_t>(at), std::min(maxRead, r.length - at)});
    return reads;
}

void ReadAheadCache::Add(uint32_t address, const uint8_t* bytes, std::size_t n) {
    // Upper bound places a new block after any block with the same start, which is the block Find
    // reaches first.
    auto at = std::upper_bound(blocks_.begin(), blocks_.end(), address,
                               [](uint32_t a, const auto& block) { return a < block.first; });
    blocks_.insert(at, {address, std::vector<uint8_t>(bytes, bytes + n)});
}

bool ReadAheadCache::Holds(uint32_t address, std::size_t n) const {
    std::vector<uint8_t> scratch(n);
    return Find(address, scratch.data(), n);
}

bool ReadAheadCache::Find(uint32_t address, uint8_t* out, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t a = address + static_cast<uint32_t>(i);
        // The blocks starting at or below `a`, nearest first.
        auto it = std::upper_bound(blocks_.begin(), blocks_.end(), a,
                                   [](uint32_t x, const auto& block) { return x < block.first; });
        bool found = false;
        while (it != blocks_.begin() && !found) {
            --it;
            // Since a is at least it->first, the unsigned difference is the offset into the block.
            if (a - it->first < it->second.size()) {
                out[i] = it->second[a - it->first];
                found = true;
            }
        }
        // One uncovered byte fails the whole call, and out may already be partly written.
        if (!found) return false;
    }
    return true;
}

}  // namespace qx
