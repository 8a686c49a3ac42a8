// The four debug views as window panes over the views' data (DebugViews): the register list,
// the stack list, the memory view's hex grids and the watch view's three tree lists. A pane
// shows what the data holds (Fill) and hands every in-place edit to the data, which writes it to
// the emulator and reads the views again; `edited` then tells the owner to fill every pane.
// The memory grids read only the rows on screen: scrolling or resizing reads the new window.
#pragma once

#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <array>
#include <functional>

#include "ide/emulator/views/view_refresh.h"

namespace qx {

// Shared by the panes: called after an edit reached the data (fill every pane again).
using PaneEdited = std::function<void()>;

class CRegisterPane : public QTableWidget {
    Q_OBJECT
public:
    CRegisterPane(DebugViews& views, QWidget* parent = nullptr);
    void Fill();
    PaneEdited edited;

private:
    void OnItemChanged(QTableWidgetItem* item);
    DebugViews& views_;
    bool filling_ = false;
};

class CStackPane : public QTableWidget {
    Q_OBJECT
public:
    CStackPane(DebugViews& views, QWidget* parent = nullptr);
    void Fill();

private:
    DebugViews& views_;
};

class CMemoryPane : public QTabWidget {
    Q_OBJECT
public:
    CMemoryPane(DebugViews& views, QWidget* parent = nullptr);
    // After a chip change: the tabs and grid sizes of the device.
    void Rebuild();
    void Fill();
    // Reads the rows on screen of the shown grid (nothing while the target runs).
    void ReadVisible();
    // Points the memory view at the rows on screen of the shown grid without reading; false when
    // nothing may or can be read now.
    bool AimAtVisibleRows();
    QTableWidget* GridTable(MemoryGrid grid) const { return tables_[static_cast<std::size_t>(grid)]; }
    PaneEdited edited;
    // Whether the emulator may be read now (the program is halted and the pane shown).
    std::function<bool()> readable;
    // The memory data menu (EEPROM data files); the owner fills it.
    std::function<void(const QPoint& global)> dataMenu;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MemoryGrid Shown() const;
    void FillGrid(MemoryGrid grid);
    void OnItemChanged(MemoryGrid grid, QTableWidgetItem* item);
    DebugViews& views_;
    std::array<QTableWidget*, kMemoryGrids> tables_{};
    bool filling_ = false;
    bool stale_ = false;  // the grids wait for the pane to be shown
};

class CWatchPane : public QTabWidget {
    Q_OBJECT
public:
    CWatchPane(DebugViews& views, QWidget* parent = nullptr);
    void Fill();
    QTreeWidget* Tree(std::size_t tab) const { return trees_[tab]; }
    PaneEdited edited;
    // Whether the emulator may be read now (the program is halted and the pane shown).
    std::function<bool()> readable;
    // The context menu ("Clear all", "Hexadecimal Display"); the owner fills it.
    std::function<void(const QPoint& global)> contextMenu;

private:
    void OnItemChanged(QTreeWidgetItem* item, int column);
    DebugViews& views_;
    std::array<QTreeWidget*, kWatchTabs> trees_{};
    bool filling_ = false;
};

}  // namespace qx
