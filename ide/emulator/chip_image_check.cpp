/*
 * Checks, before a chip operation starts, that every byte a HEX image sets lies in one of the
 * chip's memory areas. ChipAreas turns the device and tool chain into half-open byte ranges,
 * Inside tests one address against them, and CheckImageFitsChip walks each segment byte by byte,
 * merging adjacent outside bytes into runs for the failure text.
 */
#include "ide/emulator/chip_image_check.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/text/text.h"

namespace qx {
namespace {

using Area = std::pair<uint64_t, uint64_t>;  // [begin, end) in HEX byte addresses

// At most this many outside runs are named; any further runs show only as a trailing ellipsis.
constexpr std::size_t kNamedRanges = 4;

std::vector<Area> ChipAreas(const CDevice& device, ToolChain toolChain) {
    const bool byteAddressed = toolChain == ToolChain::Xc8Pic18;
    // Word-addressed tool chains write each word as two HEX bytes, so word addresses double; e.g.
    // option start 0x2007 spans bytes 0x400E up to 0x404E.
    const uint64_t scale = byteAddressed ? 1 : 2;
    auto words = [&](int64_t start, int64_t count) -> Area {
        // A negative start or an empty count gives the empty area {0,0}, which Inside never
        // matches.
        if (start < 0 || count <= 0) return {0, 0};
        return {static_cast<uint64_t>(start) * scale, static_cast<uint64_t>(start + count) * scale};
    };
    // Program memory is ROM Size words, that is 2 x Size bytes also where addresses are bytes.
    std::vector<Area> areas = {{static_cast<uint64_t>(std::max(device.rom.start, 0)) * scale,
                                static_cast<uint64_t>(std::max(device.rom.start, 0)) * scale +
                                    2 * static_cast<uint64_t>(std::max(device.rom.size, 0))}};
    if (device.HasEeprom()) areas.push_back(words(device.eeprom.start, device.eeprom.size));
    if (device.option.optStart > 0) areas.push_back(words(device.option.optStart, 0x20));
    if (toolChain == ToolChain::Xc8Pic14)
        for (Area a : {Area{0x4000, 0x4400}, Area{0x10000, 0x10400}, Area{0x1E000, 0x1E200}}) areas.push_back(a);
    if (byteAddressed)
        for (Area a : {Area{0x200000, 0x200008}, Area{0x300000, 0x300010}, Area{0xF00000, 0xF00400}})
            areas.push_back(a);
    return areas;
}

bool Inside(uint64_t address, const std::vector<Area>& areas) {
    return std::any_of(areas.begin(), areas.end(), [&](const Area& a) { return address >= a.first && address < a.second; });
}

}  // namespace

Status CheckImageFitsChip(const HexImage& image, const CDevice& device, ToolChain toolChain) {
    const std::vector<Area> areas = ChipAreas(device, toolChain);
    std::vector<Area> outside;  // runs of data outside every area
    std::size_t runs = 0;
    for (const auto& [start, bytes] : image.segments()) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            uint64_t address = uint64_t{start} + i;
            if (Inside(address, areas)) continue;
            // A byte right after the last stored run lengthens that run instead of opening a new
            // one.
            if (!outside.empty() && outside.back().second == address) {
                outside.back().second = address + 1;
                continue;
            }
            // Once four runs are stored, later runs are only counted, and scanning of the current
            // segment stops when the count passes five; the count only has to exceed the stored
            // runs for the ellipsis.
            ++runs;
            if (outside.size() < kNamedRanges) outside.push_back({address, address + 1});
            else if (runs > kNamedRanges + 1) break;
        }
    }
    if (runs == 0) return Status::Ok();
    std::string list;
    for (const Area& a : outside) {
        if (!list.empty()) list += ", ";
        // A one-byte run prints as one address, a longer run as first-last inclusive; e.g. bytes
        // 0x2000 to 0x2003 give 002000-002003.
        list += a.second - a.first == 1 ? Format("%06llX", static_cast<unsigned long long>(a.first))
                                        : Format("%06llX-%06llX", static_cast<unsigned long long>(a.first),
                                                 static_cast<unsigned long long>(a.second - 1));
    }
    if (runs > outside.size()) list += ", ...";
    return Status::Fail(TextF("chipops.image_outside_chip", device.deviceName.c_str(), list.c_str()));
}

}  // namespace qx
