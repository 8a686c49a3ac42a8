/*
 * Small input dialogs for the main window: a masked password entry, a chip chooser and an
 * area-fill form. Callers read the results through accessors after the dialog closes, and only
 * AreaFillDialog checks its input before closing.
 */
#include "translator/app/translator_dialogs.h"

#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/ui/qt_text.h"

namespace qx {

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(T("tr.317"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(T("tr.ui.password_label"), this));
    edit_ = new QLineEdit(this);
    edit_->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit_);
    layout->addWidget(OkCancelBox(this));
}

ChipSelectDialog::ChipSelectDialog(const std::vector<std::string>& names, const std::string& current, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(T("tr.ui.select_device"));
    auto* form = new QFormLayout;
    list_ = new QComboBox(this);
    for (const std::string& n : names) list_->addItem(Q(n));
    // On a non-editable combo this selects the matching name; an unknown name leaves the first
    // entry selected.
    list_->setCurrentText(Q(current));
    form->addRow(T("tr.ui.device_label"), list_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelBox(this));
}

AreaFillDialog::AreaFillDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(T("tr.318"));
    // At most eight hex digits, so any start value fits in 32 bits.
    auto hex = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,8}")), this);
    value = new QLineEdit(QStringLiteral("FF"), this);
    // At most two hex digits, so fillValue's cast to a byte never loses digits.
    value->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,2}")), this));
    start = new QLineEdit(QStringLiteral("0"), this);
    start->setValidator(hex);
    count = new QLineEdit(this);
    // At most nine decimal digits, so the count stays below the 32-bit limit.
    count->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    auto* form = new QFormLayout;
    form->addRow(T("tr.ui.fill_value"), value);
    form->addRow(T("tr.ui.fill_start"), start);
    form->addRow(T("tr.ui.fill_count"), count);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelBox(this));
}

// Empty text converts to 0, so a cleared value or start field means 0.
uint8_t AreaFillDialog::fillValue() const { return static_cast<uint8_t>(value->text().toUInt(nullptr, 16)); }
uint32_t AreaFillDialog::startOffset() const { return start->text().toUInt(nullptr, 16); }
uint32_t AreaFillDialog::fillCount() const { return count->text().toUInt(nullptr, 10); }

void AreaFillDialog::accept() {
    // An empty count and a count of 0 both read as 0 here, and either keeps the dialog open.
    if (fillCount() == 0) {
        shown << T("tr.102");
        if (!quietMessages) QMessageBox::warning(this, windowTitle(), T("tr.102"));
        return;
    }
    QDialog::accept();
}

}  // namespace qx
