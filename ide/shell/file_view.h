// CFileView: the project pane. A tree with the root "Project '<name>': <n> Files(s)", the
// groups "Source Files", "Include Files" and "Lib Files", and one item per project file with
// an icon by its kind. Its context menu asks the main frame to edit, add, remove or describe
// files (signals); the pane itself never changes the project.
#pragma once

#include <QTreeWidget>

#include "ide/project/cproject.h"
#include "ide/project/file_kinds.h"

namespace qx {

class CFileView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CFileView(QWidget* parent = nullptr);

    // Rebuilds the tree from the project (an empty tree with the groups when none is open).
    void Fill(const CProject& project);
    void ShowEmpty();
    // The project file index of the selected item, or -1.
    int SelectedFileIndex() const;
    // The group of the selected item (a group item, or a file's group); None otherwise.
    FileGroup SelectedGroup() const;
    QTreeWidgetItem* groupItem(FileGroup group) const;
    QTreeWidgetItem* rootItem() const { return root_; }

signals:
    void openRequested(const QString& path);
    void addRequested();
    void removeRequested();
    void propertyRequested();

private:
    void ShowMenu(const QPoint& pos);
    QTreeWidgetItem* root_;
    QTreeWidgetItem* groups_[3];
};

}  // namespace qx
