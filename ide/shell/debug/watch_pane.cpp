// The watch pane: three tabs "Watch1" .. "Watch3", each a tree with the columns "Name",
// "Address", "Value"; members and array elements are child rows. A typed "Value" is written.
#include <QHeaderView>
#include <QSet>
#include <algorithm>

#include "common/ui/qt_text.h"
#include "ide/shell/debug/debug_panes.h"

namespace qx {
namespace {

constexpr int kValueColumn = 2;
constexpr int kRowRole = Qt::UserRole + 1;  // the row's index in the view's rows
constexpr int kMaxNameWidth = 220;          // a longer name is cut rather than hide the values
constexpr int kOpenedMembers = 16;          // a structure of up to this many members opens when watched

// "progress/entries": the names from the top-level row down to `item`.
QString PathOf(const QTreeWidgetItem* item) {
    QString path = item->text(0);
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) path = p->text(0) + QLatin1Char('/') + path;
    return path;
}

}  // namespace

CWatchPane::CWatchPane(DebugViews& views, QWidget* parent) : QTabWidget(parent), views_(views) {
    setObjectName(QStringLiteral("watchPane"));
    setTabPosition(QTabWidget::South);
    const char* tabs[kWatchTabs] = {"views.tab_watch1", "views.tab_watch2", "views.tab_watch3"};
    for (std::size_t t = 0; t < kWatchTabs; ++t) {
        auto* tree = new QTreeWidget(this);
        tree->setObjectName(QStringLiteral("watchTree%1").arg(t + 1));
        tree->setColumnCount(3);
        tree->setHeaderLabels({T("views.col_name"), T("views.col_address"), T("views.col_value")});
        tree->header()->setSectionResizeMode(QHeaderView::Interactive);
        // Narrow name and address columns, so that the values show in a narrow dock too.
        tree->setColumnWidth(0, 110);
        tree->setColumnWidth(1, tree->fontMetrics().horizontalAdvance(QStringLiteral("0x00000")) + 12);
        // Only the "Value" column is edited in place.
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [tree](QTreeWidgetItem* item, int column) {
            if (column == kValueColumn && (item->flags() & Qt::ItemIsEditable)) tree->editItem(item, column);
        });
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
            if (contextMenu) contextMenu(tree->viewport()->mapToGlobal(pos));
        });
        connect(tree, &QTreeWidget::itemChanged, this, &CWatchPane::OnItemChanged);
        trees_[t] = tree;
        addTab(tree, T(tabs[t]));
    }
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        views_.Watch().SetCurrent(static_cast<std::size_t>(std::max(index, 0)));
        if (readable && readable()) views_.Refresh(kRefreshWatch);
        Fill();
    });
}

void CWatchPane::Fill() {
    const std::size_t tab = views_.Watch().Current();
    QTreeWidget* tree = trees_[tab];
    const auto& rows = views_.Watch().Rows(tab);
    filling_ = true;
    // Rows keep their items when the names are unchanged, so expanded members stay expanded.
    std::vector<QTreeWidgetItem*> items;
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it) items.push_back(*it);
    bool same = items.size() == rows.size();
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = items[i]->text(0).toStdString() == rows[i].name && items[i]->data(0, kRowRole).toInt() == static_cast<int>(i);
    if (!same) {
        // A new list keeps the rows that were open; a newly watched small structure opens.
        QSet<QString> known, open;
        for (const QTreeWidgetItem* item : items) {
            known.insert(PathOf(item));
            if (item->isExpanded()) open.insert(PathOf(item));
        }
        tree->clear();
        items.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const WatchRow& row = rows[i];
            QTreeWidgetItem* item = row.parent < 0 ? new QTreeWidgetItem(tree)
                                                   : new QTreeWidgetItem(items[static_cast<std::size_t>(row.parent)]);
            item->setData(0, kRowRole, static_cast<int>(i));
            item->setText(0, QString::fromStdString(row.name));
            items.push_back(item);
        }
        for (QTreeWidgetItem* item : items) {
            const QString path = PathOf(item);
            bool added = !item->parent() && !known.contains(path) && item->childCount() <= kOpenedMembers;
            if (item->childCount() > 0 && (open.contains(path) || added)) item->setExpanded(true);
        }
        tree->resizeColumnToContents(0);
        tree->setColumnWidth(0, std::min(tree->columnWidth(0), kMaxNameWidth));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* item = items[i];
        item->setText(1, QString::fromStdString(rows[i].address));
        item->setText(kValueColumn, QString::fromStdString(rows[i].value));
        Qt::ItemFlags flags = item->flags();
        item->setFlags(rows[i].bytes.empty() ? flags & ~Qt::ItemIsEditable : flags | Qt::ItemIsEditable);
    }
    filling_ = false;
}

void CWatchPane::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (filling_) return;
    if (column != kValueColumn) {  // only values are written; a changed name goes back
        Fill();
        return;
    }
    views_.WriteWatch(static_cast<std::size_t>(item->data(0, kRowRole).toInt()), item->text(kValueColumn).toStdString());
    if (edited) edited();
    else Fill();
}

}  // namespace qx
