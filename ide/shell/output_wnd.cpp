/*
 * Shows build and search output as two list tabs along the bottom of the window. The Build list is
 * made in the constructor. The Find list is made only by FindList, which both the tab change and
 * every Find request through list go through, so no caller touches find_ before it exists. Both
 * lists come from MakeList and share its font, its double-click handling and its context menu.
 */
#include "ide/shell/output_wnd.h"
#include "common/ui/qt_text.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QVBoxLayout>

#include "common/text/text.h"
#include "ide/shell/core/find_in_files.h"

namespace qx {
// build_ is declared before findPage_, so MakeList runs first; every widget gets this as parent.
COutputWnd::COutputWnd(QWidget* parent) : QTabWidget(parent), build_(MakeList()), findPage_(new QWidget(this)) {
    setObjectName(QStringLiteral("outputWnd"));
    setTabPosition(QTabWidget::South);
    setDocumentMode(true);
    addTab(build_, T("ide.300"));
    // The Find list is made when its tab is first shown or written to.
    auto* layout = new QVBoxLayout(findPage_);
    layout->setContentsMargins(0, 0, 0, 0);
    addTab(findPage_, T("ide.301"));
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (widget(index) == findPage_) FindList();
    });
}

QListWidget* COutputWnd::FindList() {
    // The first call makes the list and adds it to the layout the constructor gave findPage_;
    // later calls return the same list.
    if (!find_) {
        find_ = MakeList();
        findPage_->layout()->addWidget(find_);
        find_->show();  // at once, where its page shows already
    }
    return find_;
}

QListWidget* COutputWnd::MakeList() {
    auto* list = new QListWidget(this);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    list->setFont(mono);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Lines that ParseOutputLine does not turn into a place are ignored, so no signal is
        // emitted for them.
        if (auto place = ParseOutputLine(item->text().toStdString()))
            emit lineActivated(QString::fromStdString(place->path), place->line);
    });
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
        QMenu menu(this);
        QAction* copy = menu.addAction(T("menu.output_copy"));
        QAction* clear = menu.addAction(T("menu.output_clear"));
        QAction* hide = menu.addAction(T("menu.output_hide"));
        QAction* chosen = menu.exec(list->viewport()->mapToGlobal(pos));
        // Copy takes only the current item's text; with no current item nothing is copied.
        if (chosen == copy && list->currentItem()) QApplication::clipboard()->setText(list->currentItem()->text());
        if (chosen == clear) list->clear();
        if (chosen == hide) emit hideRequested();
    });
    return list;
}

QListWidget* COutputWnd::list(OutputList which) { return which == OutputList::Find ? FindList() : build_; }

void COutputWnd::AddLine(OutputList which, const QString& line) {
    QListWidget* l = list(which);
    l->addItem(line);
    // Every added line scrolls its list to the bottom, so the newest output is in view.
    l->scrollToBottom();
}

void COutputWnd::Clear(OutputList which) { list(which)->clear(); }

void COutputWnd::ShowList(OutputList which) { setCurrentWidget(which == OutputList::Find ? findPage_ : build_); }

}  // namespace qx
