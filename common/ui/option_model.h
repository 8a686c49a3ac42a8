// The model behind the configuration-words dialog and pane, shared by IDE and Translator:
// the walk over visible option items, the preselection from a word value, the rebuilding of
// the other lists after a change (hide rules), composing the words, and the read-only rows of
// the configuration pane. Qt-free; nothing here fails (out-of-range input reads as "no value").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/device/cdevice.h"
#include "common/device/option_rules.h"

namespace qx {

enum class OptionFlavour { Ide, Translator };

class OptionDialogModel {
public:
    struct Row {
        int word = 0;
        int item = 0;                // within the word, all items counted
        std::vector<int> entries;    // choice indices shown in the list, in list order
        int selected = 0;            // index into entries; -1 for an empty list
    };

    // `values`: the working word values, one per word in word order (low 8 bits significant).
    OptionDialogModel(const std::vector<stru_OptInfo>& words, std::vector<uint16_t> values);

    const std::vector<Row>& rows() const { return rows_; }
    const stru_ItemInfo& ItemOf(int row) const;
    int SelectedValue(int row) const;  // -1 for an empty list

    // The user chose list entry `entry` of row `row`. Every other row is rebuilt with the hide
    // rule of the change; returns the names of the items whose value was lost (in row order).
    std::vector<std::string> Select(int row, int entry);

    // The composed words (one per word, IDE; indexed by address - optStart, Translator).
    std::vector<uint16_t> Compose(const ComposeRules& rules) const;

    // The dialog's geometry: height for the visible rows.
    static int DialogHeight(int rows) { return 30 * rows + 130; }

private:
    const std::vector<stru_OptInfo>& words_;
    std::vector<Row> rows_;
};

struct ConfigRow {
    std::string name;
    std::string value;
    // Rows that can be changed in place: the option row of OptionDialogModel (walk order), the
    // item's choice texts and the index of the shown one. -1 / empty for read-only rows.
    int modelRow = -1;
    std::vector<std::string> choices;
    int choice = -1;
};

// The configuration pane's rows. IDE: one row per matching choice, an empty value when none
// matches; Translator: no row when none matches.
std::vector<ConfigRow> ConfigurationRows(const std::vector<stru_OptInfo>& words,
                                         const std::vector<uint16_t>& values, OptionFlavour flavour);
std::vector<ConfigRow> ConfigurationRows(const CDevice& device, OptionFlavour flavour);
// The same rows carrying their choices, for a grid that edits in place.
std::vector<ConfigRow> EditableConfigurationRows(const std::vector<stru_OptInfo>& words,
                                                 const std::vector<uint16_t>& values, OptionFlavour flavour);

// The status-bar text for the word at 0x8020: the last choice of its first item whose value
// equals the whole word value; empty when there is no such word or choice.
std::string ConfigStatusText(const CDevice& device);

// The current word values of a device, one per word.
std::vector<uint16_t> DeviceWordValues(const CDevice& device);

}  // namespace qx
