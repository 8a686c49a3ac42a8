/*
 * Speeds up the IDE catalogue scan by remembering, for each device file, whether it belongs,
 * together with its size and modification time. ParseCache turns the stored text into entries that
 * view into that text. ScanCatalogueCached walks the folder once, reuses each entry whose stamp
 * still matches and deciphers the rest through IsIdeDeviceFile. It writes the rebuilt text back
 * only when something differs.
 */
#include "common/catalogue/catalogue_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "common/catalogue/catalogue.h"
#include "common/protect/protect.h"  // ProtectionKey

namespace qx {
namespace {

constexpr std::string_view kHeader = "qx-catalogue-cache 1\n";

// FNV-1a: a stable name for the cache file; the key itself is never written anywhere.
uint64_t Fnv1a(std::string_view text, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct Remembered {
    long long size = -1, time = 0;
    bool member = false;
    std::string_view line;  // the whole line as stored, written back unchanged
};

// The next tab- or line-ended field of `rest`, taken off its front.
std::string_view Field(std::string_view& rest, char end) {
    std::size_t at = rest.find(end);
    std::string_view field = rest.substr(0, at);
    // Without the end character the whole rest is the field and rest becomes empty, so "a\tb"
    // gives "a", then "b".
    rest.remove_prefix(at == std::string_view::npos ? rest.size() : at + 1);
    return field;
}

bool Number(std::string_view text, long long& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A parse error and trailing characters both reject the text, so "12x" and an empty field
    // fail.
    return ec == std::errc() && end == text.data() + text.size();
}

// "name TAB size TAB time TAB 0|1" per line after the header line; a damaged line is skipped.
std::unordered_map<std::string_view, Remembered> ParseCache(std::string_view text) {
    std::unordered_map<std::string_view, Remembered> entries;
    // Text without the exact header line, an empty file included, gives no entries, so every
    // device file is deciphered again.
    if (text.substr(0, kHeader.size()) != kHeader) return entries;
    text.remove_prefix(kHeader.size());
    while (!text.empty()) {
        std::string_view line = Field(text, '\n');
        Remembered r;
        r.line = line;
        std::string_view name = Field(line, '\t');
        std::string_view size = Field(line, '\t'), time = Field(line, '\t');
        // After three fields, the remainder must be exactly "0" or "1", so a line with an extra
        // tab is skipped. A later line with the same name replaces an earlier one.
        if (Number(size, r.size) && Number(time, r.time) && (line == "0" || line == "1")) {
            r.member = line == "1";
            entries[name] = r;
        }
    }
    return entries;
}

bool IsDeviceFileName(std::string_view name) {
    return name.size() >= 4 && EqualsNoCase(name.substr(name.size() - 4), ".dev");
}

}  // namespace

fs::path CatalogueCacheFile(const fs::path& deviceDir, std::string_view key) {
    std::error_code ec;
    std::string folder = fs::absolute(deviceDir, ec).lexically_normal().string();
    std::string effective = key.empty() ? ProtectionKey() : std::string(key);
    // The zero byte separates folder from key, so folder "ab" with key "c" is not the same input
    // as "a" with "bc". An empty key falls back to ProtectionKey().
    uint64_t h = Fnv1a(effective, Fnv1a(std::string(1, '\0'), Fnv1a(folder)));
    char name[48];
    std::snprintf(name, sizeof name, "catalogue-%016llx.cache", static_cast<unsigned long long>(h));
    return ConfigFolder() / "qxtools" / name;
}

std::vector<std::string> ScanCatalogueCached(const fs::path& deviceDir, const fs::path& cacheFile,
                                             std::string_view key) {
    auto stored = ReadFileBytes(cacheFile);
    // Every key and line in `cached` views these bytes, so this string must outlive the map.
    const std::string cacheText = stored ? std::move(*stored) : std::string();
    const auto cached = ParseCache(cacheText);
    std::vector<std::string> names;
    DIR* dir = ::opendir(deviceDir.c_str());
    // A missing Device folder gives an empty list and leaves the cache file untouched.
    if (!dir) return names;
    std::string out(kHeader);
    bool changed = false;
    std::size_t seen = 0;
    // One directory handle and one stat per entry, in the directory's own order (the order
    // ScanCatalogue gives).
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view file = entry->d_name;
        if (!IsDeviceFileName(file)) continue;
        struct stat info {};
        // A failed stat leaves info zeroed; the file is still deciphered but is never written to
        // the cache.
        const bool stamped = ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0;
        const long long size = info.st_size;
        // The time is in nanoseconds, so a rewrite within the same second still changes the stamp.
        const long long time = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        auto hit = cached.find(file);
        if (stamped && hit != cached.end() && hit->second.size == size && hit->second.time == time) {
            // Unchanged: the stored answer and its line stand as they are.
            ++seen;
            if (hit->second.member) names.emplace_back(file.substr(0, file.size() - 4));
            out.append(hit->second.line).append(1, '\n');
            continue;
        }
        const bool member = IsIdeDeviceFile(deviceDir / entry->d_name, key);
        changed = true;
        if (member) names.emplace_back(file.substr(0, file.size() - 4));
        // A tab or newline in a name would break the line format, so such a file is answered but
        // not remembered.
        if (stamped && file.find_first_of("\t\n") == std::string_view::npos) {
            out.append(file).append(1, '\t').append(std::to_string(size)).append(1, '\t');
            out.append(std::to_string(time)).append(member ? "\t1\n" : "\t0\n");
        }
    }
    ::closedir(dir);
    // seen falls short of the stored count when a remembered file has gone, so a deletion alone
    // also rewrites the cache.
    if (changed || seen != cached.size()) {
        std::error_code ec;
        fs::create_directories(cacheFile.parent_path(), ec);
        (void)WriteFileAtomic(cacheFile, out, Durability::NoSync);
    }
    return names;
}

}  // namespace qx
