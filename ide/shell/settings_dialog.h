// "Chip Password Setting": the password prompt and the settings dialog ("Setting File Password
// Modify"). The dialog's OK applies the form (core/settings_form.h); a failure is shown and the
// dialog stays open with nothing written.
#pragma once

#include <QDialog>

#include "ide/shell/core/settings_form.h"

class QLineEdit;
class QCheckBox;

namespace qx {

class CPasswordPrompt : public QDialog {
    Q_OBJECT
public:
    CPasswordPrompt(std::string password, QWidget* parent);
    QLineEdit* edit() const { return edit_; }
    void accept() override;  // stays open, without a message, on a wrong password

private:
    std::string password_;
    QLineEdit* edit_;
};

class CSettingsDlg : public QDialog {
    Q_OBJECT
public:
    CSettingsDlg(fs::path install, ChipCfg& cfg, CDevice& device, QWidget* parent);
    void accept() override;
    SettingsForm form() const;
    void setForm(const SettingsForm& f);
    // Tests: the message of a refused OK instead of a box.
    bool quietMessages = false;
    QString lastMessage;

private:
    fs::path install_;
    ChipCfg& cfg_;
    CDevice& device_;
    QLineEdit *authority_, *extension_, *oldPw_, *newPw_;
    QCheckBox *createQxw_, *loadQxw_, *modifiable_, *fwNotice_, *hideArea_;
};

}  // namespace qx
