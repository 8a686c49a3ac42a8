/*
 * Finds the chip catalogue's description files in the Device folder, in two flavours. The IDE list
 * keeps file-system order and needs each file's [General] Flag to be exactly "IDE". The Translator
 * map keys files by their upper-cased names and reads each file in full into a record.
 * SelectLastChip then picks an entry of that map from the remembered chip name.
 */
#include "common/catalogue/catalogue.h"

#include "common/platform/install_folder.h"
#include "common/protect/protect.h"

namespace qx {
namespace {

bool EndsWithDev(const std::string& name) {
    // Only the last four characters are compared, without regard to case, so "x.DEV" passes; a
    // bare ".dev" passes too.
    return name.size() >= 4 && EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".dev");
}

}  // namespace

fs::path DeviceFolder(const fs::path& install) { return ResolveCaseInsensitive(install / "Device"); }
fs::path PatternFolder(const fs::path& install) { return ResolveCaseInsensitive(install / "Pats"); }

bool IsIdeDeviceFile(const fs::path& file, std::string_view key) {
    auto ini = OpenProtectedIni(file, ProtectedKind::DeviceFile, key);
    return ini && ini->ini.GetString("General", "Flag") == "IDE";  // exactly, case included
}

std::vector<std::string> ScanCatalogue(const fs::path& deviceDir, std::string_view key) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error-code overload, a missing or unreadable folder ends the loop at once and gives
    // an empty result instead of throwing.
    for (const auto& entry : fs::directory_iterator(deviceDir, ec)) {
        std::string file = entry.path().filename().string();
        if (!EndsWithDev(file)) continue;
        if (IsIdeDeviceFile(entry.path(), key)) names.push_back(file.substr(0, file.size() - 4));
    }
    return names;
}

TranslatorCatalogue ScanTranslatorCatalogue(const fs::path& deviceDir, bool chinese, const IniDocument* chipSys,
                                            std::string_view key) {
    TranslatorCatalogue catalogue;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(deviceDir, ec)) {
        std::string file = entry.path().filename().string();
        if (file.size() < 5 || !EndsWithDev(file) || entry.is_directory(ec)) continue;
        std::string name = ToUpperAscii(file.substr(0, file.size() - 4));
        // The duplicate check runs after upper-casing, so "ab.dev" and "AB.DEV" give a single
        // entry: whichever the iterator reaches first.
        if (name == "NODEV" || catalogue.count(name)) continue;
        auto ini = OpenProtectedIni(entry.path(), ProtectedKind::DeviceFile, key);
        if (!ini) continue;  // unreadable: not in the catalogue
        catalogue.emplace(name, ReadTranslatorDevice(ini->ini, name, chinese, chipSys));
    }
    return catalogue;
}

std::string SelectLastChip(const fs::path& install, const TranslatorCatalogue& catalogue) {
    if (catalogue.empty()) return {};
    if (auto text = ReadFileBytes(InstallFileToRead(install, "LastSelChip.TXT", UserFolderKind::State))) {
        std::string_view first(*text);
        first = first.substr(0, first.find('\n'));
        // Trailing carriage returns, spaces and tabs are dropped, so a first line "ab12 \r"
        // matches the entry AB12.
        while (!first.empty() && (first.back() == '\r' || first.back() == ' ' || first.back() == '\t'))
            first.remove_suffix(1);
        auto it = catalogue.find(ToUpperAscii(first));
        if (it != catalogue.end()) return it->first;
    }
    return catalogue.begin()->first;
}

}  // namespace qx
