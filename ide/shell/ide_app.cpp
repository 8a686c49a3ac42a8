/*
 * Sets up the start-up language and settings, runs the catalogue scan once in the background, and
 * records a language switch that asks for a restart.
 */
#include "ide/shell/ide_app.h"

#include "common/catalogue/catalogue.h"
#include "common/catalogue/catalogue_cache.h"

namespace qx {

CIDEApp::CIDEApp(fs::path installFolder) : install_(std::move(installFolder)) {}

// A missing SystemLangID reads as -1, which falls outside both stored values.
Language CIDEApp::StartLanguage(const UserProfile& profile, std::string_view localeName) {
    return ChooseLanguage(profile.GetInt("VersionChecking", "SystemLangID", -1), localeName);
}

// The language is set before the settings are read so the failure message comes out in that
// language.
bool CIDEApp::InitInstance(Host& host) {
    SetLanguage(StartLanguage(profile()));
    auto settings = ReadSettings(install_);
    if (!settings) {
        host.MessageBox({Text("settings.chip_sys_missing"), "Error", MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    settings_ = std::move(*settings);
    return true;
}

void CIDEApp::StartCatalogueScan() const {
    if (scanned_ || scan_.valid()) return;
    // The lambda captures only the folder path, so the worker reads no member of the object.
    scan_ = std::async(std::launch::async, [folder = DeviceFolder(install_)] {
        return ScanCatalogueCached(folder, CatalogueCacheFile(folder));
    });
}

const std::vector<std::string>& CIDEApp::catalogue() const {
    StartCatalogueScan();
    if (scan_.valid()) {
        // get waits for the worker and leaves the future invalid; scanned_ then stops
        // StartCatalogueScan from starting again.
        catalogue_ = scan_.get();
        scanned_ = true;
    }
    return catalogue_;
}

void CIDEApp::SwitchLanguage(const std::string& reopen) {
    reopen_ = reopen;
    UserProfile p = profile();
    // Writes 1 while Chinese is current and 0 otherwise, which by StartLanguage's rule is the
    // other language.
    p.SetInt("VersionChecking", "SystemLangID", CurrentLanguage() == Language::Chinese ? 1 : 0);
    (void)p.Save();
    restart_ = true;
}

}  // namespace qx
