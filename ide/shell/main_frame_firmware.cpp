// The Help menu's firmware commands and the update reminder's notification-area icon.
#include "ide/shell/main_frame_firmware.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include "common/ui/qt_text.h"
#include "ide/emulator/cemulator.h"
#include "ide/shell/main_frame.h"

namespace qx {

CFirmwareNotice::CFirmwareNotice(CIDEApp& app, QMainWindow* frame) : QObject(frame), frame_(frame) {
    setObjectName(QStringLiteral("firmwareNotice"));
    ReminderSettings settings = LoadReminderSettings(CIDEApp::profile(), std::time(nullptr));
    // Runs on the task's thread, only while this object lives (the destructor waits for the task
    // or makes it give up); the posted call is dropped should the object go first.
    auto notify = [this] { QMetaObject::invokeMethod(this, [this] { ShowBalloon(); }, Qt::QueuedConnection); };
    reminder_ = std::make_unique<FirmwareUpdateReminder>(LoadWebServerSetting(app.install().string()),
                                                         app.settings().cfg.fwUpdateNotice != 0, settings, notify);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
        tray_->setToolTip(T("firmware.tray_tip"));
        tray_->show();
    }
}

CFirmwareNotice::~CFirmwareNotice() {
    delete tray_;  // removes the icon
    tray_ = nullptr;
    reminder_->WaitForTask(kReminderShutdownWait);
    UserProfile profile = CIDEApp::profile();
    StoreReminderSettings(profile, reminder_->Settings());
    (void)profile.Save();  // nothing to tell the user while the window goes away
}

void CFirmwareNotice::ShowBalloon() {
    ++balloons_;
    if (tray_) {
        tray_->showMessage(T("firmware.balloon_title"), T("firmware.balloon_text"), QSystemTrayIcon::Information, 1000);
    } else if (frame_) {
        frame_->statusBar()->showMessage(T("firmware.balloon_text"), 10000);
    }
}

void CMainFrame::CreateFirmwareCommands() {
    new CFirmwareNotice(app_, this);
    actions_[ID_FIRMWARE_VERSION]->setEnabled(true);
    actions_[ID_FIRMWARE_UPDATE]->setEnabled(true);
    connect(actions_[ID_FIRMWARE_VERSION], &QAction::triggered, this, [this] {
        CEmulator emulator(IdeDeviceTable(app_.settings()), project_->Device(), host_);
        ShowFirmwareVersion(emulator, project_->Device(), host_);
    });
    connect(actions_[ID_FIRMWARE_UPDATE], &QAction::triggered, this, [this] {
        // Doing nothing at all would leave the user guessing: say where the tool belongs.
        // The attached emulator's ids go to the tool, so that it upgrades that device.
        if (LaunchFirmwareUpgrade(app_.install(), host_, AttachedDeviceIds(IdeDeviceTable(app_.settings()))) ==
            UpgradeLaunch::NotFound)
            host_.Info(Text("firmware.upgrade_missing"));
    });
}

}  // namespace qx
