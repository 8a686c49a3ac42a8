// The chip catalogue: the device description files found in the Device folder.
//  - IDE flavour: "*.dev" files in file-system order whose [General] Flag is exactly "IDE";
//    the catalogue name is the file name without ".dev", case kept.
//  - Translator flavour: every file (not folder) named "?*.dev" (any case), upper-cased,
//    "NODEV" skipped, each read into a TranslatorDevice and held in a map by name.
// Unreadable files are simply left out; a missing Device folder gives an empty catalogue.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/translator_device.h"
#include "common/platform/files.h"

namespace qx {

// <install>/Device, resolved without regard to case.
fs::path DeviceFolder(const fs::path& install);
// <install>/Pats, likewise.
fs::path PatternFolder(const fs::path& install);

// IDE: whether one description file belongs to the catalogue (readable, Flag "IDE").
bool IsIdeDeviceFile(const fs::path& file, std::string_view key = {});
// IDE: ordered catalogue names (catalogue_cache.h remembers them between starts).
std::vector<std::string> ScanCatalogue(const fs::path& deviceDir, std::string_view key = {});

// Translator: the records by catalogue name (sorted). `chipSys` may be null.
using TranslatorCatalogue = std::map<std::string, TranslatorDevice>;
TranslatorCatalogue ScanTranslatorCatalogue(const fs::path& deviceDir, bool chinese,
                                            const IniDocument* chipSys = nullptr,
                                            std::string_view key = {});

// The chip to select at start: the first line of LastSelChip.TXT (InstallFileToRead) when it names a
// catalogue entry, otherwise the first name in sorted order; empty for an empty catalogue.
std::string SelectLastChip(const fs::path& install, const TranslatorCatalogue& catalogue);

}  // namespace qx
