// TranslatorApp: the burn-file manager's application object. Start-up chooses the language from
// the per-user profile, reads CHIP.SYS and the Translator catalogue, selects the chip used last
// (LastSelChip.TXT) and reads the window texts of Version.TXT; it owns the one burn job.
// Shut-down writes LastSelChip.TXT. One instance at a time: AcquireInstanceLock.
#pragma once

#include <QLockFile>
#include <memory>
#include <string>

#include "common/host/host.h"
#include "common/platform/profile.h"
#include "translator/job/burn_job.h"
#include "translator/job/burn_session.h"

namespace qx {

// The lock of the running instance (a lock file "QXPM.lock" in the user's runtime folder); nullptr
// when another living process holds it.
std::unique_ptr<QLockFile> AcquireInstanceLock();

class TranslatorApp {
public:
    explicit TranslatorApp(fs::path install) : install_(std::move(install)) {}

    static UserProfile profile() { return UserProfile(kTranslatorProfileKey); }
    // Sets the interface language; false after telling the user when CHIP.SYS is missing.
    bool InitInstance(Host& host);

    const fs::path& install() const { return install_; }
    burn::BurnSession& session() { return session_; }
    burn::BurnJob& job() { return job_; }
    // The selected chip's record (never null after a successful InitInstance with a catalogue).
    const TranslatorDevice* device() const { return burn::FindChip(session_.catalogue, job_.chipName); }
    Status SelectChip(const std::string& name);

    // Version.TXT [Info]: Title, PM, IDE (defaults "Translator", "PM", "IDE").
    const std::string& title() const { return title_; }
    const std::string& pmText() const { return pm_; }
    const std::string& ideText() const { return ide_; }

    // LastSelChip.TXT in the program folder (a shared installation: the user's state folder),
    // replaced atomically.
    Status SaveLastChip() const;
    // Stores the other language for the next start and marks the program for restart.
    void SwitchLanguage();
    bool restartRequested() const { return restart_; }

private:
    fs::path install_;
    burn::BurnSession session_;
    burn::BurnJob job_;
    std::string title_ = "Translator", pm_ = "PM", ide_ = "IDE";
    bool restart_ = false;
};

}  // namespace qx
