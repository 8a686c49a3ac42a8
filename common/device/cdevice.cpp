/*
 * Holds the selected chip's state. Clear empties the per-chip tables. BuildChipHeader packs the
 * name, identifiers, option initial values and initial data into chipHeader. The option accessors
 * read and write option.values, the byte image indexed by word, which ComposeWords fills from the
 * chosen items.
 */
#include "common/device/cdevice.h"

#include <algorithm>

#include "common/device/option_rules.h"

namespace qx {

CDevice::CDevice() { BuildChipHeader(); }

// Assigning a freshly built device resets every member and rebuilds the blank header through the
// constructor.
void CDevice::Reset() { *this = CDevice(); }

void CDevice::Clear() {
    registerGroups.clear();
    pattern.clear();
    patSize = 0;
    writer = WriterBlock{};
    option.words.clear();
    option.optWords = 0;
    option.visibleItems = 0;
    option.values.fill(0);
    option.addresses.fill(0);
    // The RAM map belongs to the chip as well: a pair of the previous chip must not survive.
    ram.map.clear();
}

uint16_t BlankWordOf(int w) {
    // Width w gives w low ones: 8 gives 0xFF and 12 gives 0x0FFF. Zero or below gives 0, and 16 or
    // more gives 0xFFFF once cut to 16 bits. The 32 branch avoids a shift by the full width.
    uint32_t blank = w >= 32 ? 0xFFFFFFFFu : (w <= 0 ? 0u : (1u << w) - 1);
    return static_cast<uint16_t>(blank & 0xFFFF);
}

uint16_t CDevice::BlankWord() const { return BlankWordOf(rom.bitWidth); }

void CDevice::BuildChipHeader() {
    chipHeader.fill(0);
    // The seven leading spaces pad a short name, so "AB" is stored as "AB" followed by five
    // spaces.
    std::fill(chipHeader.begin(), chipHeader.begin() + 7, uint8_t{' '});
    const uint8_t blankHigh = static_cast<uint8_t>(BlankWord() >> 8);
    for (std::size_t k = 0; k < 16; ++k) {
        chipHeader[48 + 2 * k] = 0xFF;
        // The 16 byte pairs from offset 48 are prefilled with 0xFF and the high byte of the blank
        // word.
        chipHeader[49 + 2 * k] = blankHigh;
    }
    // The catalogue name, upper case, at most seven characters.
    std::string upper = ToUpperAscii(catalogueName);
    std::copy_n(upper.begin(), std::min<std::size_t>(upper.size(), 7), chipHeader.begin());
    chipHeader[7] = id.programSet;
    chipHeader[8] = static_cast<uint8_t>(id.chipId & 0xFF);
    chipHeader[9] = static_cast<uint8_t>(id.chipId >> 8);
    chipHeader[10] = static_cast<uint8_t>(id.memId & 0xFF);
    chipHeader[11] = static_cast<uint8_t>(id.memId >> 8);
    // Words 16 or more above OptStart have no place in the record.
    for (const stru_OptInfo& word : option.words) {
        int d = static_cast<int>(word.address) - option.optStart;
        // With OptStart 0x20, a word at 0x23 writes its initial value to byte 51.
        if (d >= 0 && d < 16) chipHeader[48 + static_cast<std::size_t>(d)] = static_cast<uint8_t>(word.initValue);
    }
    // Copies from offset 64 no more than initValueCount bytes, and never more than initValue
    // holds.
    std::copy_n(initValue.begin(), std::min(initValueCount, initValue.size()), chipHeader.begin() + 64);
}

int CDevice::ItemValue(int word, int item) const {
    // -1 marks an out-of-range word or item, and CurrentChoice passes it on instead of looking up
    // a choice.
    if (word < 0 || word >= static_cast<int>(option.words.size())) return -1;
    const auto& items = option.words[static_cast<std::size_t>(word)].items;
    if (item < 0 || item >= static_cast<int>(items.size())) return -1;
    return FieldValue(WordValue(word), items[static_cast<std::size_t>(item)]);
}

int CDevice::CurrentChoice(int word, int item) const {
    int value = ItemValue(word, item);
    if (value < 0) return -1;
    return ChoiceOfValue(option.words[static_cast<std::size_t>(word)].items[static_cast<std::size_t>(item)], value);
}

std::vector<uint16_t> CDevice::ComposeWords(const ChoiceSelection& selected) {
    std::vector<uint16_t> words = ComposeOptionWords(option.words, selected, IdeComposeRules());
    // Only each word's low byte is kept in option.values; words beyond its size are returned but
    // not stored.
    for (std::size_t w = 0; w < words.size() && w < option.values.size(); ++w)
        option.values[w] = static_cast<uint8_t>(words[w] & 0xFF);
    return words;
}

std::vector<ChoiceRef> CDevice::HiddenChoices(int word, int item, int choice) const {
    return HiddenChoicesAfter(option.words, word, item, choice);
}

bool CDevice::IsResetAddress(uint32_t address) const {
    return IsResetAddressOf(option.words, option.values, address);
}

void CDevice::SetWordValue(int word, uint8_t value) {
    // Indices outside 0..kMaxOptionWords-1 are ignored on write and read back as 0.
    if (word >= 0 && word < kMaxOptionWords) option.values[static_cast<std::size_t>(word)] = value;
}

uint8_t CDevice::WordValue(int word) const {
    if (word < 0 || word >= kMaxOptionWords) return 0;
    return option.values[static_cast<std::size_t>(word)];
}

bool CDevice::Load(const fs::path& install, std::string_view name, Host& host, std::string_view key) {
    return LoadDeviceDescription(*this, install, name, host, key);
}

}  // namespace qx
