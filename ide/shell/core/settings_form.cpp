/*
 * Maps the chip configuration and the device's password fields to the settings dialog's values and
 * back. LoadSettingsForm copies the values and turns the numeric flags into booleans.
 * ApplySettingsForm validates the form and writes the enciphered CHIP.SYS; only after that write
 * succeeds does it update `cfg` and the device.
 */
#include "ide/shell/core/settings_form.h"

#include "common/platform/install_folder.h"
#include "common/protect/protect.h"
#include "common/text/text.h"

namespace qx {

SettingsForm LoadSettingsForm(const ChipCfg& cfg, const CDevice& device) {
    SettingsForm f;
    f.authorityPassword = cfg.passCFGFile;
    f.writerExtension = cfg.writerFileSuffix;
    f.createQxw = cfg.createQXW != 0;
    f.loadQxw = cfg.loadQXW != 0;
    f.modifiable = cfg.readOnly == 0;
    f.fwNotice = cfg.fwUpdateNotice != 0;
    f.chipHasPassword = device.password.passWDEn != 0;
    // Inverted: the box is ticked when PassHidden is 0, and ApplySettingsForm stores 0 for a
    // ticked box.
    f.hidePasswordArea = device.password.passHidden == 0;
    f.oldPassword = device.password.passOld;
    f.newPassword = device.password.passNew;
    return f;
}

Status ApplySettingsForm(const SettingsForm& f, const fs::path& install, ChipCfg& cfg, CDevice& device) {
    fs::path path = ChipSysPath(install);
    auto file = OpenProtectedIni(path, ProtectedKind::SettingsFile);
    if (!file) return Status::Fail(Text("settings.chip_sys_missing"));
    std::size_t size = device.password.passWDSize;
    // Each chip password must be empty or exactly passWDSize bytes long; with a size of 8, "" and
    // "12345678" pass but "1234" fails. The check runs only when the chip has a password.
    auto lengthOk = [size](const std::string& p) { return p.empty() || p.size() == size; };
    if (f.chipHasPassword && (!lengthOk(f.oldPassword) || !lengthOk(f.newPassword)))
        return Status::Fail(TextF("ide.10031", static_cast<int>(size)));
    // Changes go into a copy, so `cfg` stays as it was if validation or the write fails.
    ChipCfg next = cfg;
    next.passCFGFile = f.authorityPassword;
    // An empty writer extension is stored as "QXP".
    next.writerFileSuffix = f.writerExtension.empty() ? "QXP" : f.writerExtension;
    next.createQXW = f.createQxw ? 1 : 0;
    next.loadQXW = f.loadQxw ? 1 : 0;
    next.readOnly = f.modifiable ? 0 : 1;
    next.fwUpdateNotice = f.fwNotice ? 1 : 0;
    IniDocument& ini = file->ini;
    StoreChipCfg(ini, next);
    ChipPasswordSettings pw{f.hidePasswordArea ? 0 : 1, f.oldPassword, f.newPassword};
    if (f.chipHasPassword) StoreChipPasswords(ini, device.catalogueName, pw);
    if (Status st = WriteFileAtomic(InstallFileToWrite(install, "Bin/CHIP.SYS", UserFolderKind::Config), EncodeProtectedText(ini.ToText())); !st) return st;
    // The caller's config and device fields are changed only after the write has succeeded.
    cfg = next;
    if (f.chipHasPassword) {
        device.password.passOld = pw.passOld;
        device.password.passNew = pw.passNew;
        device.password.passHidden = static_cast<uint8_t>(pw.passHidden);
    }
    return Status::Ok();
}

}  // namespace qx
