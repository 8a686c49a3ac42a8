// The grid of configuration rows (item name, choice text). The IDE's configuration pane shows it
// read-only: no header, flat. Translator's configuration window puts the rows under one group row
// with the "Property"/"Value" header and makes the values editable in place: a row that carries
// its choices opens a drop-down list of them, and picking another choice emits choiceChosen
// (queued, so the receiver may rebuild the rows).
#pragma once

#include <QTreeWidget>
#include <vector>

#include "common/ui/option_model.h"

namespace qx {

class ConfigGrid : public QTreeWidget {
    Q_OBJECT
public:
    explicit ConfigGrid(QWidget* parent = nullptr);
    void setRows(const std::vector<ConfigRow>& rows);

    // Rows go under one expanded group row with this title; the header shows the two labels.
    void setGroup(const QString& title, const QString& property, const QString& value);
    // Values of rows with choices can be changed in place (off by default).
    void setEditable(bool editable);
    bool editable() const { return editable_; }
    // The row items (under the group when there is one), in row order.
    QTreeWidgetItem* rowItem(int row) const;
    int rowCount() const;

signals:
    // The user picked choice `choice` of the option row `modelRow` (ConfigRow::modelRow).
    void choiceChosen(int modelRow, int choice);

private:
    QTreeWidgetItem* group_ = nullptr;
    QString groupTitle_;
    bool editable_ = false;
};

}  // namespace qx
