// CFirmwareNotice: the main window's side of the firmware update reminder. It reads the
// reminder settings ("VersionChecking" State and Time) when the window is created, keeps the
// notification-area icon (tip "通知升级") while the window lives, shows the reminder's balloon
// on the user-interface thread, and when the window is destroyed removes the icon, waits up to
// 10 s for a running reminder task and writes the settings back.
// The download runs reminder().Check(emulator) after its version gate.
#pragma once

#include <QObject>
#include <memory>

#include "ide/emulator/firmware_update.h"

class QMainWindow;
class QSystemTrayIcon;

namespace qx {

class CIDEApp;

class CFirmwareNotice : public QObject {
    Q_OBJECT
public:
    CFirmwareNotice(CIDEApp& app, QMainWindow* frame);
    ~CFirmwareNotice() override;

    FirmwareUpdateReminder& reminder() { return *reminder_; }
    bool hasTrayIcon() const { return tray_ != nullptr; }
    int balloonsShown() const { return balloons_; }

    // Shows the "newer firmware" balloon (in the status bar when there is no notification area).
    void ShowBalloon();

private:
    QMainWindow* frame_;
    QSystemTrayIcon* tray_ = nullptr;  // a child; none without a notification area
    std::unique_ptr<FirmwareUpdateReminder> reminder_;
    int balloons_ = 0;
};

}  // namespace qx
