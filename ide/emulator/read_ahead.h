// Reads gathered ahead: the address ranges several readers are about to ask for (the debug
// views after a halt), merged into as few ReadMemory commands as the 32-byte limit allows, read
// once and served to every reader from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qx {

// `length` bytes of the emulator's byte-addressed map from `address` (16-bit addresses).
struct MemoryRange {
    uint32_t address = 0;
    std::size_t length = 0;
    bool operator==(const MemoryRange&) const = default;
};

// The reads that cover `ranges`: overlapping and adjacent ranges joined, each joined stretch cut
// into reads of at most `maxRead` bytes from its start, in address order. Bytes no range names
// are never read; ranges are clipped to the 16-bit map, empty ones dropped.
std::vector<MemoryRange> PlanReads(std::vector<MemoryRange> ranges, std::size_t maxRead);

// Bytes read ahead, by address.
class ReadAheadCache {
public:
    void Clear() { blocks_.clear(); }
    bool Empty() const { return blocks_.empty(); }
    void Add(uint32_t address, const uint8_t* bytes, std::size_t n);
    // Copies `n` bytes from `address` on when every one of them was read ahead.
    bool Find(uint32_t address, uint8_t* out, std::size_t n) const;
    bool Holds(uint32_t address, std::size_t n) const;

private:
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks_;
};

}  // namespace qx
