// The read-only grid of configuration rows (item name, choice text) shown by the IDE's
// configuration pane and usable by Translator: no header, flat, every row read-only.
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
};

}  // namespace qx
