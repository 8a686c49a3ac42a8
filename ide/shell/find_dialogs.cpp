/*
 * Builds the three find and navigation dialogs and hands their input back through getters and
 * signals. The Find/Replace dialog is one window reused for both commands. Present shows or hides
 * its replace parts, and its buttons only emit findNext, replaceOne or replaceAll for a listener
 * to act on. Go to reads a line number from a line edit. Find in Files fills its combo boxes from
 * the history read from the user profile, and its accept checks the input, updates the history and
 * saves the profile before closing.
 */
#include "ide/shell/find_dialogs.h"
#include "common/ui/qt_text.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/text/text.h"

namespace qx {
// The form rows and options stack on the left, which gets the stretch, and the button column keeps
// its natural width on the right. The replace row label and the replace buttons are kept in fields
// so Present can hide them. Close only hides the dialog, so the same instance and its typed text
// survive for the next Present.
CFindReplaceDlg::CFindReplaceDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("findReplaceDlg"));
    auto* grid = new QFormLayout;
    what_ = new QLineEdit(this);
    with_ = new QLineEdit(this);
    grid->addRow(T("find.what"), what_);
    grid->addRow(T("find.with"), with_);
    withRow_ = grid->labelForField(with_);
    matchCase_ = new QCheckBox(T("find.match_case"), this);
    wholeWord_ = new QCheckBox(T("find.whole_word"), this);
    auto* direction = new QGroupBox(T("find.direction"), this);
    up_ = new QRadioButton(T("find.up"), direction);
    auto* down = new QRadioButton(T("find.down"), direction);
    // Down starts checked, and only up_ is kept because options reads the direction from it alone.
    down->setChecked(true);
    auto* dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(up_);
    dirLayout->addWidget(down);
    auto* options = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    checks->addWidget(matchCase_);
    checks->addWidget(wholeWord_);
    options->addLayout(checks);
    options->addWidget(direction);
    auto* buttons = new QVBoxLayout;
    auto* next = new QPushButton(T("find.find_next"), this);
    next->setDefault(true);
    replaceButtons_ = new QWidget(this);
    auto* rb = new QVBoxLayout(replaceButtons_);
    rb->setContentsMargins(0, 0, 0, 0);
    auto* replace = new QPushButton(T("find.replace"), replaceButtons_);
    auto* all = new QPushButton(T("find.replace_all"), replaceButtons_);
    rb->addWidget(replace);
    rb->addWidget(all);
    auto* close = new QPushButton(T("find.close"), this);
    buttons->addWidget(next);
    buttons->addWidget(replaceButtons_);
    buttons->addWidget(close);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(options);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);
    connect(next, &QPushButton::clicked, this, &CFindReplaceDlg::findNext);
    connect(replace, &QPushButton::clicked, this, &CFindReplaceDlg::replaceOne);
    connect(all, &QPushButton::clicked, this, &CFindReplaceDlg::replaceAll);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

// In replace form the Up button is disabled and options forces the direction forward. An empty
// text keeps what was typed last, and selecting it lets new typing replace it.
void CFindReplaceDlg::Present(bool replace, const QString& text) {
    SetDialogTitle(this, T(replace ? "find.replace_title" : "find.title"));
    with_->setVisible(replace);
    if (withRow_) withRow_->setVisible(replace);
    replaceButtons_->setVisible(replace);
    up_->setEnabled(!replace);
    if (!text.isEmpty()) what_->setText(text);
    what_->selectAll();
    adjustSize();
    show();
    raise();
    activateWindow();
    what_->setFocus();
}

// Forward unless Up is checked in find form; while the replace field is visible the result is
// forward even if Up stayed checked from an earlier find.
FindOptions CFindReplaceDlg::options() const {
    return {matchCase_->isChecked(), wholeWord_->isChecked(), !up_->isChecked() || with_->isVisible()};
}

CGotoDlg::CGotoDlg(int lineCount, QWidget* parent) : QDialog(parent) {
    SetDialogTitle(this, T("goto.title"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(Format(Text("goto.label").c_str(), lineCount)), this));
    edit_ = new QLineEdit(this);
    layout->addWidget(edit_);
    auto* box = new QDialogButtonBox(this);
    box->addButton(T("goto.go"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(T("ide.10029"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CGotoDlg::line() const {
    bool ok = false;
    // Surrounding blanks are dropped first, so " 12 " gives 12; toInt also fails on values out of
    // int range, which then give 0.
    int v = edit_->text().trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// A selection from the active editor takes the what box before the history, the first history
// entry comes next, and with neither the field starts empty. The folder box always starts at the
// project folder, with earlier folders listed below it.
CFindInFilesDlg::CFindInFilesDlg(UserProfile& profile, const std::optional<std::string>& selected,
                                 const std::string& projectFolder, QWidget* parent)
    : QDialog(parent), profile_(profile), history_(ReadFindHistory(profile)) {
    setObjectName(QStringLiteral("findInFilesDlg"));
    SetDialogTitle(this, T("fif.title"));
    what_ = new QComboBox(this);
    what_->setEditable(true);
    for (const auto& t : history_.texts) what_->addItem(QString::fromStdString(t));
    if (selected) what_->setEditText(QString::fromStdString(*selected));
    else if (!history_.texts.empty()) what_->setCurrentIndex(0);
    else what_->setEditText(QString());
    types_ = new QComboBox(this);
    for (const auto& g : FileTypeGroupTexts()) types_->addItem(QString::fromStdString(g));
    folder_ = new QComboBox(this);
    folder_->setEditable(true);
    for (const auto& f : history_.folders) folder_->addItem(QString::fromStdString(f));
    folder_->setEditText(QString::fromStdString(projectFolder));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setFixedWidth(32);
    // The picker starts at the folder typed so far; cancelling returns an empty string, which
    // leaves the box unchanged.
    connect(browse, &QPushButton::clicked, this, [this] {
        QString dir = QFileDialog::getExistingDirectory(this, QString(), folder_->currentText());
        if (!dir.isEmpty()) folder_->setEditText(dir);
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(T("fif.what"), what_);
    form->addRow(T("fif.types"), types_);
    auto* folderLabel = new QLabel(T("fif.folder"), this);  // a row of widgets gets no buddy by itself
    folderLabel->setBuddy(folder_);
    form->addRow(folderLabel, folderRow);
    matchCase_ = new QCheckBox(T("fif.match_case"), this);
    wholeWord_ = new QCheckBox(T("fif.whole_word"), this);
    subFolders_ = new QCheckBox(T("fif.sub_folders"), this);
    auto* box = new QDialogButtonBox(this);
    box->addButton(T("fif.find"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(T("ide.10029"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &CFindInFilesDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(matchCase_);
    layout->addWidget(wholeWord_);
    layout->addWidget(subFolders_);
    layout->addWidget(box);
    resize(520, sizeHint().height());
}

// The file type is returned as an index into the FileTypeGroupTexts list the box was filled from.
FindInFilesOptions CFindInFilesDlg::options() const {
    return {what_->currentText().toStdString(), folder_->currentText().toStdString(), types_->currentIndex(),
            matchCase_->isChecked(), wholeWord_->isChecked(), subFolders_->isChecked()};
}

// The folder and text go into the in-memory history first, then an empty folder or text stops with
// a message. The folder is checked first, so with both empty only its message shows. Only with
// both present is the history written, the profile saved and the dialog closed.
void CFindInFilesDlg::accept() {
    FindInFilesOptions o = options();
    if (!o.folder.empty()) MoveToTop(history_.folders, o.folder);
    if (!o.text.empty()) MoveToTop(history_.texts, o.text);
    auto ask = [this](const char* key) {
        QMessageBox::question(this, T("fif.caption"), T(key), QMessageBox::StandardButtons(QMessageBox::Ok));
    };
    // Returning here keeps the dialog open so the user can fill in the field.
    if (o.folder.empty()) return ask("fif.no_folder");
    if (o.text.empty()) return ask("fif.no_text");
    WriteFindHistory(profile_, history_);
    (void)profile_.Save();
    QDialog::accept();
}

}  // namespace qx
