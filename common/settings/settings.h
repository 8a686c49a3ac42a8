// The system settings file Bin/CHIP.SYS (always enciphered): the global switches of section
// CHIPCFG, the USB device tables (IDEDevice_Item%d: emulators, PMDevice_Item%d: writers) and
// the per-chip password sections (named after the catalogue name in upper case).
// ReadSettings fails with the text "CHIP.SYS file is not found !" when the file cannot be
// opened; the chip-password readers fall back to their defaults (PassHidden 1, no passwords).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/ini/ini.h"
#include "common/platform/files.h"
#include "common/platform/result.h"

namespace qx {

// Section CHIPCFG.
struct ChipCfg {
    int createQXW = 1;
    int loadQXW = 1;
    std::string passCFGFile;              // password of the settings dialog; empty: none
    std::string writerFileSuffix = "QXP";  // as stored: names files in its own case, compared without case
    int readOnly = 0;
    int fwUpdateNotice = 1;  // FWUPDATANOTICE
};

// One entry of a USB device table (IDEDevice_Item%d / PMDevice_Item%d).
struct UsbDeviceEntry {
    int vid = 0;
    int pid = 0;
    std::string name;  // fragment of the USB product string
    std::string notice;
};

struct ChipSettings {
    ChipCfg cfg;
    std::vector<UsbDeviceEntry> ideDevices;  // IDEDeviceCount entries, in order
    std::vector<UsbDeviceEntry> pmDevices;   // PMDeviceCount entries, in order
};

// A chip's section of CHIP.SYS.
struct ChipPasswordSettings {
    int passHidden = 1;  // 1: the chip-password area is shown
    std::string passOld;
    std::string passNew;
};

// <install>/Bin/CHIP.SYS, resolved without regard to case; in a shared installation the
// user's copy the settings dialog wrote, when there is one (common/platform/install_folder.h).
fs::path ChipSysPath(const fs::path& install);

// Decodes CHIP.SYS and reads CHIPCFG and both device tables. `key` overrides the configured
// protection key.
Result<ChipSettings> ReadSettings(const fs::path& install, std::string_view key = {});
// The same from an already decoded document.
ChipSettings ReadSettingsFrom(const IniDocument& chipSys);

// The chip's section (catalogue name, any case).
ChipPasswordSettings ReadChipPasswords(const IniDocument& chipSys, std::string_view catalogueName);
// Opens CHIP.SYS for it; defaults when the file cannot be opened.
ChipPasswordSettings ReadChipPasswords(const fs::path& install, std::string_view catalogueName,
                                       std::string_view key = {});

// Writes CHIPCFG back into a document (used by the settings dialog before re-enciphering).
void StoreChipCfg(IniDocument& chipSys, const ChipCfg& cfg);
void StoreChipPasswords(IniDocument& chipSys, std::string_view catalogueName,
                        const ChipPasswordSettings& pw);

}  // namespace qx
