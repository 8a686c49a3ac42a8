/*
 * Opens a burn session from an install folder. It reads the protected CHIP.SYS settings file
 * first, and a missing or unreadable file fails the whole open. The parsed settings then feed the
 * Device catalogue scan and the burn environment.
 */
#include "translator/job/burn_session.h"

#include "common/protect/protect.h"
#include "common/text/text.h"
#include "translator/burnfile/burn_settings.h"

namespace qx::burn {

Result<BurnSession> OpenBurnSession(const fs::path& install, bool chinese) {
    auto chipSys = OpenProtectedIni(ChipSysPath(install), ProtectedKind::SettingsFile);
    if (!chipSys) return Result<BurnSession>::Fail(Text("settings.chip_sys_missing"));
    BurnSession s;
    s.install = install;
    s.settings = ReadSettingsFrom(chipSys->ini);
    // The catalogue scan also gets the raw CHIP.SYS ini, which is still open here.
    s.catalogue = ScanTranslatorCatalogue(DeviceFolder(install), chinese, &chipSys->ini);
    // This must follow ReadSettingsFrom, because the environment is built from the settings' cfg
    // part.
    s.env = MakeBurnEnvironment(install, s.settings.cfg);
    return s;
}

}  // namespace qx::burn
