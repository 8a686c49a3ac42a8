// The settings dialog's data rules ("Chip Password Setting"): the values the dialog shows,
// the password prompt's comparison, and the confirmation that checks the chip passwords and
// writes CHIP.SYS back enciphered. ApplySettingsForm fails, writing and changing nothing, when
// CHIP.SYS cannot be opened ("CHIP.SYS file is not found !"), when a chip password has the
// wrong length (string 10031), or when the file cannot be written.
#pragma once

#include <string>

#include "common/device/cdevice.h"
#include "common/platform/files.h"
#include "common/platform/result.h"
#include "common/settings/settings.h"

namespace qx {

struct SettingsForm {
    std::string authorityPassword;  // PassCFGFile
    std::string writerExtension;    // WriterFileSuffix
    bool createQxw = true;
    bool loadQxw = true;
    bool modifiable = true;         // ReadOnly == 0
    bool fwNotice = true;
    // Group "Select Chip" (enabled only when the chip has a password).
    bool chipHasPassword = false;
    bool hidePasswordArea = false;  // ticked when PassHidden is 0
    std::string oldPassword;
    std::string newPassword;
};

SettingsForm LoadSettingsForm(const ChipCfg& cfg, const CDevice& device);
// The prompt accepts only the exact settings password (case counts).
inline bool PasswordAccepted(const std::string& settingsPassword, const std::string& typed) {
    return typed == settingsPassword;
}
// On success `cfg` and the device's password fields hold the new values and CHIP.SYS is written.
Status ApplySettingsForm(const SettingsForm& form, const fs::path& install, ChipCfg& cfg, CDevice& device);

}  // namespace qx
