// Encoding of device state files.
#include "standins/devices/state_blob.h"

#include <charconv>

namespace qx::devsim {
namespace {
constexpr std::string_view kMagic = "QXSIM1\n";
}

// Entries come out in the map's name order. Example: the single entry "a" with bytes "xy" gives
// the magic, then "a", a newline, "2", a newline and "xy".
std::string EncodeStateBlob(const StateBlob& blob) {
    std::string out(kMagic);
    for (const auto& [name, bytes] : blob) {
        out += name;
        out += '\n';
        out += std::to_string(bytes.size());
        out += '\n';
        out += bytes;
    }
    return out;
}

StateBlob ParseStateBlob(std::string_view bytes) {
    StateBlob blob;
    if (bytes.substr(0, kMagic.size()) != kMagic) return {};
    bytes.remove_prefix(kMagic.size());
    while (!bytes.empty()) {
        std::size_t nl1 = bytes.find('\n');
        if (nl1 == std::string_view::npos) return {};
        std::size_t nl2 = bytes.find('\n', nl1 + 1);
        if (nl2 == std::string_view::npos) return {};
        std::size_t size = 0;
        std::string_view count = bytes.substr(nl1 + 1, nl2 - nl1 - 1);
        auto [p, ec] = std::from_chars(count.data(), count.data() + count.size(), size);
        // The count must be all decimal digits filling its line and must not exceed the bytes
        // left. Any failure discards the whole map, not just this entry.
        if (ec != std::errc() || p != count.data() + count.size() || bytes.size() - nl2 - 1 < size) return {};
        // If a name appears twice, the later entry replaces the earlier one.
        blob[std::string(bytes.substr(0, nl1))] = std::string(bytes.substr(nl2 + 1, size));
        bytes.remove_prefix(nl2 + 1 + size);
    }
    return blob;
}

}  // namespace qx::devsim
