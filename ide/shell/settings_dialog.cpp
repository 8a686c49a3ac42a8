/*
 * Builds the password prompt and the chip settings dialog from Qt widgets, and moves values
 * between those widgets and a SettingsForm. The settings dialog fills its widgets from
 * LoadSettingsForm through setForm when it is built, and reads them back through form(). On OK it
 * passes that form, the install path and the referenced ChipCfg and CDevice to ApplySettingsForm,
 * and only a status that tests true closes it. The prompt closes only when PasswordAccepted agrees
 * with the typed text.
 */
#include "ide/shell/settings_dialog.h"
#include "common/ui/qt_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/text/text.h"

namespace qx {
// The expected password is taken by value and moved into password_, so the caller's string need
// not outlive the dialog.
CPasswordPrompt::CPasswordPrompt(std::string password, QWidget* parent) : QDialog(parent), password_(std::move(password)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(T("settings.prompt_label"), this));
    edit_ = new QLineEdit(this);
    edit_->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit_);
    layout->addWidget(OkCancelBox(this));
}

// When PasswordAccepted refuses the typed text, the dialog neither closes nor shows anything, and
// the user can type again.
void CPasswordPrompt::accept() {
    if (PasswordAccepted(password_, edit_->text().toStdString())) QDialog::accept();
}

// cfg and device are held by reference, so both must outlive the dialog. setForm runs last because
// every widget it fills must exist by then.
CSettingsDlg::CSettingsDlg(fs::path install, ChipCfg& cfg, CDevice& device, QWidget* parent)
    : QDialog(parent), install_(std::move(install)), cfg_(cfg), device_(device) {
    SetDialogTitle(this, T("settings.title"));
    authority_ = new QLineEdit(this);
    authority_->setEchoMode(QLineEdit::Password);
    extension_ = new QLineEdit(this);
    createQxw_ = new QCheckBox(T("settings.create_qxw"), this);
    loadQxw_ = new QCheckBox(T("settings.load_qxw"), this);
    modifiable_ = new QCheckBox(T("settings.modifiable"), this);
    fwNotice_ = new QCheckBox(T("settings.fw_notice"), this);
    auto* group = new QGroupBox(T("settings.select_chip"), this);
    // These three widgets are children of the group box, so they go into the group's own form
    // layout rather than the outer one.
    hideArea_ = new QCheckBox(T("settings.hide_password"), group);
    oldPw_ = new QLineEdit(group);
    newPw_ = new QLineEdit(group);
    auto* groupForm = new QFormLayout(group);
    groupForm->addRow(hideArea_);
    groupForm->addRow(T("settings.old_password"), oldPw_);
    groupForm->addRow(T("settings.new_password"), newPw_);
    auto* form = new QFormLayout;
    form->addRow(T("settings.authority_password"), authority_);
    form->addRow(T("settings.writer_extension"), extension_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (QCheckBox* box : {createQxw_, loadQxw_, modifiable_, fwNotice_}) layout->addWidget(box);
    layout->addWidget(group);
    layout->addWidget(new QLabel(T("settings.note"), this));
    layout->addWidget(OkCancelBox(this));
    setForm(LoadSettingsForm(cfg, device));
}

void CSettingsDlg::setForm(const SettingsForm& f) {
    authority_->setText(Q(f.authorityPassword));
    extension_->setText(Q(f.writerExtension));
    createQxw_->setChecked(f.createQxw);
    loadQxw_->setChecked(f.loadQxw);
    modifiable_->setChecked(f.modifiable);
    fwNotice_->setChecked(f.fwNotice);
    hideArea_->setChecked(f.hidePasswordArea);
    oldPw_->setText(Q(f.oldPassword));
    newPw_->setText(Q(f.newPassword));
    // The list type is spelled out because the three pointers have different widget types and a
    // plain braced list could not deduce one. chipHasPassword has no widget of its own: it lives
    // on as the enabled state of these widgets.
    for (QWidget* w : std::initializer_list<QWidget*>{hideArea_, oldPw_, newPw_}) w->setEnabled(f.chipHasPassword);
}

SettingsForm CSettingsDlg::form() const {
    SettingsForm f;
    f.authorityPassword = authority_->text().toStdString();
    // Only the extension is trimmed. The passwords keep any leading or trailing spaces as typed.
    f.writerExtension = extension_->text().trimmed().toStdString();
    f.createQxw = createQxw_->isChecked();
    f.loadQxw = loadQxw_->isChecked();
    f.modifiable = modifiable_->isChecked();
    f.fwNotice = fwNotice_->isChecked();
    // Read back from the enabled state that setForm set, so a form loaded into the dialog comes
    // out with the same flag.
    f.chipHasPassword = oldPw_->isEnabled();
    f.hidePasswordArea = hideArea_->isChecked();
    f.oldPassword = oldPw_->text().toStdString();
    f.newPassword = newPw_->text().toStdString();
    return f;
}

// A refused apply leaves the dialog open. Its message always goes to lastMessage, and to a
// critical box only while quietMessages is false.
void CSettingsDlg::accept() {
    Status st = ApplySettingsForm(form(), install_, cfg_, device_);
    if (st) {
        QDialog::accept();
        return;
    }
    lastMessage = Q(st.message());
    if (!quietMessages) QMessageBox::critical(this, windowTitle(), lastMessage);
}

}  // namespace qx
