// Extracting the sealed tool-chain archive into a folder, and packing a folder into one.
#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <vector>

#include "common/protect/protect.h"
#include "common/text/text.h"

namespace qx {
namespace {

constexpr std::size_t kMaxEntryName = 4096;

// Deletes the working copy however the extraction ends.
struct RemoveOnExit {
    fs::path path;
    ~RemoveOnExit() {
        std::error_code ec;
        if (!path.empty()) fs::remove(path, ec);
    }
};

struct UnzipCloser {
    unzFile zip;
    ~UnzipCloser() { unzClose(zip); }
};

// An entry name is safe when it stays below the target: not absolute, no drive letter and no
// ".." component (either separator counts).
bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

struct EntryInfo {
    std::string name;  // '/' separated
    bool executable = false;
};

// The current entry's name and mode; nullopt for a name that cannot be used.
std::optional<EntryInfo> CurrentEntry(unzFile zip, std::string& rawName) {
    unz_file_info64 info{};
    char name[kMaxEntryName + 1] = {};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
    rawName.assign(name, std::min<std::size_t>(info.size_filename, kMaxEntryName));
    if (info.size_filename > kMaxEntryName || rawName.find('\0') != std::string::npos) return std::nullopt;
    if (!IsSafeEntryName(rawName)) return std::nullopt;
    bool unixMode = (info.version >> 8) == 3;
    return EntryInfo{NativeSeparators(rawName), unixMode && ((info.external_fa >> 16) & 0111) != 0};
}

Status ExtractCurrent(unzFile zip, const EntryInfo& entry, const fs::path& target) {
    fs::path out = target / entry.name;
    std::error_code ec;
    if (entry.name.back() == '/') {
        fs::create_directories(out, ec);
        return ec ? Status::Fail(ec.message()) : Status::Ok();
    }
    fs::create_directories(out.parent_path(), ec);
    if (unzOpenCurrentFile(zip) != UNZ_OK) return Status::Fail("open");
    std::string data;
    char buf[65536];
    int n;
    while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(n));
    if (unzCloseCurrentFile(zip) != UNZ_OK || n < 0) return Status::Fail("read");
    Status written = WriteFileAtomic(out, data, Durability::NoSync);  // scratch: deleted after the build
    if (written && entry.executable) ::chmod(out.c_str(), 0755);
    return written;
}

// Walks every entry; `visit` returns a failed Status to stop.
template <class Visit>
Status ForEachEntry(unzFile zip, const fs::path& archive, Visit visit) {
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        std::string rawName;
        auto entry = CurrentEntry(zip, rawName);
        if (!entry) return Status::Fail(TextF("protect.zip_entry_unsafe", archive.c_str(), rawName.c_str()));
        if (Status s = visit(*entry); !s)
            return Status::Fail(TextF("protect.zip_entry_failed", archive.c_str(), rawName.c_str()));
        rc = unzGoToNextFile(zip);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) return Status::Fail(TextF("protect.zip_open", archive.c_str()));
    return Status::Ok();
}

// Opens the unsealed copy, checks every entry name, then extracts them in index order.
Status ExtractZip(const fs::path& zipPath, const fs::path& archive, const fs::path& target) {
    unzFile zip = unzOpen64(zipPath.c_str());
    if (!zip) return Status::Fail(TextF("protect.zip_open", archive.c_str()));
    UnzipCloser closer{zip};
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return Status::Fail(TextF("protect.zip_open", archive.c_str()));
    if (global.number_entry == 0) return Status::Ok();
    if (Status s = ForEachEntry(zip, archive, [](const EntryInfo&) { return Status::Ok(); }); !s) return s;
    return ForEachEntry(zip, archive, [&](const EntryInfo& e) { return ExtractCurrent(zip, e, target); });
}

}  // namespace

Status ExtractProtectedArchiveStatus(const fs::path& archive, const fs::path& target, std::string_view key) {
    std::error_code ec;
    if (archive.empty() || !fs::is_regular_file(archive, ec))
        return Status::Fail(TextF("protect.no_archive", archive.c_str()));
    fs::path folder = target.empty() ? DocumentsFolder() : target;
    auto sealed = ReadFileBytes(archive);
    if (!sealed) return sealed.status();
    auto zip = UnsealBytes(*sealed, key);
    if (!zip) return zip.status();
    fs::create_directories(folder, ec);
    fs::path working = folder / archive.filename();
    // Never let the working copy replace (and then delete) the archive itself.
    if (fs::equivalent(working, archive, ec)) working = folder / ("." + archive.filename().string() + ".work");
    RemoveOnExit cleanup{working};
    if (Status s = WriteFileAtomic(working, *zip, Durability::NoSync); !s) return s;
    return ExtractZip(working, archive, folder);
}

bool ExtractProtectedArchive(const fs::path& archive, const fs::path& target) {
    return ExtractProtectedArchiveStatus(archive, target).ok();
}

}  // namespace qx
