/*
 * Reads and writes the CHIP.SYS settings document. ReadSettings opens the enciphered file through
 * OpenProtectedIni and passes the decoded document to ReadSettingsFrom. ReadSettingsFrom fills
 * ChipCfg from section CHIPCFG and reads two device tables, whose entry counts also come from
 * CHIPCFG. Chip passwords live in a section named after the upper-cased catalogue name, and both
 * the reader and the writer upper-case it, so any spelling of the name reaches the same section.
 * The Store functions only change the in-memory document, and enciphering and saving it is left to
 * the caller.
 */
#include "common/settings/settings.h"

#include <algorithm>

#include "common/platform/install_folder.h"
#include "common/protect/protect.h"
#include "common/text/text.h"

namespace qx {
namespace {

// Device tables larger than this are cut (a damaged count must not exhaust memory).
constexpr int kMaxDeviceEntries = 256;

std::vector<UsbDeviceEntry> ReadDeviceTable(const IniDocument& ini, const char* countKey, const char* sectionFmt) {
    std::vector<UsbDeviceEntry> table;
    // A missing count gives 0, and so does a negative one. A count of 1000 reads only items 0 to
    // 255.
    int count = std::clamp(ini.GetInt("CHIPCFG", countKey, 0), 0, kMaxDeviceEntries);
    for (int i = 0; i < count; ++i) {
        // Sections are numbered from 0, so a count of 2 with "IDEDevice_Item%d" reads
        // IDEDevice_Item0 and IDEDevice_Item1. A missing section still yields an entry, with VID
        // and PID 0.
        std::string section = Format(sectionFmt, i);
        UsbDeviceEntry e;
        e.vid = ini.GetInt(section, "VID", 0);
        e.pid = ini.GetInt(section, "PID", 0);
        e.name = ini.GetString(section, "Name");
        e.notice = ini.GetString(section, "Notice");
        table.push_back(std::move(e));
    }
    return table;
}

}  // namespace

fs::path ChipSysPath(const fs::path& install) { return InstallFileToRead(install, "Bin/CHIP.SYS", UserFolderKind::Config); }

ChipSettings ReadSettingsFrom(const IniDocument& ini) {
    ChipSettings s;
    ChipCfg& c = s.cfg;
    c.createQXW = ini.GetInt("CHIPCFG", "CreateQXW", 1);
    c.loadQXW = ini.GetInt("CHIPCFG", "LoadQXW", 1);
    c.passCFGFile = ini.GetString("CHIPCFG", "PassCFGFile");
    c.writerFileSuffix = ini.GetString("CHIPCFG", "WriterFileSuffix", "QXP");  // as stored; compared without case
    c.readOnly = ini.GetInt("CHIPCFG", "ReadOnly", 0);
    c.fwUpdateNotice = ini.GetInt("CHIPCFG", "FWUPDATANOTICE", 1);
    s.ideDevices = ReadDeviceTable(ini, "IDEDeviceCount", "IDEDevice_Item%d");
    s.pmDevices = ReadDeviceTable(ini, "PMDeviceCount", "PMDevice_Item%d");
    return s;
}

Result<ChipSettings> ReadSettings(const fs::path& install, std::string_view key) {
    auto file = OpenProtectedIni(ChipSysPath(install), ProtectedKind::SettingsFile, key);
    // Every open failure, whatever its cause, becomes this one missing-file text, and the
    // underlying status is dropped.
    if (!file) return Result<ChipSettings>::Fail(Text("settings.chip_sys_missing"));
    return ReadSettingsFrom(file->ini);
}

ChipPasswordSettings ReadChipPasswords(const IniDocument& ini, std::string_view catalogueName) {
    const std::string section = ToUpperAscii(catalogueName);
    ChipPasswordSettings pw;
    pw.passHidden = ini.GetInt(section, "PassHidden", 1);
    pw.passOld = ini.GetString(section, "Pass_OLD");
    pw.passNew = ini.GetString(section, "Pass_NEW");
    return pw;
}

ChipPasswordSettings ReadChipPasswords(const fs::path& install, std::string_view catalogueName, std::string_view key) {
    auto file = OpenProtectedIni(ChipSysPath(install), ProtectedKind::SettingsFile, key);
    // An unreadable file yields the struct defaults: PassHidden 1 and empty passwords.
    if (!file) return {};
    return ReadChipPasswords(file->ini, catalogueName);
}

void StoreChipCfg(IniDocument& ini, const ChipCfg& c) {
    ini.SetInt("CHIPCFG", "CreateQXW", c.createQXW);
    ini.SetInt("CHIPCFG", "LoadQXW", c.loadQXW);
    ini.SetString("CHIPCFG", "PassCFGFile", c.passCFGFile);
    ini.SetString("CHIPCFG", "WriterFileSuffix", c.writerFileSuffix);
    ini.SetInt("CHIPCFG", "ReadOnly", c.readOnly);
    ini.SetInt("CHIPCFG", "FWUPDATANOTICE", c.fwUpdateNotice);
}

void StoreChipPasswords(IniDocument& ini, std::string_view catalogueName, const ChipPasswordSettings& pw) {
    const std::string section = ToUpperAscii(catalogueName);
    ini.SetInt(section, "PassHidden", pw.passHidden);
    ini.SetString(section, "Pass_OLD", pw.passOld);
    ini.SetString(section, "Pass_NEW", pw.passNew);
}

}  // namespace qx
