// COutputWnd: the output pane with its "Build" and "Find" lists. A double-click on a line of
// the form "path:line:..." asks for that place (lineActivated); the lists' context menu offers
// Copy, Clear and Hide.
#pragma once

#include <QListWidget>
#include <QTabWidget>

#include "common/host/host.h"

namespace qx {

class COutputWnd : public QTabWidget {
    Q_OBJECT
public:
    explicit COutputWnd(QWidget* parent = nullptr);

    QListWidget* list(OutputList which);
    void AddLine(OutputList which, const QString& line);
    void Clear(OutputList which);
    void ShowList(OutputList which);

signals:
    void lineActivated(const QString& path, int line);
    void hideRequested();

private:
    QListWidget* MakeList();
    QListWidget* FindList();
    QListWidget* build_;
    QWidget* findPage_;  // holds the Find list once made
    QListWidget* find_ = nullptr;
};

}  // namespace qx
