// Arbitrary bytes as the ZIP archive inside a sealed mcu.packet: extraction must never crash,
// never leave a link or anything beyond its limits, and write only below its target.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/protect/protect.h"

namespace {

// A private folder for the run, removed at exit.
struct Root {
    Root() {
        std::string tmpl = (qx::TempFolder() / "qxfuzz.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) __builtin_trap();
        path = tmpl;
    }
    ~Root() {
        std::error_code ec;
        qx::fs::remove_all(path, ec);
    }
    qx::fs::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Root folder;
    const qx::fs::path& root = folder.path;
    const qx::fs::path archive = root / "mcu.packet", target = root / "out";
    std::string_view zip(reinterpret_cast<const char*>(data), size);
    if (!qx::WriteFileAtomic(archive, qx::SealBytes(zip), qx::Durability::NoSync)) return 0;
    qx::ArchiveLimits limits;
    limits.entryBytes = 1u << 20;
    limits.totalBytes = 4u << 20;
    limits.entries = 64;
    (void)qx::ExtractProtectedArchiveStatus(archive, target, {}, limits);
    std::error_code ec;
    uint64_t total = 0;
    for (auto it = qx::fs::recursive_directory_iterator(target, ec); !ec && it != qx::fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_symlink()) __builtin_trap();
        if (it->is_regular_file()) total += it->file_size();
    }
    for (const auto& entry : qx::fs::directory_iterator(root))
        if (entry.path() != archive && entry.path() != target) __builtin_trap();  // nothing beside the target
    if (total > limits.totalBytes) __builtin_trap();
    qx::fs::remove_all(target, ec);
    return 0;
}
