// What a burn-file manager (the Translator program or qxcli burn) opens at start: CHIP.SYS
// (suffix, QXW loading), the Translator catalogue of the Device folder, and the burn
// environment (fixed key setting, pattern folder, system clock and random keys).
// OpenBurnSession fails with "CHIP.SYS file is not found !" when the settings file cannot be read.
#pragma once

#include "common/catalogue/catalogue.h"
#include "common/settings/settings.h"
#include "translator/burnfile/burn_environment.h"

namespace qx::burn {

struct BurnSession {
    fs::path install;
    ChipSettings settings;
    TranslatorCatalogue catalogue;
    BurnEnvironment env;
};

Result<BurnSession> OpenBurnSession(const fs::path& install, bool chinese);

}  // namespace qx::burn
