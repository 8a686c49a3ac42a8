// The configuration-word rules shared by the IDE's device model and the burn-file manager's
// per-chip records: the bit field of an item, the current choice, composing words from
// choices, hide rules and reset addresses. Pure functions over the option words; they never
// fail (out-of-range references read as "no value" / "no match").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/device/cdevice.h"

namespace qx {

// How composed words are indexed and which bit a "Reverse" item sets.
//  IDE:        by the word's position; "Reverse" sets bit BitEnd.
//  Translator: by (word address - OptStart); "Reverse" sets bit BitStart.
struct ComposeRules {
    bool indexByAddress = false;
    int optStart = 0;
    bool reverseSetsBitStart = false;
};
inline ComposeRules IdeComposeRules() { return {}; }
inline ComposeRules TranslatorComposeRules(int optStart) { return {true, optStart, true}; }

// The item's field mask (2^(BitEnd+1) - 2^BitStart) taken as 8 bits.
uint8_t ItemMask(const stru_ItemInfo& item);
// (word AND mask) >> BitStart.
int FieldValue(uint16_t wordValue, const stru_ItemInfo& item);
// The first choice whose value equals `value`; -1 when none does.
int ChoiceOfValue(const stru_ItemInfo& item, int value);
// Number of items named neither "Fixed" nor "Reverse".
int CountVisibleItems(const std::vector<stru_OptInfo>& words);

// Composes the words from the selected choices ([word][item] -> choice, -1 none). The result
// has one entry per word (IDE) or 16 entries indexed by address - OptStart (Translator).
// A "Reverse" item whose source word lies outside the result reads that word as 0.
std::vector<uint16_t> ComposeOptionWords(const std::vector<stru_OptInfo>& words,
                                         const ChoiceSelection& selected, const ComposeRules& rules);

// "%d_%d_%d" of word, item (all items counted) and choice.
std::string HideKey(int word, int item, int choice);
// True when one comma-separated element of `rule` equals `key` exactly.
bool HideRuleMatches(std::string_view rule, std::string_view key);
// After a change of (word, item, choice): the choices of every other visible item whose hide
// rule names the key of that change.
std::vector<ChoiceRef> HiddenChoicesAfter(const std::vector<stru_OptInfo>& words, int word,
                                          int item, int choice);

// True when `address` is a reset address under the current word values (values[w] is the
// current value of word w).
bool IsResetAddressOf(const std::vector<stru_OptInfo>& words, std::span<const uint8_t> values,
                      uint32_t address);

}  // namespace qx
