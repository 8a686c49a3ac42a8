/*
 * Ties the firmware update reminder to the life of one command. The constructor builds it from the
 * installation's settings, where unreadable settings leave the notice on, and from the stored
 * reminder dates. Check marks that a download reached it, and only then does the destructor wait
 * for the task, print the notice and write the settings back.
 */
#include "cli/update_notice.h"

#include <ctime>
#include <iostream>

#include "common/net/http_fetch.h"
#include "common/platform/profile.h"
#include "common/settings/settings.h"
#include "common/text/text.h"

namespace qx::cli {

UpdateNotice::UpdateNotice(const Context& ctx) {
    auto settings = ReadSettings(ctx.install);
    bool noticeOn = settings ? settings->cfg.fwUpdateNotice != 0 : true;
    ReminderSettings stored = LoadReminderSettings(UserProfile(kIdeProfileKey), std::time(nullptr));
    // The callback holds its own copy of the shared pointer, so the flag stays alive even if the
    // task outlives this object.
    reminder_ = std::make_unique<FirmwareUpdateReminder>(LoadWebServerSetting(ctx.install.string()), noticeOn, stored,
                                                         [flag = newer_] { *flag = true; });
}

UpdateNotice::~UpdateNotice() {
    if (!checked_) return;
    reminder_->WaitForTask(kReminderShutdownWait);
    if (*newer_) std::cout << Text("firmware.balloon_title") << ": " << Text("firmware.balloon_text") << '\n';
    UserProfile profile(kIdeProfileKey);  // read afresh so other settings survive
    StoreReminderSettings(profile, reminder_->Settings());
    (void)profile.Save();  // the reminder's next date is not worth failing the command
}

void UpdateNotice::Check(CEmulator& emulator) {
    checked_ = true;
    reminder_->Check(emulator);
}

}  // namespace qx::cli
