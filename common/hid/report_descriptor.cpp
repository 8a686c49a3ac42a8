// HID report descriptor walk: global items (report size, count, id, push/pop) and the main
// items Input and Output, summed per report id.
#include "common/hid/report_descriptor.h"

#include <map>
#include <vector>

namespace qx {
namespace {

enum : uint8_t { kTypeMain = 0, kTypeGlobal = 1 };
enum : uint8_t { kMainInput = 0x8, kMainOutput = 0x9 };
enum : uint8_t { kGlobalReportSize = 0x7, kGlobalReportId = 0x8, kGlobalReportCount = 0x9,
                 kGlobalPush = 0xA, kGlobalPop = 0xB };

// Only the three globals the lengths need; Push saves them and Pop restores them, and a Pop
// without a matching Push is ignored.
struct Globals {
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

uint32_t ItemValue(const uint8_t* p, std::size_t size) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// Rounds each report id's bits up to bytes, takes the largest and adds one byte for the id: 8-bit
// fields counted 64 times give 512 bits, 64 bytes and a length of 65.
std::size_t LongestReport(const std::map<uint32_t, uint64_t>& bits) {
    uint64_t longest = 0;
    for (const auto& [id, b] : bits) longest = std::max(longest, (b + 7) / 8);
    return static_cast<std::size_t>(longest) + 1;
}

}  // namespace

bool ParseReportDescriptor(const uint8_t* data, std::size_t size, ReportDescriptorInfo& info) {
    Globals g;
    std::vector<Globals> stack;
    std::map<uint32_t, uint64_t> inputBits, outputBits;
    std::size_t i = 0;
    info = {};
    while (i < size) {
        uint8_t prefix = data[i];
        // Long items carry nothing the lengths need and are skipped whole.
        if (prefix == 0xFE) {  // long item: size, tag, data
            if (i + 2 >= size) return false;
            i += 3 + data[i + 1];
            continue;
        }
        // A size code of 3 means four data bytes; the prefix 0x95, for example, has size 1, type 1
        // (global) and tag 9, Report Count.
        std::size_t len = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + 1 + len > size) return false;
        uint32_t v = ItemValue(data + i + 1, len);
        uint8_t type = (prefix >> 2) & 3, tag = prefix >> 4;
        if (type == kTypeGlobal) {
            if (tag == kGlobalReportSize) g.reportSize = v;
            if (tag == kGlobalReportCount) g.reportCount = v;
            if (tag == kGlobalReportId) { g.reportId = v; info.numbered = true; }
            if (tag == kGlobalPush) stack.push_back(g);
            if (tag == kGlobalPop && !stack.empty()) { g = stack.back(); stack.pop_back(); }
        } else if (type == kTypeMain && (tag == kMainInput || tag == kMainOutput)) {
            auto& bits = tag == kMainInput ? inputBits : outputBits;
            // Fields declared before any Report ID item sum under id 0, and each further Input or
            // Output item adds to its id's total.
            bits[g.reportId] += static_cast<uint64_t>(g.reportSize) * g.reportCount;
        }
        i += 1 + len;
    }
    if (inputBits.empty() || outputBits.empty()) return false;
    info.lengths.input = LongestReport(inputBits);
    info.lengths.output = LongestReport(outputBits);
    return true;
}

}  // namespace qx
