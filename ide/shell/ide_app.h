// CIDEApp: IDE's application object. It chooses the interface language, reads the system
// settings file CHIP.SYS, scans the chip catalogue, and owns the global settings the other
// parts consult. InitInstance returns false (after telling the user through the host) when the
// program cannot start.
#pragma once

#include <future>
#include <string>
#include <vector>

#include "common/host/host.h"
#include "common/platform/files.h"
#include "common/platform/profile.h"
#include "common/settings/settings.h"
#include "common/text/text.h"

namespace qx {

class CIDEApp {
public:
    explicit CIDEApp(fs::path installFolder);

    // The language rule of the per-user profile: VersionChecking/SystemLangID 0 Chinese,
    // 1 English, otherwise the locale.
    static Language StartLanguage(const UserProfile& profile, std::string_view localeName = "");

    bool InitInstance(Host& host);

    // The language item: stores the other language and marks the program for restart; the
    // restarted program opens `reopen` (the project that was open; empty: none).
    void SwitchLanguage(const std::string& reopen = {});

    const fs::path& install() const { return install_; }
    ChipSettings& settings() { return settings_; }
    // Starts scanning the catalogue on a worker thread (once; the window does so shortly after
    // it is up, so that start-up does no work for the device files).
    void StartCatalogueScan() const;
    // The catalogue; the first call waits for the scan to end (and starts it if nothing has).
    const std::vector<std::string>& catalogue() const;
    // The per-user profile as it is on disk now (other parts, the recent-project list among
    // them, write the same file; read it afresh, change it, save it at once).
    static UserProfile profile() { return UserProfile(kIdeProfileKey); }
    bool restartRequested() const { return restart_; }
    // What the restarted program opens: the project given to SwitchLanguage, or nothing.
    const std::string& reopenAfterRestart() const { return reopen_; }

private:
    fs::path install_;
    ChipSettings settings_;
    mutable std::future<std::vector<std::string>> scan_;
    mutable std::vector<std::string> catalogue_;
    mutable bool scanned_ = false;
    bool restart_ = false;
    std::string reopen_;
};

}  // namespace qx
