// Extracting the sealed tool-chain archive into a folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/protect/protect.h"
#include "common/text/text.h"

namespace qx {
namespace {

constexpr std::size_t kMaxEntryName = 4096;

// What the extraction has written so far, against the caller's limits.
struct Budget {
    const ArchiveLimits& limits;
    uint64_t total = 0;
};

// The ZIP bytes of a sealed archive as a stream minizip reads from: read from the file as they
// are needed and unmasked on the way, so neither a copy of the archive nor the entries a filter
// leaves out are ever read or unmasked.
struct SealedStream {
    int fd = -1;
    uint64_t size = 0;  // the ZIP bytes: the file less its seal
    uint8_t mask = 0;
    uint64_t pos = 0;
};

voidpf ZCALLBACK StreamOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK StreamRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<SealedStream*>(stream);
    std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(size, s->size - s->pos));
    auto* out = static_cast<char*>(buf);
    std::size_t got = 0;
    while (got < want) {
        ssize_t n = ::pread(s->fd, out + got, want - got, static_cast<off_t>(s->pos + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a file cut short reads as a short (damaged) archive
        got += static_cast<std::size_t>(n);
    }
    MaskArchiveBytes(static_cast<char*>(buf), got, s->mask);
    s->pos += got;
    return static_cast<uLong>(got);
}

uLong ZCALLBACK StreamWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK StreamTell(voidpf, voidpf stream) { return static_cast<SealedStream*>(stream)->pos; }

long ZCALLBACK StreamSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<SealedStream*>(stream);
    ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? s->pos : s->size;
    if (offset > s->size - base) return -1;
    s->pos = base + offset;
    return 0;
}

int ZCALLBACK StreamClose(voidpf, voidpf) { return 0; }
int ZCALLBACK StreamError(voidpf, voidpf) { return 0; }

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
    uint64_t size = 0;  // the unpacked size the archive states
    bool stored = false;  // kept as it is (neither compressed nor enciphered)
    uint64_t packedSize = 0;
    uint32_t crc = 0;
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
    return EntryInfo{NativeSeparators(rawName), unixMode && ((info.external_fa >> 16) & 0111) != 0,
                     info.uncompressed_size, info.compression_method == 0 && (info.flag & 1) == 0,
                     info.compressed_size, static_cast<uint32_t>(info.crc)};
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string SystemMessage(const fs::path& path) { return path.string() + ": " + std::strerror(errno); }

// A stated or counted size beyond the limits fails with the sizes named.
Status CheckBudget(uint64_t entryBytes, const Budget& budget) {
    if (entryBytes > budget.limits.entryBytes)
        return Status::Fail(TextF("protect.zip_entry_too_large", static_cast<unsigned long long>(budget.limits.entryBytes)));
    if (budget.total > budget.limits.totalBytes)
        return Status::Fail(TextF("protect.zip_too_large", static_cast<unsigned long long>(budget.limits.totalBytes)));
    return Status::Ok();
}

// Every folder of `rel` below `target` (the last component excluded) is created when missing;
// an existing component that is not a real folder (a symbolic link above all) is refused, so
// nothing is ever written through a link.
Status MakeFoldersBelow(const fs::path& target, const fs::path& rel, bool includeLast) {
    fs::path at = target;
    std::vector<fs::path> parts(rel.begin(), rel.end());
    if (!includeLast && !parts.empty()) parts.pop_back();
    for (const fs::path& part : parts) {
        if (part.empty() || part == ".") continue;
        at /= part;
        struct stat st {};
        if (::lstat(at.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            return Status::Fail(TextF(S_ISLNK(st.st_mode) ? "protect.zip_link_in_way" : "protect.zip_file_in_way",
                                      at.c_str()));
        }
        if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) return Status::Fail(SystemMessage(at));
    }
    return Status::Ok();
}

// The next piece of the current entry into `buf`: a stored entry straight from the stream (minizip
// would copy it a byte at a time), its CRC summed here; anything else through minizip.
// Returns the bytes read, 0 at the end, -1 on a damaged entry.
int ReadPiece(unzFile zip, SealedStream& stream, const EntryInfo& entry, uint64_t& at, uLong& crc, char* buf,
              unsigned size) {
    if (!entry.stored) return unzReadCurrentFile(zip, buf, size);
    if (at == 0) {
        if (entry.packedSize != entry.size) return -1;
        stream.pos = unzGetCurrentFileZStreamPos64(zip);
    }
    unsigned want = static_cast<unsigned>(std::min<uint64_t>(size, entry.size - at));
    if (want == 0) return crc == entry.crc ? 0 : -1;
    if (StreamRead(nullptr, &stream, buf, want) != want) return -1;
    at += want;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buf), want);
    return static_cast<int>(want);
}

// Streams the current entry into a new file `out` as it is inflated (the file replaces one of
// that name, also a program that is still running; a link of that name is replaced, never
// followed); a failed entry leaves no file behind. Stops at the entry and archive limits.
Status WriteCurrent(unzFile zip, SealedStream& stream, const fs::path& out, const EntryInfo& entry, Budget& budget) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return Status::Fail(Text("protect.zip_entry_damaged"));
    ::unlink(out.c_str());
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, entry.executable ? 0755 : 0644);
    Status status = fd >= 0 ? Status::Ok() : Status::Fail(SystemMessage(out));
    uint64_t written = 0, at = 0;
    uLong crc = crc32(0, nullptr, 0);
    char buf[65536];
    int n = 0;
    while (status && (n = ReadPiece(zip, stream, entry, at, crc, buf, sizeof buf)) > 0) {
        written += static_cast<uint64_t>(n);
        budget.total += static_cast<uint64_t>(n);
        if (Status s = CheckBudget(written, budget); !s) status = s;
        else if (!WriteAll(fd, buf, static_cast<std::size_t>(n))) status = Status::Fail(SystemMessage(out));
    }
    bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;  // closing checks the CRC of what minizip read
    if (status && (n < 0 || !crcOk)) status = Status::Fail(Text("protect.zip_entry_damaged"));
    if (fd >= 0 && ::close(fd) != 0 && status) status = Status::Fail(SystemMessage(out));
    if (!status && fd >= 0) ::unlink(out.c_str());
    return status;
}

Status ExtractCurrent(unzFile zip, SealedStream& stream, const EntryInfo& entry, const fs::path& target,
                      Budget& budget) {
    fs::path rel = entry.name;
    bool folder = entry.name.back() == '/';
    if (Status s = MakeFoldersBelow(target, rel, folder); !s || folder) return s;
    return WriteCurrent(zip, stream, target / rel, entry, budget);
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
            return Status::Fail(TextF("protect.zip_entry_failed", archive.c_str(), rawName.c_str(), s.message().c_str()));
        rc = unzGoToNextFile(zip);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) return Status::Fail(TextF("protect.zip_open", archive.c_str()));
    return Status::Ok();
}

// Opens the stream as a ZIP archive, checks every entry name, then extracts the entries
// the filter takes in index order.
Status ExtractZip(SealedStream& stream, const fs::path& archive, const fs::path& target,
                  const ArchiveLimits& limits, const ArchiveEntryFilter& filter) {
    zlib_filefunc64_def io{StreamOpen, StreamRead, StreamWrite, StreamTell, StreamSeek,
                           StreamClose, StreamError, &stream};
    unzFile zip = unzOpen2_64(archive.c_str(), &io);
    if (!zip) return Status::Fail(TextF("protect.zip_open", archive.c_str()));
    UnzipCloser closer{zip};
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return Status::Fail(TextF("protect.zip_open", archive.c_str()));
    if (global.number_entry == 0) return Status::Ok();
    if (global.number_entry > limits.entries)
        return Status::Fail(TextF("protect.zip_too_many", archive.c_str(), static_cast<unsigned long long>(limits.entries)));
    // The names and the stated sizes are checked before anything is written; the sizes are
    // counted again while inflating, since a crafted archive can state less than it holds.
    Budget stated{limits};
    auto check = [&](const EntryInfo& e) {
        if (!filter.Takes(e.name)) return Status::Ok();
        stated.total += e.size;
        return CheckBudget(e.size, stated);
    };
    if (Status s = ForEachEntry(zip, archive, check); !s) return s;
    Budget budget{limits};
    return ForEachEntry(zip, archive, [&](const EntryInfo& e) {
        return filter.Takes(e.name) ? ExtractCurrent(zip, stream, e, target, budget) : Status::Ok();
    });
}

}  // namespace

bool ArchiveEntryFilter::Takes(std::string_view entryName) const {
    std::string name = NativeSeparators(entryName);
    for (const std::string& prefix : skippedPrefixes) {
        if (prefix.empty() || name.size() < prefix.size()) continue;
        if (EqualsNoCase(std::string_view(name).substr(0, prefix.size()), NativeSeparators(prefix))) return false;
    }
    return true;
}

Status ExtractProtectedArchiveStatus(const fs::path& archive, const fs::path& target, std::string_view key,
                                     const ArchiveLimits& limits, const ArchiveEntryFilter& filter) {
    std::error_code ec;
    if (archive.empty() || !fs::is_regular_file(archive, ec))
        return Status::Fail(TextF("protect.no_archive", archive.c_str()));
    fs::path folder = target.empty() ? DocumentsFolder() : target;
    int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::Fail(SystemMessage(archive));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Status::Fail(SystemMessage(archive));
    SealedStream stream{fd, static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)), 0, 0};
    char tail[kArchiveSealSize] = {};
    std::size_t tailSize = 0;
    if (stream.size >= kArchiveSealSize) {
        ssize_t n = ::pread(fd, tail, sizeof tail, static_cast<off_t>(stream.size - kArchiveSealSize));
        tailSize = n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    auto mask = SealedZipMask(std::string_view(tail, tailSize), stream.size, key);
    if (!mask) return mask.status();
    stream.mask = *mask;
    stream.size -= kArchiveSealSize;
    fs::create_directories(folder, ec);
    return ExtractZip(stream, archive, folder, limits, filter);
}

bool ExtractProtectedArchive(const fs::path& archive, const fs::path& target) {
    return ExtractProtectedArchiveStatus(archive, target).ok();
}

}  // namespace qx
