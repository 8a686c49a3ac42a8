/*
 * Qt dialogs that edit a burn job's ranges, rolling code, writer options and burning parameters.
 * Each dialog fills its widgets from the job's current values and gathers the user's entries into
 * a settings struct. It then hands that struct to the matching burn editor. JobDialog::Run turns
 * the editor's Status into true or false, recording any refusal text and showing it in a warning
 * box. OK closes a dialog only when the editor accepts, so a refused edit leaves the dialog open
 * with the user's entries.
 */
#include "translator/app/editor_dialogs.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/ui/qt_text.h"

namespace qx {

JobDialog::JobDialog(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env, QWidget* parent)
    : QDialog(parent), job_(job), dev_(dev), env_(env) {}

bool JobDialog::Run(const Status& s) {
    if (s) return true;
    // The text is added to `shown` whether or not a box appears, so `shown` always lists every
    // refusal.
    shown << Q(s.message());
    if (!quietMessages) QMessageBox::warning(this, windowTitle(), Q(s.message()));
    return false;
}

namespace {

// Upper-case hexadecimal with no prefix or padding: 255 gives "FF" and 4096 gives "1000".
QString Hex(uint32_t v) { return QString::number(v, 16).toUpper(); }

std::optional<uint32_t> ParseHex(const QString& text) {
    bool ok = false;
    uint32_t v = text.trimmed().toUInt(&ok, 16);
    // Blank text gives no value rather than 0, so an untouched cell stays unset; text that is not
    // hexadecimal, such as "G1", also gives no value.
    if (text.trimmed().isEmpty() || !ok) return std::nullopt;
    return v;
}

}  // namespace

// --- Burn ranges ---

RangeDialog::RangeDialog(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env, QWidget* parent)
    : JobDialog(job, dev, env, parent) {
    setWindowTitle(T("tr.32811"));
    // Column 0 holds a read-only row name, and columns 1 and 2 hold the start and end addresses as
    // hex text; OnCellChanged and accept rely on these column numbers.
    table_ = new QTableWidget(0, 3, this);
    table_->setHorizontalHeaderLabels({T("tr.152"), T("tr.153"), T("tr.154")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    eeprom_ = new QCheckBox(T("tr.ui.load_eeprom"), this);
    eeprom_->setChecked(job.loadEeprom);
    // The box is only hidden for chips without EEPROM, so accept still reads it, and it reports
    // the job's loadEeprom value unless the user changed it.
    eeprom_->setVisible(dev.HasEeprom());
    auto* add = new QPushButton(T("tr.ui.add"), this);
    auto* del = new QPushButton(T("tr.ui.delete"), this);
    auto* clear = new QPushButton(T("tr.ui.clear_all"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, del, clear}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(eeprom_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    layout->addWidget(OkCancelBox(this));
    connect(add, &QPushButton::clicked, this, &RangeDialog::AddRow);
    // Removing a row shifts the rows below it, so Renumber runs afterwards to keep the names
    // counting 0, 1, 2 without gaps; with no current row nothing is removed.
    connect(del, &QPushButton::clicked, this, [this] {
        if (table_->currentRow() >= 0) table_->removeRow(table_->currentRow());
        Renumber();
    });
    connect(clear, &QPushButton::clicked, this, [this] { table_->setRowCount(0); });
    // itemChanged also fires for the program's own setText calls; the filling_ flag keeps those
    // from being checked as user entries.
    connect(table_, &QTableWidget::itemChanged, this, &RangeDialog::OnCellChanged);
    // Held around the initial fill so the job's addresses are shown as stored, without passing
    // through CheckRangeCell or raising messages.
    filling_ = true;
    for (const burn::RangeRow& r : burn::CurrentRangeRows(job, dev)) {
        AddRow();
        const int row = table_->rowCount() - 1;
        if (r.start) table_->item(row, 1)->setText(Hex(*r.start));
        if (r.end) table_->item(row, 2)->setText(Hex(*r.end));
    }
    filling_ = false;
    resize(420, 320);
}

void RangeDialog::AddRow() {
    // The flag is saved and restored instead of cleared, so a call made while the constructor
    // fills the table leaves filling_ true until the constructor ends.
    const bool was = filling_;
    filling_ = true;
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto* name = new QTableWidgetItem;
    // Only the name cell loses its editable flag; the two address cells stay editable.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    table_->setItem(row, 0, name);
    table_->setItem(row, 1, new QTableWidgetItem);
    table_->setItem(row, 2, new QTableWidgetItem);
    Renumber();
    filling_ = was;
}

void RangeDialog::Renumber() {
    const bool was = filling_;
    filling_ = true;
    // Each name is the prefix text followed by the row index; the held flag keeps these edits away
    // from OnCellChanged.
    for (int r = 0; r < table_->rowCount(); ++r) table_->item(r, 0)->setText(T("tr.155") + QString::number(r));
    filling_ = was;
}

void RangeDialog::OnCellChanged(QTableWidgetItem* item) {
    // Ignores program-made changes, the name column and emptied cells, so clearing a cell is
    // allowed and leaves that bound unset.
    if (filling_ || item->column() == 0 || item->text().isEmpty()) return;
    // Raised before the cell is rewritten below; without it the setText calls would fire
    // itemChanged and run the check a second time.
    filling_ = true;
    auto v = ParseHex(item->text());
    const auto column = item->column() == 1 ? burn::RangeColumn::Start : burn::RangeColumn::End;
    // Parsed text is checked against the device's display width, its page size and the program
    // image's length; text that does not parse fails with its own message and never reaches the
    // check.
    auto checked = v ? burn::CheckRangeCell(column, burn::DisplayWidth(dev_), burn::PageSize(dev_),
                                            static_cast<uint32_t>(job_.program.size()), *v)
                     : Result<uint32_t>::Fail(Text("tr.159"));
    if (checked) {
        // The cell shows the value CheckRangeCell returns, in upper-case hex, so typing "1a" that
        // is accepted as 26 shows "1A".
        item->setText(Hex(*checked));
    } else {
        // A refused entry is wiped before the message appears, so the cell never keeps a value
        // that failed the check.
        item->setText(QString());
        Run(Status::Fail(checked.message()));
    }
    filling_ = false;
}

void RangeDialog::accept() {
    std::vector<burn::RangeRow> rows;
    // Every row is sent, including rows with one or both cells empty; a blank cell becomes an
    // unset start or end for EditRanges to judge.
    for (int r = 0; r < table_->rowCount(); ++r) {
        burn::RangeRow row;
        if (auto s = ParseHex(table_->item(r, 1)->text())) row.start = *s;
        if (auto e = ParseHex(table_->item(r, 2)->text())) row.end = *e;
        rows.push_back(row);
    }
    if (Run(burn::EditRanges(job_, dev_, rows, eeprom_->isChecked(), env_))) QDialog::accept();
}

// --- Rolling code ---

RollingCodeDialog::RollingCodeDialog(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env,
                                     QWidget* parent)
    : JobDialog(job, dev, env, parent) {
    setWindowTitle(T("tr.ui.rolling_title"));
    // The job's current settings seed every widget, so OK without changes sends them back, apart
    // from the parsing rules in accept.
    const burn::RollingCodeSettings s = burn::CurrentRollingCode(job, dev);
    enable = new QCheckBox(T("tr.ui.rolling_enable"), this);
    enable->setChecked(s.enabled);
    area = new QComboBox(this);
    // Areas follow dev.rolling.items in order, so the combo index is the area number kept in the
    // settings.
    for (const RollingItem& item : dev.rolling.items) area->addItem(Q(item.name));
    area->setCurrentIndex(s.area);
    auto* grid = new QGridLayout;
    // Button i stands for an address count of i + 1, and toggling any of them re-runs UpdateEdits.
    for (int i = 0; i < 4; ++i) {
        counts[static_cast<std::size_t>(i)] = new QRadioButton(TextF("tr.ui.rolling_address", i + 1).c_str(), this);
        addresses[static_cast<std::size_t>(i)] = new QLineEdit(Hex(s.addresses[static_cast<std::size_t>(i)]), this);
        grid->addWidget(counts[static_cast<std::size_t>(i)], i, 0);
        grid->addWidget(addresses[static_cast<std::size_t>(i)], i, 1);
        connect(counts[static_cast<std::size_t>(i)], &QRadioButton::toggled, this, &RollingCodeDialog::UpdateEdits);
    }
    // This edit must exist before a count button is checked below, because checking one fires
    // toggled, and UpdateEdits sets this edit's length.
    initial = new QLineEdit(Hex(s.initialValue), this);
    step = new QLineEdit(QString::number(s.step), this);
    // The stored count is clamped to 1..4 so that one button is always checked: a count of 0
    // selects button 1, and a count of 7 selects button 4.
    counts[static_cast<std::size_t>(std::clamp(s.addressCount, 1, 4) - 1)]->setChecked(true);
    auto* form = new QFormLayout;
    form->addRow(enable);
    form->addRow(T("tr.ui.rolling_area"), area);
    form->addRow(grid);
    form->addRow(T("tr.ui.rolling_initial"), initial);
    form->addRow(T("tr.ui.rolling_step"), step);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelBox(this));
    UpdateEdits();
}

// Returns the number of the first checked button; with none checked it falls back to 1, like the
// clamp in the constructor.
int RollingCodeDialog::Count() const {
    for (int i = 0; i < 4; ++i)
        if (counts[static_cast<std::size_t>(i)]->isChecked()) return i + 1;
    return 1;
}

void RollingCodeDialog::UpdateEdits() {
    // Fields beyond the chosen count become read-only but keep their text, and accept still parses
    // them.
    for (int i = 0; i < 4; ++i) addresses[static_cast<std::size_t>(i)]->setReadOnly(i >= Count());
    // Four hex digits are allowed per address, so a count of 2 allows eight characters.
    initial->setMaxLength(4 * Count());
}

void RollingCodeDialog::accept() {
    burn::RollingCodeSettings s;
    s.enabled = enable->isChecked();
    // An empty area list gives index -1, which is sent as area 0.
    s.area = std::max(area->currentIndex(), 0);
    s.addressCount = Count();
    // Address or initial-value text that does not parse as hex is sent as 0.
    for (int i = 0; i < 4; ++i) s.addresses[static_cast<std::size_t>(i)] = ParseHex(addresses[static_cast<std::size_t>(i)]->text()).value_or(0);
    s.initialValue = ParseHex(initial->text()).value_or(0);
    bool ok = false;
    s.step = step->text().toInt(&ok);
    if (!ok) s.step = -1;  // the editor refuses it
    if (Run(burn::EditRollingCode(job_, dev_, s, env_))) QDialog::accept();
}

// --- Burning parameters ---

BurnParamsDialog::BurnParamsDialog(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env,
                                   bool chinese, QWidget* parent)
    : JobDialog(job, dev, env, parent) {
    setWindowTitle(T("tr.ui.params_title"));
    auto* tabs = new QTabWidget(this);
    auto* optionsPage = new QWidget(tabs);
    auto* optionsForm = new QFormLayout(optionsPage);
    // Only items that IsOptionPageItem accepts get a drop-down, labelled in Chinese or English
    // according to `chinese`, with each choice's value stored as item data.
    for (std::size_t i = 0; i < dev.writerItems.size(); ++i) {
        const WriterOptionItem& item = dev.writerItems[i];
        if (!burn::IsOptionPageItem(item)) continue;
        auto* list = new QComboBox(optionsPage);
        for (const auto& c : item.choices) list->addItem(Q(chinese ? c.nameChs : c.nameEnu), c.value);
        // Selects the choice that matches the job's current value; when none matches, findData
        // gives -1 and the first choice is shown.
        list->setCurrentIndex(std::max(list->findData(burn::WriterOptionValue(job, item)), 0));
        optionsForm->addRow(Q(item.Name(chinese)), list);
        // Pairs the item's index in dev.writerItems with its drop-down, so SaveOptions can key
        // each value by that index.
        options.emplace_back(static_cast<int>(i), list);
    }
    saveOptions = new QPushButton(T("tr.123"), optionsPage);
    saveOptions->setEnabled(false);
    optionsForm->addRow(saveOptions);
    for (auto& [index, list] : options)
        connect(list, &QComboBox::currentIndexChanged, saveOptions, [b = saveOptions] { b->setEnabled(true); });
    connect(saveOptions, &QPushButton::clicked, this, &BurnParamsDialog::SaveOptions);

    const burn::BurnParameters p = burn::CurrentBurnParameters(job);
    auto* paramsPage = new QWidget(tabs);
    auto* form = new QFormLayout(paramsPage);
    passwordRequired = new QCheckBox(T("tr.ui.password_required"), paramsPage);
    passwordRequired->setChecked(p.passwordRequired);
    password = new QLineEdit(Q(p.filePassword), paramsPage);
    modifiable = new QCheckBox(T("tr.ui.modifiable"), paramsPage);
    modifiable->setChecked(p.modifiable);
    buzzer = new QCheckBox(T("tr.ui.buzzer"), paramsPage);
    buzzer->setChecked(p.buzzer);
    oldChipPassword = new QLineEdit(Q(p.oldChipPassword), paramsPage);
    newChipPassword = new QLineEdit(Q(p.newChipPassword), paramsPage);
    form->addRow(passwordRequired, password);
    form->addRow(modifiable);
    form->addRow(buzzer);
    // The chip-password rows are laid out only when both device fields are non-zero; otherwise the
    // edits are hidden but still exist, and SaveParams sends their unchanged text.
    if (dev.passWDEn != 0 && dev.passHidden != 0) {
        form->addRow(T("tr.ui.old_chip_password"), oldChipPassword);
        form->addRow(T("tr.ui.new_chip_password"), newChipPassword);
    } else {
        oldChipPassword->hide();
        newChipPassword->hide();
    }
    saveParams = new QPushButton(T("tr.ui.save_modify"), paramsPage);
    form->addRow(saveParams);
    connect(saveParams, &QPushButton::clicked, this, &BurnParamsDialog::SaveParams);

    tabs->addTab(optionsPage, T("tr.ui.options_page"));
    tabs->addTab(paramsPage, T("tr.ui.params_page"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    // Close only accepts the dialog, so changes on either page that were not saved with that
    // page's button are not applied.
    auto* close = new QPushButton(T("ide.10028"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

bool BurnParamsDialog::SaveOptions() {
    burn::WriterOptionChanges changes;
    // Every listed drop-down is sent, changed or not, as its current choice's value converted to
    // int.
    for (auto& [index, list] : options) changes.values[index] = list->currentData().toInt();
    const bool ok = Run(burn::EditWriterOptions(job_, dev_, changes, env_));
    // After a refusal the button stays enabled so the user can correct the choice and save again.
    if (ok) saveOptions->setEnabled(false);
    return ok;
}

bool BurnParamsDialog::SaveParams() {
    burn::BurnParameters p;
    p.passwordRequired = passwordRequired->isChecked();
    p.filePassword = password->text().toStdString();
    p.modifiable = modifiable->isChecked();
    p.buzzer = buzzer->isChecked();
    p.oldChipPassword = oldChipPassword->text().toStdString();
    p.newChipPassword = newChipPassword->text().toStdString();
    return Run(burn::EditBurnParameters(job_, dev_, p, env_));
}

}  // namespace qx
