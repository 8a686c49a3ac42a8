// The breakpoint dialog "BreakPoint..": every breakpoint of the project as "'path'. line", a
// check box per entry for enabled, "&Remove", "C&lear All", "&OK" and "&Cancel".
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/qt_text.h"
#include "ide/shell/debug/debug_frame.h"
#include "ide/shell/main_frame.h"

namespace qx {
namespace {

// Stored on each row so the rows left after removals still find their entry in the `entries`
// snapshot.
constexpr int kEntryRole = Qt::UserRole + 1;  // the entry's index in the session's list

}  // namespace

// Shows the project's breakpoints as a checkable list; the session is changed only when the dialog
// is accepted.
void CDebugFrame::BreakpointDialog() {
    if (!session_->IsEnabled(DebugCommand::BreakpointDialog)) return;
    const std::vector<BreakpointEntry> entries = session_->BreakpointDialogEntries();
    QDialog dlg(&frame_);
    dlg.setObjectName(QStringLiteral("breakpointDialog"));
    dlg.setWindowTitle(T("debug.bp_title"));
    auto* list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("breakpointList"));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(entries[i].text), list);
        item->setData(kEntryRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entries[i].enabled ? Qt::Checked : Qt::Unchecked);
    }
    auto* remove = new QPushButton(T("debug.bp_remove"), &dlg);
    auto* clear = new QPushButton(T("debug.bp_clear_all"), &dlg);
    // Deletes the selected row; with no selection, currentItem is null and deleting it does
    // nothing.
    QObject::connect(remove, &QPushButton::clicked, list, [list] { delete list->currentItem(); });
    QObject::connect(clear, &QPushButton::clicked, list, &QListWidget::clear);
    auto* buttons = new QDialogButtonBox(&dlg);
    buttons->addButton(T("debug.bp_ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(T("debug.bp_cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* side = new QVBoxLayout;
    side->addWidget(remove);
    side->addWidget(clear);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(list, 1);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(T("debug.bp_list"), &dlg));
    layout->addLayout(row);
    layout->addWidget(buttons);
    dlg.resize(520, 300);
    // Cancel or closing the dialog leaves the breakpoints unchanged.
    if (dlg.exec() != QDialog::Accepted) return;
    std::vector<BreakpointEntry> kept;
    // Rebuilds the list from the remaining rows in row order. Each entry's other fields come from
    // the snapshot and its enabled flag from the check box; after Clear All the list is empty.
    for (int r = 0; r < list->count(); ++r) {
        BreakpointEntry e = entries[static_cast<std::size_t>(list->item(r)->data(kEntryRole).toInt())];
        e.enabled = list->item(r)->checkState() == Qt::Checked;
        kept.push_back(std::move(e));
    }
    session_->ApplyBreakpointDialog(kept);
    // Refreshes command states after the breakpoints changed.
    frame_.UpdateCommandUI();
}

}  // namespace qx
