/*
 * Holds the configuration-word rules: item masks and field values, composing words from selected
 * choices, hide rules between choices and the reset-address check. Each works on a stru_OptInfo
 * vector plus either a choice selection or the current word values, and keeps no state of its own.
 * Composition fills a zeroed result word by word, so Reverse items see only words composed before
 * theirs.
 */
#include "common/device/option_rules.h"

#include "common/platform/files.h"
#include "common/text/text.h"

namespace qx {
namespace {

// Guards the 32-bit shift: LowBits(3) is 0x7, and counts of 32 or more give all ones.
uint32_t LowBits(unsigned count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

// The value of choice `choice` of an item, or 0 when there is none.
uint16_t ChoiceValue(const stru_ItemInfo& item, int choice) {
    if (choice < 0 || choice >= static_cast<int>(item.details.size())) return 0;
    return item.details[static_cast<std::size_t>(choice)].value;
}

int SelectedChoice(const ChoiceSelection& selected, std::size_t w, std::size_t i) {
    if (w >= selected.size() || i >= selected[w].size()) return -1;
    return selected[w][i];
}

// Index of word w in the composed result; -1 when it has no place there.
int ResultIndex(const stru_OptInfo& word, std::size_t w, const ComposeRules& rules) {
    // By address, the slot is address minus optStart, so with optStart 0x10 address 0x12 lands in
    // slot 2; offsets outside 0..15 are skipped.
    if (!rules.indexByAddress) return static_cast<int>(w);
    int d = static_cast<int>(word.address) - rules.optStart;
    return (d >= 0 && d < kMaxOptionWords) ? d : -1;
}

void SetBit(uint16_t& word, unsigned bit) {
    if (bit < 16) word = static_cast<uint16_t>(word | (1u << bit));
}

// Puts the bits of v into bits BitStart..BitEnd of `word`.
void PlaceField(uint16_t& word, const stru_ItemInfo& item, uint16_t v) {
    // Bit b takes bit (b - bitStart) of v, so bits of v beyond the field width are dropped: bits
    // 2..3 with v 3 add 0x0C. Bits are only set, never cleared, which relies on the zeroed result.
    for (unsigned b = item.bitStart; b <= item.bitEnd && b < 16; ++b)
        if ((v >> (b - item.bitStart)) & 1u) SetBit(word, b);
}

}  // namespace

bool stru_ItemInfo::IsFixed() const { return EqualsNoCase(name, "Fixed"); }
bool stru_ItemInfo::IsReverse() const { return EqualsNoCase(name, "Reverse"); }

uint8_t ItemMask(const stru_ItemInfo& item) {
    // Bits 2..4 give 0x1F & ~0x03 = 0x1C; the mask is cut to 8 bits, so fields above bit 7 mask to
    // 0.
    uint32_t mask = LowBits(item.bitEnd + 1u) & ~LowBits(item.bitStart);
    return static_cast<uint8_t>(mask & 0xFF);
}

int FieldValue(uint16_t wordValue, const stru_ItemInfo& item) {
    if (item.bitStart >= 16) return 0;
    // Word 0x14 with bits 2..4 gives (0x14 & 0x1C) >> 2 = 5.
    return (wordValue & ItemMask(item)) >> item.bitStart;
}

int ChoiceOfValue(const stru_ItemInfo& item, int value) {
    for (std::size_t c = 0; c < item.details.size(); ++c)
        if (item.details[c].value == value) return static_cast<int>(c);
    return -1;
}

int CountVisibleItems(const std::vector<stru_OptInfo>& words) {
    int count = 0;
    for (const stru_OptInfo& word : words)
        for (const stru_ItemInfo& item : word.items) count += item.IsVisible() ? 1 : 0;
    return count;
}

std::vector<uint16_t> ComposeOptionWords(const std::vector<stru_OptInfo>& words,
                                         const ChoiceSelection& selected, const ComposeRules& rules) {
    // By address the result has 16 slots; otherwise it has one per word, in declaration order.
    std::vector<uint16_t> out(rules.indexByAddress ? kMaxOptionWords : words.size(), 0);
    for (std::size_t w = 0; w < words.size(); ++w) {
        int index = ResultIndex(words[w], w, rules);
        if (index < 0) continue;
        uint16_t& target = out[static_cast<std::size_t>(index)];
        const auto& items = words[w].items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const stru_ItemInfo& item = items[i];
            if (item.IsReverse()) {
                // The source word is read as composed so far; later words are still 0.
                int src = static_cast<int>(item.revAddr) - 48;
                uint16_t source = (src >= 0 && src < static_cast<int>(out.size())) ? out[static_cast<std::size_t>(src)] : 0;
                // A revBit of 16 or more counts as clear; RevAddr 49 with RevBit 3 reads bit 3 of
                // slot 1, and a clear bit sets the target bit at BitStart or BitEnd as the rules
                // choose.
                bool clear = item.revBit >= 16 || ((source >> item.revBit) & 1u) == 0;
                if (clear) SetBit(target, rules.reverseSetsBitStart ? item.bitStart : item.bitEnd);
                continue;
            }
            // A "Fixed" item without choices fixes nothing (its bits stay 0).
            int choice = item.IsFixed() ? 0 : SelectedChoice(selected, w, i);
            // Fixed items use choice 0; other items without a selection get -1, whose value 0
            // leaves the field clear.
            PlaceField(target, item, ChoiceValue(item, choice));
        }
    }
    return out;
}

// Word 1, item 2, choice 0 gives "1_2_0".
std::string HideKey(int word, int item, int choice) { return Format("%d_%d_%d", word, item, choice); }

bool HideRuleMatches(std::string_view rule, std::string_view key) {
    std::size_t pos = 0;
    // Compares whole comma-separated tokens without trimming, so "1_2_0, 1_3_1" does not match
    // "1_3_1"; the loop ends once pos passes the end after the last token.
    while (pos <= rule.size()) {
        std::size_t end = rule.find(',', pos);
        if (end == std::string_view::npos) end = rule.size();
        if (rule.substr(pos, end - pos) == key) return true;
        pos = end + 1;
    }
    return false;
}

std::vector<ChoiceRef> HiddenChoicesAfter(const std::vector<stru_OptInfo>& words, int word,
                                          int item, int choice) {
    std::vector<ChoiceRef> hidden;
    const std::string key = HideKey(word, item, choice);
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t i = 0; i < words[w].items.size(); ++i) {
            const stru_ItemInfo& other = words[w].items[i];
            // Fixed and Reverse items are never reported, and an item's own choices never hide
            // each other.
            if (!other.IsVisible() || (static_cast<int>(w) == word && static_cast<int>(i) == item)) continue;
            for (std::size_t c = 0; c < other.details.size(); ++c)
                if (HideRuleMatches(other.details[c].hide, key))
                    hidden.push_back({static_cast<int>(w), static_cast<int>(i), static_cast<int>(c)});
        }
    }
    return hidden;
}

namespace {

// Every choice of words[w].items[i] whose value equals the item's current field value (a
// catalogue may list one value under several settings).
std::vector<const stru_ItemDetailInfo*> MatchingChoices(const std::vector<stru_OptInfo>& words,
                                                        std::span<const uint8_t> values, std::size_t w, std::size_t i) {
    std::vector<const stru_ItemDetailInfo*> found;
    if (w >= words.size() || i >= words[w].items.size()) return found;
    const stru_ItemInfo& item = words[w].items[i];
    // A word beyond `values` reads as 0.
    uint16_t value = w < values.size() ? values[w] : 0;
    int field = FieldValue(value, item);
    for (const stru_ItemDetailInfo& detail : item.details)
        if (detail.value == field) found.push_back(&detail);
    return found;
}

}  // namespace

bool IsResetAddressOf(const std::vector<stru_OptInfo>& words, std::span<const uint8_t> values,
                      uint32_t address) {
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t i = 0; i < words[w].items.size(); ++i) {
            // Only items with ResetBit 1 take part, judged by the choices matching their current
            // field.
            if (words[w].items[i].resetBit != 1) continue;
            for (const stru_ItemDetailInfo* choice : MatchingChoices(words, values, w, i)) {
                // ResetType 0 compares the choice's own ResetVal; ResetType 1 defers to the
                // choices currently matching item ResetItem of word ResetOption; other types never
                // match. ResetVal has 16 bits, so addresses above 0xFFFF never match.
                if (choice->resetType == 0 && choice->resetVal == address) return true;
                if (choice->resetType != 1) continue;
                auto others = MatchingChoices(words, values, static_cast<std::size_t>(choice->resetOption),
                                              static_cast<std::size_t>(choice->resetItem));
                for (const stru_ItemDetailInfo* other : others)
                    if (other->resetVal == address) return true;
            }
        }
    }
    return false;
}

}  // namespace qx
