/*
 * Builds the shell's small modal dialogs and the file property sheet from Qt widgets. Each project
 * dialog keeps a copy of ProjectSettings and fills its widgets through the matching Load...Form
 * rule. It writes the widget values back through the matching Store...Form rule, either on OK or
 * when result() is asked. The device dialog only lists catalogue names. The compiler dialog maps
 * two radio buttons to a compiler constant. Callers read the outcome through chosen(), result() or
 * compiler() once exec returns.
 */
#include "ide/shell/shell_dialogs.h"
#include "common/ui/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <chrono>

#include "common/platform/files.h"
#include "common/text/text.h"

namespace qx {
CSelectDeviceDlg::CSelectDeviceDlg(const std::vector<std::string>& catalogue, const std::string& current, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("selectDeviceDlg"));
    SetDialogTitle(this, T("config.select_device"));
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(new QLabel(T("config.device_label"), page));
    list_ = new QListWidget(page);
    // Each name that matches current case-insensitively becomes the current row. With duplicates
    // the last match wins, because each match sets the row again.
    for (const auto& name : catalogue) {
        list_->addItem(QString::fromStdString(name));
        if (EqualsNoCase(name, current)) list_->setCurrentRow(list_->count() - 1);
    }
    // With no match, the first row is chosen. An empty catalogue leaves no current row at all.
    if (list_->currentRow() < 0 && list_->count() > 0) list_->setCurrentRow(0);
    pageLayout->addWidget(list_);
    tabs->addTab(page, T("config.device_page"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(OkCancelBox(this));
    // A double click accepts the dialog the same way OK does.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(320, 420);
}

std::string CSelectDeviceDlg::chosen() const {
    // Returns an empty string when no item is current, for example with an empty catalogue.
    return list_->currentItem() ? list_->currentItem()->text().toStdString() : std::string();
}

CProjectSettingDlg::CProjectSettingDlg(const ProjectSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    SetDialogTitle(this, T("project.setting_title"));
    ProjectSettingForm form = LoadProjectSettingForm(settings);
    offset_ = new QLineEdit(QString::fromStdString(form.offset), this);
    romStart_ = new QLineEdit(QString::fromStdString(form.romStart), this);
    romEnd_ = new QLineEdit(QString::fromStdString(form.romEnd), this);
    warning_ = new QLineEdit(QString::fromStdString(form.warningLevel), this);
    level_ = new QComboBox(this);
    // The three entries are added in order, so the combo index is used directly as
    // form.optimisation, both here and in accept().
    for (const char* key : {"ide.10022", "ide.10023", "ide.10024"}) level_->addItem(T(key));
    level_->setCurrentIndex(form.optimisation);
    auto* rom = new QHBoxLayout;
    rom->addWidget(romStart_);
    rom->addWidget(new QLabel(QStringLiteral("-"), this));
    rom->addWidget(romEnd_);
    auto* romBox = new QVBoxLayout;
    romBox->addLayout(rom);
    romBox->addWidget(new QLabel(T("project.rom_hint"), this));
    auto* warn = new QHBoxLayout;
    warn->addWidget(warning_);
    warn->addWidget(new QLabel(T("project.warning_hint"), this));
    auto* formLayout = new QFormLayout;
    formLayout->addRow(T("project.offset"), offset_);
    formLayout->addRow(T("project.rom_section"), romBox);
    formLayout->addRow(T("project.optimization_level"), level_);
    formLayout->addRow(T("project.warning_level"), warn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formLayout);
    layout->addWidget(OkCancelBox(this));
}

void CProjectSettingDlg::accept() {
    // Aggregate initialisation fills ProjectSettingForm's members in their declaration order.
    // Reordering either side would silently swap fields of the same type.
    ProjectSettingForm form{offset_->text().toStdString(), romStart_->text().toStdString(), romEnd_->text().toStdString(),
                            level_->currentIndex(), warning_->text().toStdString()};
    // The store works on a copy, so a refused form leaves settings_ and result() as they were. The
    // dialog then stays open after showing the reason.
    ProjectSettings s = settings_;
    Status st = StoreProjectSettingForm(form, s);
    if (!st) {
        QMessageBox::information(this, windowTitle(), QString::fromStdString(st.message()));
        return;
    }
    settings_ = s;
    QDialog::accept();
}

CParaSettingDlg::CParaSettingDlg(const ProjectSettings& settings, bool systemReadOnly, QWidget* parent)
    : QDialog(parent), settings_(settings), systemReadOnly_(systemReadOnly) {
    SetDialogTitle(this, T("project.para_title"));
    ParaSettingForm form = LoadParaSettingForm(settings, systemReadOnly);
    modifiable_ = new QCheckBox(T("project.file_modifiable"), this);
    modifiable_->setChecked(form.fileModifiable);
    modifiable_->setEnabled(form.fileModifiableEnabled);
    showChip_ = new QCheckBox(T("project.show_chip_name"), this);
    showChip_->setChecked(form.showChipName);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(modifiable_);
    layout->addWidget(showChip_);
    layout->addWidget(OkCancelBox(this));
}

// Builds the result each time from the untouched settings_. Repeated calls give the same value,
// and a cancelled dialog changes nothing.
ProjectSettings CParaSettingDlg::result() const {
    ProjectSettings s = settings_;
    // The modifiable box's enabled state is passed along with its checked state, as the
    // constructor loaded it from fileModifiableEnabled. systemReadOnly_ goes to the store just as
    // it went to the load.
    StoreParaSettingForm({modifiable_->isChecked(), modifiable_->isEnabled(), showChip_->isChecked()}, s, systemReadOnly_);
    return s;
}

CCompilerSelectDlg::CCompilerSelectDlg(int compiler, QWidget* parent) : QDialog(parent) {
    SetDialogTitle(this, T("project.compiler_title"));
    old_ = new QRadioButton(T("project.old_compiler"), this);
    new_ = new QRadioButton(T("project.new_compiler"), this);
    (compiler == kXc8Compiler ? new_ : old_)->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(old_);
    layout->addWidget(new_);
    layout->addWidget(OkCancelBox(this));
}

int CCompilerSelectDlg::compiler() const { return new_->isChecked() ? kXc8Compiler : kOldCCompiler; }

// The dialog lives on the stack and every widget is its child, so all of them are destroyed when
// exec returns and the function ends.
void ShowFileProperty(const std::string& path, QWidget* parent) {
    QDialog dlg(parent);
    SetDialogTitle(&dlg, T("project.property_title"));
    auto* tabs = new QTabWidget(&dlg);
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    auto* name = new QLineEdit(QString::fromStdString(path), page);
    name->setReadOnly(true);
    form->addRow(T("project.property_name"), name);
    // The error_code overload does not throw. On failure, the modified row shows an empty label.
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    QString when;
    if (!ec) {
        // file_time_type's clock need not be system_clock. The file time is therefore moved across
        // by the difference between the two clocks' current times, then cast to system_clock's
        // duration.
        auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            t - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
        std::time_t tt = std::chrono::system_clock::to_time_t(sys);
        char buf[64];
        // Local time in the fixed form year-month-day, hours:minutes:seconds. This needs 20
        // characters plus the terminator, well inside the 64-byte buffer.
        std::strftime(buf, sizeof buf, "%Y-%m-%d, %H:%M:%S", std::localtime(&tt));
        when = QString::fromLatin1(buf);
    }
    form->addRow(T("project.property_modified"), new QLabel(when, page));
    tabs->addTab(page, T("project.property_page"));
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(tabs);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    layout->addWidget(box);
    // The width is fixed at 460 pixels, and the height comes from the layout's size hint.
    dlg.resize(460, dlg.sizeHint().height());
    dlg.exec();
}

}  // namespace qx
