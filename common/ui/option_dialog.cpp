/*
 * The dialog keeps an OptionDialogModel and mirrors each of its rows in a combo box. A user pick
 * goes to the model's Select, after which every other list is refilled from the model and a notice
 * is shown for each item that lost its choice. OK composes the words with the flavour's rules into
 * composed_ before the dialog closes.
 */
#include "common/ui/option_dialog.h"
#include "common/ui/qt_text.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QScreen>

#include "common/text/text.h"

namespace qx {
namespace {

constexpr int kMaxRows = 100;
constexpr int kDialogWidth = 570;


}  // namespace

CDlgOpt::CDlgOpt(const std::vector<stru_OptInfo>& words, std::vector<uint16_t> values,
                 const std::string& caption, OptionFlavour flavour, int optStart, QWidget* parent)
    : QDialog(parent), model_(words, std::move(values)), flavour_(flavour), optStart_(optStart),
      wordCount_(static_cast<int>(words.size())) {
    SetDialogTitle(this, Q(caption));
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(10);
    setFont(font);
    // At most kMaxRows lists are built. Model rows past 100 get no list, but Compose still
    // includes their selections.
    int n = std::min<int>(static_cast<int>(model_.rows().size()), kMaxRows);
    setFixedSize(kDialogWidth, OptionDialogModel::DialogHeight(n));
    auto* group = new QGroupBox(this);
    // The group frame sits 8 pixels in from the edge and grows 30 pixels per row: with n = 3 it
    // spans y 8 to 120.
    group->setGeometry(8, 8, 554 - 8, 30 * n + 30 - 8);
    for (int k = 0; k < n; ++k) {
        int y = 30 * k;
        auto* label = new QLabel(Q(model_.ItemOf(k).name), this);
        label->setObjectName(QStringLiteral("label%1").arg(2101 + k));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(15, y + 20, 200 - 15, 26);
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("list%1").arg(2001 + k));
        combo->setGeometry(230, y + 20, 300, 26);
        lists_.push_back(combo);
        fillList(k);
        // activated fires only on user picks, not on the setCurrentIndex calls made by fillList.
        connect(combo, &QComboBox::activated, this, [this, k](int index) { onChanged(k, index); });
    }
    auto* ok = new QPushButton(Q(Text("ide.10028")), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(140, 30 * n + 40, 80, 30);
    ok->setDefault(true);
    auto* cancel = new QPushButton(Q(Text("ide.10029")), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(350, 30 * n + 40, 80, 30);
    connect(ok, &QPushButton::clicked, this, &CDlgOpt::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgOpt::reject);
}

void CDlgOpt::fillList(int row) {
    // While filling_ is set, onChanged ignores any call that arrives as this list is rebuilt.
    filling_ = true;
    QComboBox* combo = lists_[static_cast<std::size_t>(row)];
    combo->clear();
    const auto& r = model_.rows()[static_cast<std::size_t>(row)];
    const stru_ItemInfo& item = model_.ItemOf(row);
    // The list holds only the row's offered entries, each carrying its choice value as item data.
    // Combo index i corresponds to details[entries[i]].
    for (int c : r.entries) {
        const auto& choice = item.details[static_cast<std::size_t>(c)];
        combo->addItem(Q(choice.text), static_cast<int>(choice.value));
    }
    combo->setCurrentIndex(r.selected);
    filling_ = false;
}

void CDlgOpt::onChanged(int row, int index) {
    if (filling_) return;
    std::vector<std::string> lost = model_.Select(row, index);
    for (int k = 0; k < rowCount(); ++k)
        if (k != row) fillList(k);
    for (const auto& name : lost) {
        // Both branches give the quoted item name followed by the flavour's own message text.
        std::string text = flavour_ == OptionFlavour::Ide ? "\"" + name + "\"" + Text("ide.10001")
                                                          : Format("\"%s\"%s", name.c_str(), Text("tr.111").c_str());
        notice(Q(text));
    }
}

void CDlgOpt::notice(const QString& text) {
    emit noticeShown(text);
    if (quietMessages) return;
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box.exec();
}

void CDlgOpt::accept() {
    // In the IDE flavour, with no configuration words, OK only shows a notice; the dialog stays
    // open and composed_ stays empty.
    if (flavour_ == OptionFlavour::Ide && wordCount_ == 0) {
        notice(Q(Text("config.invalid_device")));
        return;
    }
    composed_ = flavour_ == OptionFlavour::Ide ? model_.Compose(IdeComposeRules())
                                               : model_.Compose(TranslatorComposeRules(optStart_));
    QDialog::accept();
}

}  // namespace qx
