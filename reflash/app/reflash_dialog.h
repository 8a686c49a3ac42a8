// The Reflash window ("Upgrade_V1.0"): open a firmware image, upgrade the device whose vendor and
// product id stand in the two hidden boxes. The upgrade runs on a worker thread (UpgradeWorker);
// its status texts and the mismatch box come back to the window's thread; while it runs the
// button is disabled and the window icon turns through the four busy icons every 250 ms.
#pragma once

#include <QAction>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "reflash/core/upgrade_worker.h"

namespace qx::reflash {

class ReflashHost;

// A USB id typed or passed in hexadecimal ("0x" optional); nullopt unless it fits 16 bits.
std::optional<uint16_t> ParseHexId(const QString& text);

class ReflashDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReflashDialog(QWidget* parent = nullptr);
    ~ReflashDialog() override;

    // "打开固件" with a chosen file (the button asks with a file dialog first).
    bool OpenImage(const QString& path);
    // "升级固件".
    void StartUpgrade();
    void SetIds(uint16_t vid, uint16_t pid);
    // The ids as IDE and Translator pass them (hexadecimal, "0x" optional); false, and the boxes
    // unchanged, when either is not a 16-bit hexadecimal number.
    bool SetIdTexts(const QString& vid, const QString& pid);
    void SetTimings(const UpgradeTimings& t) { timings_ = t; }

    bool busy() const { return worker_.has_value(); }
    QString status() const { return status_->text(); }
    QString pathText() const { return path_->text(); }
    QPushButton* upgradeButton() const { return upgrade_; }
    const std::optional<UpgradeResult>& lastResult() const { return last_; }
    int iconTurns() const { return turns_; }
    QAction* aboutAction() const { return about_; }
    // The hidden id boxes as they stand.
    QString vidText() const;
    QString pidText() const;
    // Tests: message boxes are recorded (boxesShown) instead of shown.
    bool quietMessages = false;
    QStringList boxesShown;

signals:
    void upgradeFinished(bool ok);

public slots:
    // The window stays while the worker runs (the worker may be waiting on a box of this window).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend class ReflashHost;
    void OnOpenClicked();
    void OnTimer();
    void OnWorkerEnd(UpgradeResult r);
    void ShowAbout();
    void ShowBox(const QString& text);

    QPushButton* open_;
    QPushButton* upgrade_;
    QLineEdit* path_;
    QLabel* status_;
    QLineEdit* vid_;
    QLineEdit* pid_;
    QAction* about_;
    QTimer timer_;
    std::array<QIcon, 4> busyIcons_;
    int turns_ = 0;
    std::optional<FirmwareImage> image_;
    UpgradeTimings timings_;
    std::unique_ptr<ReflashHost> host_;
    std::optional<std::thread> worker_;
    std::optional<UpgradeResult> last_;
};

}  // namespace qx::reflash
