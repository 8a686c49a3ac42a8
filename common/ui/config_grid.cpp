#include "common/ui/config_grid.h"

#include <QHeaderView>

namespace qx {

ConfigGrid::ConfigGrid(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("configGrid306"));
    // A fixed smallest column width: the header's own default measures the widest character of
    // every fallback font, which loads them all and slows the window's start.
    header()->setMinimumSectionSize(fontMetrics().height() * 2);
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setFrameShape(QFrame::NoFrame);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
}

void ConfigGrid::setRows(const std::vector<ConfigRow>& rows) {
    clear();
    for (const auto& r : rows) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, QString::fromStdString(r.name));
        item->setText(1, QString::fromStdString(r.value));
        item->setToolTip(1, item->text(1));
    }
}

}  // namespace qx
