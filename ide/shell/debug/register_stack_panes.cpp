// The register and stack panes: lists of the rows the views' data builds.
#include <QHeaderView>

#include "common/platform/profile.h"
#include "common/ui/qt_text.h"
#include "ide/shell/debug/debug_panes.h"

namespace qx {
namespace {

// These are the profile section and key under which the user's width of column 0 is kept.
constexpr const char* kRegisterSection = "RegisterView";
constexpr const char* kColumnKey = "Column1";
// This is the only column whose cells can be edited.
constexpr int kHexColumn = 2;

QTableWidgetItem* ReadOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The headers are text keys translated with T, and the column count follows the number of keys.
void PrepareList(QTableWidget& list, std::initializer_list<const char*> headers) {
    list.setColumnCount(static_cast<int>(headers.size()));
    QStringList labels;
    for (const char* key : headers) labels << T(key);
    list.setHorizontalHeaderLabels(labels);
    list.verticalHeader()->hide();
    list.verticalHeader()->setDefaultSectionSize(list.fontMetrics().height() + 4);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.horizontalHeader()->setStretchLastSection(true);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    list.setFont(mono);
}

}  // namespace

CRegisterPane::CRegisterPane(DebugViews& views, QWidget* parent) : QTableWidget(parent), views_(views) {
    setObjectName(QStringLiteral("registerPane"));
    PrepareList(*this, {"views.col_address", "views.col_sfr_name", "views.col_hex", "views.col_bin"});
    // A click on an editable "Hex" cell opens its editor; the other cells are read-only.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) {
        QTableWidgetItem* cell = item(row, column);
        // One click opens the editor, but only on a non-empty Hex cell that Fill left editable.
        if (column == kHexColumn && cell && !cell->text().isEmpty() && (cell->flags() & Qt::ItemIsEditable)) editItem(cell);
    });
    // The widths are given in widths of the digit 0, so they scale with the font.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    setColumnWidth(1, 10 * digit);
    setColumnWidth(2, 8 * digit);  // a six-digit program counter and the cell's margins
    int width = UserProfile(kIdeProfileKey).GetInt(kRegisterSection, kColumnKey, 0);
    // When no saved width exists (0), column 0 gets eight digits.
    setColumnWidth(0, width > 0 ? width : 8 * digit);
    // Every resize of column 0 is saved to the profile at once; the other columns are not saved.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [](int section, int, int size) {
        if (section != 0) return;
        UserProfile profile(kIdeProfileKey);
        profile.SetInt(kRegisterSection, kColumnKey, size);
        (void)profile.Save();  // a column width is not worth a message
    });
    connect(this, &QTableWidget::itemChanged, this, &CRegisterPane::OnItemChanged);
    Fill();
}

void CRegisterPane::Fill() {
    // setItem sends itemChanged, and filling_ keeps OnItemChanged from taking the fill as an edit.
    filling_ = true;
    const auto& rows = views_.Registers().Rows();
    setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int r = static_cast<int>(i);
        const RegisterRow& row = rows[i];
        setItem(r, 0, ReadOnly(QString::fromStdString(row.address)));
        setItem(r, 1, ReadOnly(QString::fromStdString(row.name)));
        auto* hex = new QTableWidgetItem(QString::fromStdString(row.hex));
        // The Hex cell stays editable only when the view reports its row as editable.
        if (!views_.Registers().IsEditable(i)) hex->setFlags(hex->flags() & ~Qt::ItemIsEditable);
        setItem(r, kHexColumn, hex);
        setItem(r, 3, ReadOnly(QString::fromStdString(row.bin)));
    }
    filling_ = false;
}

void CRegisterPane::OnItemChanged(QTableWidgetItem* item) {
    // Only Hex edits are written, and the row index is passed as the view's register row.
    if (filling_ || item->column() != kHexColumn) return;
    views_.WriteRegister(static_cast<std::size_t>(item->row()), item->text().toStdString());
    if (edited) edited();
    else Fill();  // a refused text goes back to the value read last
}

CStackPane::CStackPane(DebugViews& views, QWidget* parent) : QTableWidget(parent), views_(views) {
    setObjectName(QStringLiteral("stackPane"));
    PrepareList(*this, {"views.col_level", "views.col_return"});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    Fill();
}

// Every item is read-only, and the rows are rebuilt whole from the stack view on each call.
void CStackPane::Fill() {
    const auto& rows = views_.Stack().Rows();
    setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        setItem(static_cast<int>(i), 0, ReadOnly(QString::fromStdString(rows[i].level)));
        setItem(static_cast<int>(i), 1, ReadOnly(QString::fromStdString(rows[i].returnAddr)));
    }
}

}  // namespace qx
