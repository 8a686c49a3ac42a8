/*
 * Holds the state of the configuration-words dialog and derives the rows for configuration panes.
 * The model keeps one Row per visible item of each word, listing which of the item's choices are
 * offered and which one is selected. Select applies the changed choice's hide key to every other
 * row and reports the rows that lost their selection. Compose turns the selections back into word
 * values through ComposeOptionWords. The row builders read each item's field from the word value
 * and list the choices that match it.
 */
#include "common/ui/option_model.h"

namespace qx {
namespace {

// Returns the position within entries, not the details index, of the last offered choice with that
// value, or -1 if none. If two choices share a value, the later one wins.
int LastChoiceOfValue(const stru_ItemInfo& item, const std::vector<int>& entries, int value) {
    int found = -1;
    for (std::size_t e = 0; e < entries.size(); ++e)
        if (item.details[static_cast<std::size_t>(entries[e])].value == value) found = static_cast<int>(e);
    return found;
}

}  // namespace

OptionDialogModel::OptionDialogModel(const std::vector<stru_OptInfo>& words, std::vector<uint16_t> values)
    : words_(words) {
    for (std::size_t w = 0; w < words.size(); ++w) {
        // A word with no supplied value starts from 0.
        uint16_t value = w < values.size() ? values[w] : 0;
        for (std::size_t i = 0; i < words[w].items.size(); ++i) {
            const stru_ItemInfo& item = words[w].items[i];
            if (!item.IsVisible()) continue;
            Row row{static_cast<int>(w), static_cast<int>(i), {}, 0};
            for (std::size_t c = 0; c < item.details.size(); ++c) row.entries.push_back(static_cast<int>(c));
            int pre = LastChoiceOfValue(item, row.entries, FieldValue(value, item));
            // An item with no choices gets -1, and a field value that matches no choice falls back
            // to the first entry.
            row.selected = row.entries.empty() ? -1 : (pre < 0 ? 0 : pre);
            rows_.push_back(std::move(row));
        }
    }
}

const stru_ItemInfo& OptionDialogModel::ItemOf(int row) const {
    const Row& r = rows_[static_cast<std::size_t>(row)];
    return words_[static_cast<std::size_t>(r.word)].items[static_cast<std::size_t>(r.item)];
}

int OptionDialogModel::SelectedValue(int row) const {
    const Row& r = rows_[static_cast<std::size_t>(row)];
    // -1 means nothing is selected; Compose skips such rows.
    if (r.selected < 0 || r.selected >= static_cast<int>(r.entries.size())) return -1;
    return ItemOf(row).details[static_cast<std::size_t>(r.entries[static_cast<std::size_t>(r.selected)])].value;
}

std::vector<std::string> OptionDialogModel::Select(int row, int entry) {
    std::vector<std::string> lost;
    if (row < 0 || row >= static_cast<int>(rows_.size())) return lost;
    Row& changed = rows_[static_cast<std::size_t>(row)];
    if (entry < 0 || entry >= static_cast<int>(changed.entries.size())) return lost;
    changed.selected = entry;
    const stru_ItemInfo& item = ItemOf(row);
    int c = ChoiceOfValue(item, SelectedValue(row));
    // When ChoiceOfValue gives a negative result, the key uses one past the last choice index, so
    // an item with 4 choices builds its key with 4.
    if (c < 0) c = static_cast<int>(item.details.size());
    const std::string key = HideKey(changed.word, changed.item, c);
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        if (static_cast<int>(k) == row) continue;
        Row& other = rows_[k];
        const stru_ItemInfo& otherItem = ItemOf(static_cast<int>(k));
        // The other row's value is read before its entries are cleared, because SelectedValue
        // looks it up through the old entries list.
        int remembered = SelectedValue(static_cast<int>(k));
        other.entries.clear();
        for (std::size_t ch = 0; ch < otherItem.details.size(); ++ch)
            if (!HideRuleMatches(otherItem.details[ch].hide, key)) other.entries.push_back(static_cast<int>(ch));
        // A row keeps its choice when the same value is still offered, possibly at a new position.
        // Otherwise it falls to the first remaining entry, or to -1 if every entry is hidden, and
        // its item name is reported as lost.
        int keep = LastChoiceOfValue(otherItem, other.entries, remembered);
        if (keep >= 0) {
            other.selected = keep;
            continue;
        }
        other.selected = other.entries.empty() ? -1 : 0;
        lost.push_back(otherItem.name);
    }
    return lost;
}

std::vector<uint16_t> OptionDialogModel::Compose(const ComposeRules& rules) const {
    ChoiceSelection selected(words_.size());
    // Items without a row (hidden items) and rows without a valid selection stay -1 in the
    // selection passed to ComposeOptionWords.
    for (std::size_t w = 0; w < words_.size(); ++w) selected[w].assign(words_[w].items.size(), -1);
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        const Row& r = rows_[k];
        int value = SelectedValue(static_cast<int>(k));
        if (value < 0) continue;
        selected[static_cast<std::size_t>(r.word)][static_cast<std::size_t>(r.item)] =
            ChoiceOfValue(ItemOf(static_cast<int>(k)), value);
    }
    return ComposeOptionWords(words_, selected, rules);
}

std::vector<ConfigRow> EditableConfigurationRows(const std::vector<stru_OptInfo>& words,
                                                 const std::vector<uint16_t>& values, OptionFlavour flavour) {
    std::vector<ConfigRow> rows;
    int modelRow = 0;
    for (std::size_t w = 0; w < words.size(); ++w) {
        uint16_t value = w < values.size() ? values[w] : 0;
        for (const stru_ItemInfo& item : words[w].items) {
            if (!item.IsVisible()) continue;
            std::vector<std::string> choices;
            for (const auto& choice : item.details) choices.push_back(choice.text);
            int field = FieldValue(value, item);
            bool any = false;
            for (std::size_t c = 0; c < item.details.size(); ++c) {
                if (item.details[c].value != field) continue;
                // Each choice whose value equals the field gives its own row, so two choices with
                // one value show the item twice, both with the same modelRow.
                rows.push_back({item.name, item.details[c].text, modelRow, choices, static_cast<int>(c)});
                any = true;
            }
            // The IDE flavour still lists an item whose field matches no choice, with an empty
            // value and choice -1; the Translator flavour drops it.
            if (!any && flavour == OptionFlavour::Ide) rows.push_back({item.name, "", modelRow, choices, -1});
            // modelRow counts visible items in the same order the OptionDialogModel constructor
            // builds its rows, so it indexes that model's rows.
            ++modelRow;
        }
    }
    return rows;
}

std::vector<ConfigRow> ConfigurationRows(const std::vector<stru_OptInfo>& words,
                                         const std::vector<uint16_t>& values, OptionFlavour flavour) {
    std::vector<ConfigRow> rows = EditableConfigurationRows(words, values, flavour);
    for (ConfigRow& r : rows) {
        // These rows carry no edit data. ConfigGrid makes a row editable only when modelRow is at
        // least 0 and choices is not empty.
        r.modelRow = r.choice = -1;
        r.choices.clear();
    }
    return rows;
}

std::vector<uint16_t> DeviceWordValues(const CDevice& device) {
    std::vector<uint16_t> values;
    for (std::size_t w = 0; w < device.option.words.size(); ++w) values.push_back(device.WordValue(static_cast<int>(w)));
    return values;
}

std::vector<ConfigRow> ConfigurationRows(const CDevice& device, OptionFlavour flavour) {
    return ConfigurationRows(device.option.words, DeviceWordValues(device), flavour);
}

std::string ConfigStatusText(const CDevice& device) {
    for (std::size_t w = 0; w < device.option.words.size(); ++w) {
        const stru_OptInfo& word = device.option.words[w];
        // Only the first word at address 0x8020 that has at least one item counts. The result is
        // the text of the last choice of its first item whose value equals the word value, or
        // empty when none does.
        if (word.address != 0x8020 || word.items.empty()) continue;
        int value = device.WordValue(static_cast<int>(w));
        std::string text;
        for (const auto& choice : word.items.front().details)
            if (choice.value == value) text = choice.text;
        return text;
    }
    return {};
}

}  // namespace qx
