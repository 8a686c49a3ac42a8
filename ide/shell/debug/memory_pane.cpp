// The memory pane: one hex grid per memory ("Code", "Data", "EEPCode"), rows of cells headed by
// the first cell's address. Only the rows on screen are read and filled.
#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>

#include "common/text/text.h"
#include "common/ui/qt_text.h"
#include "ide/shell/debug/debug_panes.h"

namespace qx {

// Each grid is built and wired here, but only Rebuild adds it as a tab. tables_ is indexed by the
// MemoryGrid value, and Shown, AimAtVisibleRows and FillGrid look grids up by that index.
CMemoryPane::CMemoryPane(DebugViews& views, QWidget* parent) : QTabWidget(parent), views_(views) {
    setObjectName(QStringLiteral("memoryPane"));
    setTabPosition(QTabWidget::South);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    for (MemoryGrid grid : {MemoryGrid::Code, MemoryGrid::Data, MemoryGrid::Eeprom}) {
        auto* table = new QTableWidget(this);
        table->setObjectName(QString::fromStdString("memoryGrid" + MemoryGridName(grid)));
        table->setFont(mono);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Rows have a fixed height taken from the monospace font, so rowAt in AimAtVisibleRows
        // turns viewport pixels into rows.
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        // Scrolling reads and fills only the rows that come into view.
        connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ReadVisible(); });
        connect(table, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem* item) { OnItemChanged(grid, item); });
        // The selected cell is row * columns + column; for example, row 2, column 5 of a 16-column
        // grid selects cell 37.
        connect(table, &QTableWidget::currentCellChanged, this, [this, grid, table](int row, int column) {
            if (row >= 0 && column >= 0)
                views_.Memory().Select(grid, static_cast<uint32_t>(row * table->columnCount() + column));
        });
        tables_[static_cast<std::size_t>(grid)] = table;
    }
    connect(this, &QTabWidget::currentChanged, this, [this] { ReadVisible(); });
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The third tab (EEPCode) carries the memory data menu.
        if (tabBar()->tabAt(pos) == 2 && dataMenu) dataMenu(tabBar()->mapToGlobal(pos));
    });
    // If the pane is not visible yet, this only sets stale_, and showEvent does the work later.
    Rebuild();
}

// A hidden pane only notes that its grids are out of date: laying out the address headers of
// every row is most of what the IDE would otherwise spend at start-up and on a chip change.
void CMemoryPane::Rebuild() {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    // filling_ keeps the currentChanged signal sent by clear and addTab from reading memory before
    // every grid has its rows.
    stale_ = false;
    filling_ = true;
    // QTabWidget::clear removes the pages without deleting them, and only the grids listed in
    // memory.Tabs() come back as tabs.
    clear();
    MemoryView& memory = views_.Memory();
    for (MemoryGrid grid : memory.Tabs()) {
        QTableWidget* table = tables_[static_cast<std::size_t>(grid)];
        const MemoryGridState& g = memory.Grid(grid);
        // At least one column, so the row count below never divides by zero.
        int columns = std::max(1, g.columns);
        // The row count rounds up; 100 cells in 16 columns make 7 rows, and the last row holds 4
        // cells.
        int rows = static_cast<int>((g.cells.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
        table->clearContents();
        table->setColumnCount(columns);
        table->setRowCount(rows);
        QStringList headers;
        for (int c = 0; c < columns; ++c) headers << QString::asprintf("%X", c);
        table->setHorizontalHeaderLabels(headers);
        QStringList addresses;
        // The row header is ShownAddress of the row's first cell, in at least four hex digits, not
        // the cell index itself.
        for (int r = 0; r < rows; ++r) addresses << QString::asprintf("%04X", static_cast<unsigned>(memory.ShownAddress(grid, static_cast<uint32_t>(r * columns))));
        table->setVerticalHeaderLabels(addresses);
        addTab(table, QString::fromStdString(MemoryGridName(grid)));
    }
    filling_ = false;
}

MemoryGrid CMemoryPane::Shown() const {
    for (MemoryGrid grid : {MemoryGrid::Code, MemoryGrid::Data, MemoryGrid::Eeprom})
        if (currentWidget() == tables_[static_cast<std::size_t>(grid)]) return grid;
    // When no grid is the current page (no tabs), Code is returned.
    return MemoryGrid::Code;
}

void CMemoryPane::showEvent(QShowEvent* event) {
    // A rebuild that was put off while hidden runs before the base class shows the pane.
    if (stale_) Rebuild();
    QTabWidget::showEvent(event);
}

void CMemoryPane::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    // A larger viewport can show rows that have not been read yet.
    ReadVisible();
}

void CMemoryPane::ReadVisible() {
    // Order matters: set the window, refresh the memory data, then fill only the shown grid from
    // it.
    if (!AimAtVisibleRows()) return;
    views_.Refresh(kRefreshMemory);
    FillGrid(Shown());
}

bool CMemoryPane::AimAtVisibleRows() {
    // Nothing is read during a fill, without a readable callback, when it answers false, or when
    // the grid has no rows.
    if (filling_ || !readable || !readable()) return false;
    MemoryGrid grid = Shown();
    QTableWidget* table = tables_[static_cast<std::size_t>(grid)];
    if (table->rowCount() == 0) return false;
    constexpr int kRowsUnlaidOut = 16;  // a grid not laid out yet reads its first rows
    int top = std::max(0, table->rowAt(0));
    int height = table->viewport()->height();
    // A viewport of at most one pixel is not laid out yet, so the first 16 rows are read.
    int bottom = height > 1 ? table->rowAt(height - 1) : top + kRowsUnlaidOut - 1;
    // rowAt returns -1 below the last row, so the window is clamped to the grid's end.
    if (bottom < 0 || bottom >= table->rowCount()) bottom = table->rowCount() - 1;
    const uint32_t columns = static_cast<uint32_t>(table->columnCount());
    views_.Memory().SetCurrent(grid);
    // For example, rows 3 to 12 of a 16-column grid set a window starting at cell 48 that is 160
    // cells long.
    views_.Memory().SetWindow(grid, static_cast<uint32_t>(top) * columns, static_cast<uint32_t>(bottom - top + 1) * columns);
    return true;
}

void CMemoryPane::Fill() {
    for (MemoryGrid grid : views_.Memory().Tabs()) FillGrid(grid);
}

// The cells of the grid's window as the data holds them.
void CMemoryPane::FillGrid(MemoryGrid grid) {
    QTableWidget* table = tables_[static_cast<std::size_t>(grid)];
    const MemoryGridState& g = views_.Memory().Grid(grid);
    const int columns = table->columnCount();
    if (columns == 0) return;
    filling_ = true;
    // Writability is checked once, at the window's first cell, and applies to every item this fill
    // creates.
    const bool writable = views_.Memory().IsWritable(grid, g.first);
    // A window that reaches past the data fills only the cells that exist.
    uint32_t end = std::min<uint32_t>(g.first + g.visible, static_cast<uint32_t>(g.cells.size()));
    for (uint32_t cell = g.first; cell < end; ++cell) {
        int r = static_cast<int>(cell) / columns, c = static_cast<int>(cell) % columns;
        QString text = QString::fromStdString(views_.Memory().CellText(grid, cell));
        QTableWidgetItem* item = table->item(r, c);
        // Items are created once and later only change their text, so setText's itemChanged is
        // ignored while filling_ is set.
        if (!item) {
            item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            if (!writable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(r, c, item);
        } else if (item->text() != text) {
            item->setText(text);
        }
    }
    filling_ = false;
}

void CMemoryPane::OnItemChanged(MemoryGrid grid, QTableWidgetItem* item) {
    // Changes made by FillGrid or Rebuild are not writes.
    if (filling_) return;
    QTableWidget* table = tables_[static_cast<std::size_t>(grid)];
    uint32_t cell = static_cast<uint32_t>(item->row() * table->columnCount() + item->column());
    views_.WriteMemoryCell(grid, cell, item->text().toStdString());
    // Without an edited callback, the grid is filled again at once.
    if (edited) edited();
    else FillGrid(grid);  // a refused text goes back to the value read last
}

}  // namespace qx
