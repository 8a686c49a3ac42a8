#include "common/catalogue/catalogue_cache.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>

#include "common/catalogue/catalogue.h"
#include "common/protect/protect.h"  // ProtectionKey

namespace qx {
namespace {

constexpr std::string_view kHeader = "qx-catalogue-cache 1";

// FNV-1a: a stable name for the cache file; the key itself is never written anywhere.
uint64_t Fnv1a(std::string_view text, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct Stamp {
    uintmax_t size = 0;
    long long time = 0;
    bool operator==(const Stamp&) const = default;
};

struct Remembered {
    Stamp stamp;
    bool member = false;
};

// name TAB size TAB time TAB 0|1 per line, after the header line.
std::map<std::string, Remembered> ReadCache(const fs::path& file) {
    std::map<std::string, Remembered> entries;
    auto text = ReadFileBytes(file);
    if (!text) return entries;
    std::istringstream in(*text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return entries;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string name;
        Remembered r;
        int member = 0;
        if (std::getline(row, name, '\t') && row >> r.stamp.size >> r.stamp.time >> member) {
            r.member = member == 1;
            entries[name] = r;
        }
    }
    return entries;
}

}  // namespace

fs::path CatalogueCacheFile(const fs::path& deviceDir, std::string_view key) {
    std::error_code ec;
    std::string folder = fs::absolute(deviceDir, ec).lexically_normal().string();
    std::string effective = key.empty() ? ProtectionKey() : std::string(key);
    uint64_t h = Fnv1a(effective, Fnv1a(std::string(1, '\0'), Fnv1a(folder)));
    char name[48];
    std::snprintf(name, sizeof name, "catalogue-%016llx.cache", static_cast<unsigned long long>(h));
    return ConfigFolder() / "qxtools" / name;
}

std::vector<std::string> ScanCatalogueCached(const fs::path& deviceDir, const fs::path& cacheFile,
                                             std::string_view key) {
    const std::map<std::string, Remembered> cached = ReadCache(cacheFile);
    std::vector<std::string> names;
    std::string out(kHeader);
    out += '\n';
    bool changed = false;
    std::size_t seen = 0;
    std::error_code ec;
    for (fs::directory_iterator it(deviceDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (file.size() < 4 || !EqualsNoCase(std::string_view(file).substr(file.size() - 4), ".dev")) continue;
        struct stat info {};  // one call for size and time: a thousand files add up
        const bool stamped = ::stat(it->path().c_str(), &info) == 0;
        const Stamp stamp{static_cast<uintmax_t>(info.st_size),
                          static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
        bool member = false;
        auto hit = cached.find(file);
        if (stamped && hit != cached.end() && hit->second.stamp == stamp) {
            member = hit->second.member;
            ++seen;
        } else {
            member = IsIdeDeviceFile(it->path(), key);
            changed = true;
        }
        if (member) names.push_back(file.substr(0, file.size() - 4));
        if (stamped && file.find_first_of("\t\n") == std::string::npos)
            out += file + '\t' + std::to_string(stamp.size) + '\t' + std::to_string(stamp.time) + '\t' +
                   (member ? "1" : "0") + '\n';
    }
    if (changed || seen != cached.size()) {
        fs::create_directories(cacheFile.parent_path(), ec);
        (void)WriteFileAtomic(cacheFile, out, Durability::NoSync);
    }
    return names;
}

}  // namespace qx
