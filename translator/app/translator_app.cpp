/*
 * Application object and single-instance lock for the burn-file manager. InitInstance runs first:
 * it sets the language, opens the burn session, selects the remembered chip and reads optional
 * window texts. SelectChip replaces the job only when selection succeeds. SaveLastChip and
 * SwitchLanguage store state for the next start.
 */
#include "translator/app/translator_app.h"

#include <QDir>
#include <QStandardPaths>

#include "common/catalogue/catalogue.h"
#include "common/ini/ini.h"
#include "common/platform/files.h"
#include "common/platform/install_folder.h"
#include "common/text/text.h"

namespace qx {

std::unique_ptr<QLockFile> AcquireInstanceLock() {
    // Per user: in a shared temporary folder one user's lock would keep every other user out.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("QXPM.lock")));
    lock->setStaleLockTime(0);  // a lock is stale only when its process is gone
    // A zero timeout makes a held lock fail at once instead of waiting.
    if (!lock->tryLock(0)) return nullptr;
    return lock;
}

bool TranslatorApp::InitInstance(Host& host) {
    // A missing profile value gives -1, leaving the choice to ChooseLanguage.
    SetLanguage(ChooseLanguage(profile().GetInt("VersionChecking", "SystemLangID", -1)));
    auto session = burn::OpenBurnSession(install_, CurrentLanguage() == Language::Chinese);
    if (!session) {
        host.MessageBox({session.message(), "Error", MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    session_ = std::move(*session);
    std::string last = SelectLastChip(install_, session_.catalogue);
    // A failed selection of the remembered chip is ignored, and start-up goes on.
    if (!last.empty()) (void)SelectChip(last);
    auto versionFile = FindCaseInsensitive(install_, "Version.TXT");
    // If Version.TXT is missing or fails to load, this block is skipped and the default texts
    // stay.
    if (auto version = versionFile ? IniDocument::Load(versionFile->string()) : Result<IniDocument>::Fail("")) {
        auto take = [&](const char* key, std::string& into) {
            std::string v = version->GetString("Info", key, "");
            if (!v.empty()) into = v;
        };
        take("Title", title_);
        take("PM", pm_);
        take("IDE", ide_);
    }
    return true;
}

Status TranslatorApp::SelectChip(const std::string& name) {
    burn::BurnJob fresh;
    // The chip is selected into a fresh job, so a failure leaves the current job and its data
    // untouched.
    if (Status s = burn::SelectChip(fresh, session_.catalogue, name, session_.env); !s) return s;
    burn::ReadPatternData(fresh, session_.env);
    job_ = std::move(fresh);
    return {};
}

Status TranslatorApp::SaveLastChip() const {
    return WriteFileAtomic(InstallFileToWrite(install_, "LastSelChip.TXT", UserFolderKind::State), job_.chipName + "\n");
}

void TranslatorApp::SwitchLanguage() {
    UserProfile p = profile();
    // Writes 1 when the current language is Chinese and 0 otherwise; once restart_ is set, main
    // starts a new process after the event loop ends.
    p.SetInt("VersionChecking", "SystemLangID", CurrentLanguage() == Language::Chinese ? 1 : 0);
    (void)p.Save();
    restart_ = true;
}

}  // namespace qx
