// File and folder helpers shared by every subsystem.
//  - ReadFileBytes / WriteFileAtomic: every file the user cares about (projects, sources,
//    burn files, settings) is written through a temporary file in the same folder and a rename,
//    so a failed write never leaves a damaged file behind.
//  - Case-insensitive resolution for installed data and projects written on Windows.
//  - The user's Documents, configuration and temporary folders.
// Failures come back as a failed Result/Status whose message names the path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform/result.h"

namespace qx {

namespace fs = std::filesystem;

Result<std::string> ReadFileBytes(const fs::path& path);
// Sync: the data reaches the disk before the rename (files the user cares about).
// NoSync: skips fsync, for scratch copies that are deleted again (the unpacked tool chain)
// and for build products that every build writes again.
enum class Durability { Sync, NoSync };
Status WriteFileAtomic(const fs::path& path, std::string_view bytes, Durability durability = Durability::Sync);

// Finds `name` inside `dir`: the exact name first, then the first entry that equals it
// without regard to ASCII case. nullopt when there is none.
std::optional<fs::path> FindCaseInsensitive(const fs::path& dir, std::string_view name);
// Resolves every component of `path` below `base` that does not exist as written.
// Returns the path as written when some component cannot be found.
fs::path ResolveCaseInsensitive(const fs::path& path);

// Converts a path written with backslashes (the installed data's and Windows projects' form)
// into this platform's form.
std::string NativeSeparators(std::string_view path);

// The XDG documents folder ($QX_DOCUMENTS_DIR overrides it, for tests and sandboxes).
fs::path DocumentsFolder();
// The per-user configuration folder ($XDG_CONFIG_HOME or ~/.config).
fs::path ConfigFolder();
// The temporary folder ($TMPDIR or /tmp).
fs::path TempFolder();
// Creates a new, empty, uniquely named file in the temporary folder whose name starts with
// `prefix`; the caller deletes it.
Result<fs::path> CreateUniqueTempFile(std::string_view prefix);

// Equal without regard to ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToUpperAscii(std::string_view s);
std::string ToLowerAscii(std::string_view s);

}  // namespace qx
