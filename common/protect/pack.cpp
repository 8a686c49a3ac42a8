// Packing a staging folder into a sealed archive (used when the installation is built).
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <vector>

#include "common/protect/protect.h"
#include "common/text/text.h"

namespace qx {
namespace {

// Sets the month and day fields to 1 and the year and time fields to 0, so every entry carries the
// same timestamp.
constexpr uLong kFixedDosDate = (1u << 21) | (1u << 16);  // 1980-01-01 00:00, for repeatable archives
// A high byte of 3 marks a Unix host, which makes readers take the upper 16 bits of external_fa as
// a Unix mode. The low byte is specification version 3.0.
constexpr uLong kMadeByUnix = (3u << 8) | 30u;

struct PackEntry {
    std::string name;  // relative, '/' separated; folders end with '/'
    fs::path path;
    uint32_t mode = 0;
};

// Walks `dir` recursively and leaves out `exclude`, so a sealed archive written inside `dir` is
// not packed into itself. Paths that stat rejects, or that are neither folders nor regular files,
// are skipped. An iteration error fails the whole listing.
Result<std::vector<PackEntry>> ListEntries(const fs::path& dir, const fs::path& exclude) {
    std::vector<PackEntry> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        std::error_code same;
        // While `exclude` does not exist yet, equivalent reports an error and returns false, so
        // nothing is left out.
        if (fs::equivalent(p, exclude, same)) continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file is packed as that file's
        // contents.
        if (::stat(p.c_str(), &st) != 0) continue;
        std::string rel = fs::relative(p, dir).generic_string();
        if (S_ISDIR(st.st_mode))
            entries.push_back({rel + "/", p, static_cast<uint32_t>(S_IFDIR | 0755)});
        else if (S_ISREG(st.st_mode))
            entries.push_back({rel, p, static_cast<uint32_t>(S_IFREG | ((st.st_mode & 0111) ? 0755 : 0644))});
    }
    if (ec) return Error{dir.string() + ": " + ec.message()};
    // Sorting by name makes the entry order independent of directory order.
    std::sort(entries.begin(), entries.end(), [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
    return entries;
}

Status AddEntry(zipFile zip, const PackEntry& e) {
    std::string data;
    // Folder entries are written with no data.
    bool folder = e.name.back() == '/';
    if (!folder) {
        auto bytes = ReadFileBytes(e.path);
        if (!bytes) return bytes.status();
        data = std::move(*bytes);
    }
    zip_fileinfo info{};
    info.dosDate = kFixedDosDate;
    info.external_fa = static_cast<uLong>(e.mode) << 16;
    // Entries are stored, not deflated: every build unpacks the whole archive again, and
    // inflating costs it more than reading the larger file does.
    int rc = zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS, 8,
                                  Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, 0);
    // An empty file skips the write call.
    if (rc == ZIP_OK && !data.empty()) rc = zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    // The entry is closed before the result is judged, and a failure is reported under the source
    // path.
    if (zipCloseFileInZip(zip) != ZIP_OK || rc != ZIP_OK) return Status::Fail(e.path.string());
    return Status::Ok();
}

Status WriteZip(const fs::path& zipPath, const std::vector<PackEntry>& entries) {
    zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return Status::Fail(TextF("protect.zip_write_failed", zipPath.c_str()));
    Status status;
    for (const PackEntry& e : entries) {
        status = AddEntry(zip, e);
        // Stops at the first failed entry but still closes the archive. A close failure is
        // reported only when every entry succeeded, so the first error is kept.
        if (!status) break;
    }
    if (zipClose(zip, nullptr) != ZIP_OK && status) status = Status::Fail(TextF("protect.zip_write_failed", zipPath.c_str()));
    return status;
}

}  // namespace

// The plain ZIP is written to a temporary file, read back whole into memory, sealed and written
// atomically. The temporary file is removed whatever the outcome, and an error while removing it
// is ignored.
Status PackSealedArchive(const fs::path& dir, const fs::path& sealedPath, std::string_view key) {
    auto entries = ListEntries(dir, sealedPath);
    if (!entries) return entries.status();
    auto temp = CreateUniqueTempFile("QxPack");
    if (!temp) return temp.status();
    Status status = WriteZip(*temp, *entries);
    if (status) {
        auto zip = ReadFileBytes(*temp);
        status = zip ? WriteFileAtomic(sealedPath, SealBytes(*zip, key)) : zip.status();
    }
    std::error_code ec;
    fs::remove(*temp, ec);
    return status;
}

}  // namespace qx
