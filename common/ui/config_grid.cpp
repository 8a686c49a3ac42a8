#include "common/ui/config_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>

namespace qx {
namespace {

constexpr int kChoicesRole = Qt::UserRole + 1;  // QStringList: the row's choices
constexpr int kChoiceRole = Qt::UserRole + 2;   // int: index of the shown choice
constexpr int kModelRowRole = Qt::UserRole + 3;  // int: ConfigRow::modelRow

// The drop-down editor of a value cell: the row's choices, the shown one selected. Picking an
// entry commits at once; a different choice is reported through the grid's signal.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    explicit ChoiceDelegate(ConfigGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const QStringList choices = index.data(kChoicesRole).toStringList();
        if (index.column() != 1 || choices.isEmpty()) return nullptr;
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("configChoice"));
        combo->addItems(choices);
        connect(combo, &QComboBox::activated, this, [this, combo] {
            auto* self = const_cast<ChoiceDelegate*>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(kChoiceRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const int choice = combo->currentIndex();
        if (choice < 0 || choice == index.data(kChoiceRole).toInt()) return;
        model->setData(index, combo->currentText());
        model->setData(index, choice, kChoiceRole);
        const int modelRow = index.data(kModelRowRole).toInt();
        // Queued: the receiver rebuilds the rows, which must not happen inside the editor's close.
        QMetaObject::invokeMethod(grid_, [g = grid_, modelRow, choice] { emit g->choiceChosen(modelRow, choice); },
                                  Qt::QueuedConnection);
    }

private:
    ConfigGrid* grid_;
};

}  // namespace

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

void ConfigGrid::setGroup(const QString& title, const QString& property, const QString& value) {
    groupTitle_ = title;
    setHeaderLabels({property, value});
    setHeaderHidden(false);
    setRootIsDecorated(true);
}

void ConfigGrid::setEditable(bool editable) {
    if (editable == editable_) return;
    editable_ = editable;
    if (editable && !itemDelegateForColumn(1)) {
        setItemDelegateForColumn(1, new ChoiceDelegate(this));
        // A click on the name or the value opens the value's list.
        connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            if (editable_ && (item->flags() & Qt::ItemIsEditable)) editItem(item, 1);
        });
    }
    setEditTriggers(editable ? QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                                   QAbstractItemView::EditKeyPressed
                             : QAbstractItemView::NoEditTriggers);
}

void ConfigGrid::setRows(const std::vector<ConfigRow>& rows) {
    clear();
    group_ = nullptr;
    if (!groupTitle_.isEmpty()) {
        group_ = new QTreeWidgetItem(this);
        group_->setText(0, groupTitle_);
        group_->setFirstColumnSpanned(true);
    }
    for (const auto& r : rows) {
        auto* item = group_ ? new QTreeWidgetItem(group_) : new QTreeWidgetItem(this);
        item->setText(0, QString::fromStdString(r.name));
        item->setText(1, QString::fromStdString(r.value));
        item->setToolTip(1, item->text(1));
        if (r.modelRow >= 0 && !r.choices.empty()) {
            QStringList choices;
            for (const auto& c : r.choices) choices << QString::fromStdString(c);
            item->setData(1, kChoicesRole, choices);
            item->setData(1, kChoiceRole, r.choice);
            item->setData(1, kModelRowRole, r.modelRow);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
    }
    if (group_) group_->setExpanded(true);
}

QTreeWidgetItem* ConfigGrid::rowItem(int row) const {
    return group_ ? group_->child(row) : topLevelItem(row);
}

int ConfigGrid::rowCount() const { return group_ ? group_->childCount() : topLevelItemCount(); }

}  // namespace qx
