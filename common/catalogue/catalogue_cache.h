// The IDE catalogue with a cache: deciding whether a device file belongs to the catalogue means
// deciphering it, which for a thousand chips is most of the IDE's start-up. The answer for each
// file is remembered with the file's name, size and modification time in a small text file in
// the user's configuration folder (one per Device folder and key); on the next start only files
// whose name, size or time changed are deciphered again. The result is always what
// ScanCatalogue gives: same names, same order. A missing, unreadable or foreign cache file is
// simply rebuilt; failing to write it costs only speed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/files.h"

namespace qx {

// <config>/qxtools/catalogue-<hash of the folder and the key>.cache
fs::path CatalogueCacheFile(const fs::path& deviceDir, std::string_view key = {});

std::vector<std::string> ScanCatalogueCached(const fs::path& deviceDir, const fs::path& cacheFile,
                                             std::string_view key = {});

}  // namespace qx
