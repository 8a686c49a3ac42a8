/*
 * Builds the project tree: a root item with three fixed group items under it, and file items
 * placed under their group, or directly under the root when FileGroupOf gives no group. Item data
 * roles tell the handlers what each item is: a project file index (-1 for root and groups), a
 * group value set only on group items, and the file's path. Fill always starts from ShowEmpty, so
 * the tree is rebuilt whole on each call. Double-click and the context menu read these roles and
 * only emit signals.
 */
#include "ide/shell/file_view.h"
#include "common/ui/qt_text.h"

#include <QHeaderView>
#include <QMenu>

#include "common/text/text.h"
#include "ide/project/project_paths.h"
#include "ide/shell/shell_icons.h"

namespace qx {
namespace {

constexpr int kIndexRole = Qt::UserRole + 1;  // project file index; -1 for root and groups
// Items without this role read 0, which every handler takes as not a group.
constexpr int kGroupRole = Qt::UserRole + 2;
constexpr int kPathRole = Qt::UserRole + 3;


// The closed folder icon is also what any value not listed in the switch gets.
QIcon IconFor(TreeIcon icon) {
    switch (icon) {
        case TreeIcon::CSource: return ShellIcon("page:C");
        case TreeIcon::AsmSource: return ShellIcon("page:A");
        case TreeIcon::Header: return ShellIcon("page:H");
        case TreeIcon::Library: return ShellIcon("page:L");
        case TreeIcon::OpenFolder: return ShellIcon("folderopen");
        case TreeIcon::ClosedFolder: break;
    }
    return ShellIcon("folder");
}

}  // namespace

CFileView::CFileView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("fileView"));
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    root_ = new QTreeWidgetItem(this);
    QFont bold = root_->font(0);
    bold.setBold(true);
    root_->setFont(0, bold);
    root_->setData(0, kIndexRole, -1);
    const FileGroup groups[] = {FileGroup::Source, FileGroup::Include, FileGroup::Lib};
    // The order Source, Include, Lib must match the indices used by groupItem.
    for (int g = 0; g < 3; ++g) {
        groups_[g] = new QTreeWidgetItem(root_);
        groups_[g]->setText(0, T(GroupTextKey(groups[g])));
        groups_[g]->setIcon(0, IconFor(TreeIcon::ClosedFolder));
        groups_[g]->setData(0, kIndexRole, -1);
        groups_[g]->setData(0, kGroupRole, static_cast<int>(groups[g]));
    }
    root_->setExpanded(true);
    connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        // Only group items swap their folder icon when opened or closed.
        if (item->data(0, kGroupRole).toInt()) item->setIcon(0, IconFor(TreeIcon::OpenFolder));
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        // The root cannot stay collapsed; it is expanded again at once.
        if (item == root_) root_->setExpanded(true);
        if (item->data(0, kGroupRole).toInt()) item->setIcon(0, IconFor(TreeIcon::ClosedFolder));
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Only file items (index >= 0) ask to be opened.
        if (item->data(0, kIndexRole).toInt() >= 0) emit openRequested(item->data(0, kPathRole).toString());
    });
    connect(this, &QWidget::customContextMenuRequested, this, &CFileView::ShowMenu);
    ShowEmpty();
}

QTreeWidgetItem* CFileView::groupItem(FileGroup group) const {
    switch (group) {
        case FileGroup::Source: return groups_[0];
        case FileGroup::Include: return groups_[1];
        case FileGroup::Lib: return groups_[2];
        case FileGroup::None: break;
    }
    return nullptr;
}

void CFileView::ShowEmpty() {
    for (auto* g : groups_) qDeleteAll(g->takeChildren());
    // Children 0 to 2 are the groups; files without a group come after them and are deleted from
    // the end.
    for (int i = root_->childCount() - 1; i >= 3; --i) delete root_->takeChild(i);
    // The root shows an empty name and 0 files.
    root_->setText(0, QString::fromStdString(TextF("project.tree_root", "", 0)));
}

void CFileView::Fill(const CProject& project) {
    ShowEmpty();
    if (!project.IsOpen()) return;
    root_->setText(0, QString::fromStdString(TextF("project.tree_root", project.Name().c_str(), static_cast<int>(project.FileCount()))));
    for (std::size_t i = 0; i < project.FileCount(); ++i) {
        const std::string& path = project.Files()[i];
        FileKind kind = FileKindOf(path);
        // Files of kind None get no item, yet the root's count includes them, and i stays the
        // project index, so indices can have gaps.
        if (kind == FileKind::None) continue;
        QTreeWidgetItem* parent = groupItem(FileGroupOf(path));
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(root_);
        item->setText(0, QString::fromStdString(std::string(FileNameOf(path))));
        item->setIcon(0, IconFor(IconOf(kind)));
        item->setData(0, kIndexRole, static_cast<int>(i));
        item->setData(0, kPathRole, QString::fromStdString(path));
        item->setToolTip(0, QString::fromStdString(path));
    }
    // Only files inside groups are sorted by name; files directly under the root keep project
    // order.
    for (auto* g : groups_) {
        g->sortChildren(0, Qt::AscendingOrder);
        g->setExpanded(true);
    }
}

int CFileView::SelectedFileIndex() const {
    QTreeWidgetItem* item = currentItem();
    // -1 when nothing is selected, or for the root or a group.
    return item ? item->data(0, kIndexRole).toInt() : -1;
}

FileGroup CFileView::SelectedGroup() const {
    QTreeWidgetItem* item = currentItem();
    if (!item) return FileGroup::None;
    // A group item answers its own group, and a file inside a group answers its parent's.
    if (int g = item->data(0, kGroupRole).toInt()) return static_cast<FileGroup>(g);
    if (item->parent() && item->parent()->data(0, kGroupRole).toInt())
        return static_cast<FileGroup>(item->parent()->data(0, kGroupRole).toInt());
    return FileGroup::None;
}

void CFileView::ShowMenu(const QPoint& pos) {
    QTreeWidgetItem* item = itemAt(pos);
    if (!item) return;
    setCurrentItem(item);
    setFocus();
    int index = item->data(0, kIndexRole).toInt();
    QString path = item->data(0, kPathRole).toString();
    // The root and groups count as folders, so Properties stays disabled for them.
    TreeIcon icon = index >= 0 ? IconOf(FileKindOf(path.toStdString())) : TreeIcon::ClosedFolder;
    QMenu menu(this);
    QAction* edit = menu.addAction(T("project.cmd_edit_file"));
    QAction* add = menu.addAction(T("project.cmd_add_file"));
    QAction* remove = menu.addAction(T("project.cmd_remove_file"));
    menu.addSeparator();
    QAction* property = menu.addAction(T("project.cmd_file_property"));
    edit->setEnabled(index >= 0);
    // Add is enabled only on group items.
    add->setEnabled(item->data(0, kGroupRole).toInt() != 0);
    remove->setEnabled(index >= 0);
    property->setEnabled(icon == TreeIcon::CSource || icon == TreeIcon::AsmSource || icon == TreeIcon::Library);
    // exec blocks until the menu closes, and at most one signal is emitted; Edit sends the item's
    // path.
    QAction* chosen = menu.exec(viewport()->mapToGlobal(pos));
    if (chosen == edit) emit openRequested(path);
    if (chosen == add) emit addRequested();
    if (chosen == remove) emit removeRequested();
    if (chosen == property) emit propertyRequested();
}

}  // namespace qx
