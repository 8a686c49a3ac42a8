// The writer options page ("Save modify"), the burning-parameters page ("Save Modify") and the
// verify, program and blank-check switches.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "common/device/option_rules.h"
#include "common/platform/files.h"
#include "translator/job/burn_editors.h"
#include "translator/job/edit_job.h"

namespace qx::burn {

namespace {

// Negative and past-the-end addresses are both out of the block.
bool InBlock(const Bytes& block, int addr) {
    return addr >= 0 && static_cast<std::size_t>(addr) < block.size();
}

// Bits BitStart..BitEnd of byte addr take v: those bits are cleared, then bit BitStart + i is
// set for every set bit i of v.
void PutField(Bytes& block, const WriterOptionItem& item, int value) {
    if (!InBlock(block, item.addr)) return;
    uint8_t& b = block[static_cast<std::size_t>(item.addr)];
    // The cleared range is clamped to bits 0-7. For example, bitStart 2, bitEnd 3 and value 2
    // clear bits 2-3, then set bit 3.
    for (int bit = std::max(item.bitStart, 0); bit <= std::min(item.bitEnd, 7); ++bit)
        b &= static_cast<uint8_t>(~(1u << bit));
    for (int i = 0; item.bitStart + i <= 7; ++i)
        if (item.bitStart + i >= 0 && (value >> i & 1))
            b |= static_cast<uint8_t>(1u << (item.bitStart + i));
}

// A value is accepted only if it equals one of the item's listed choice values.
bool HasChoice(const WriterOptionItem& item, int value) {
    return std::any_of(item.choices.begin(), item.choices.end(),
                       [&](const auto& c) { return c.value == value; });
}

// Items with any of these flags never appear on the page and are skipped by SaveModify's main
// loop. Only the download-slot item is written there, in its own first pass.
bool PassedOver(const WriterOptionItem& item) {
    return item.fileDownloadSpace == 1 || item.blank == 1 || item.prgram == 1 || item.verify == 1 ||
           item.pat == 2 || item.erase == 2;
}

Status CheckOptionChanges(const TranslatorDevice& dev, const WriterOptionChanges& changes) {
    // Every change must name a page item by index and one of its choices. The first bad change
    // fails before any copy of the job is made.
    for (const auto& [index, value] : changes.values) {
        if (index < 0 || index >= static_cast<int>(dev.writerItems.size()) ||
            !IsOptionPageItem(dev.writerItems[static_cast<std::size_t>(index)]))
            return Status::Fail(TextF("tr.not_page_option", index));
        const WriterOptionItem& item = dev.writerItems[static_cast<std::size_t>(index)];
        if (!HasChoice(item, value))
            return Status::Fail(TextF("tr.bad_choice", item.nameEnu.c_str(), value));
    }
    // A requested download slot needs at least one slot item on the chip.
    if (changes.downloadSlot) {
        const bool hasSlot = std::any_of(dev.writerItems.begin(), dev.writerItems.end(),
                                         [](const auto& i) { return i.fileDownloadSpace == 1; });
        if (!hasSlot) return Status::Fail(Text("tr.no_slot_option"));
    }
    return {};
}

}  // namespace

// A page item is one that is neither fixed, reverse nor passed over.
bool IsOptionPageItem(const WriterOptionItem& item) {
    return !item.IsFixed() && !item.IsReverse() && !PassedOver(item);
}

int WriterOptionValue(const BurnJob& job, const WriterOptionItem& item) {
    // An item outside the block, or whose bitStart is outside 0-7, reads as 0.
    if (!InBlock(job.writerOptions, item.addr) || item.bitStart < 0 || item.bitStart > 7) return 0;
    // bitEnd is clamped into bitStart..7, so bitEnd below bitStart gives width 1. For example,
    // bitStart 2, bitEnd 4 and byte 0x1C give width 3 and value 7.
    const int width = std::clamp(item.bitEnd, item.bitStart, 7) - item.bitStart + 1;
    return (job.writerOptions[static_cast<std::size_t>(item.addr)] >> item.bitStart) &
           ((1 << width) - 1);
}

namespace {

// An item named "Reverse" sets bit BitStart of byte addr when bit RevBit of byte RevAddr is 0.
void ApplyReverse(Bytes& block, const WriterOptionItem& item) {
    if (!InBlock(block, item.revAddr) || !InBlock(block, item.addr) || item.revBit < 0 ||
        item.revBit > 7 || item.bitStart < 0 || item.bitStart > 7)
        return;
    // This only ever sets the bit, never clears it. The byte at revAddr is read as it stands at
    // this point in the item loop.
    if (!(block[static_cast<std::size_t>(item.revAddr)] >> item.revBit & 1))
        block[static_cast<std::size_t>(item.addr)] |= static_cast<uint8_t>(1u << item.bitStart);
}

// "Save modify": the download slot first, then every item not passed over, in WO_Item order.
void SaveModify(BurnJob& j, const TranslatorDevice& dev, const WriterOptionChanges& changes) {
    // Every slot item receives the slot value before the other items are written.
    for (const WriterOptionItem& item : dev.writerItems)
        if (item.fileDownloadSpace == 1 && changes.downloadSlot)
            PutField(j.writerOptions, item, *changes.downloadSlot);
    for (std::size_t i = 0; i < dev.writerItems.size(); ++i) {
        const WriterOptionItem& item = dev.writerItems[i];
        if (PassedOver(item)) continue;
        if (item.IsReverse()) {
            ApplyReverse(j.writerOptions, item);
        } else if (item.IsFixed()) {
            // Fixed items are forced to their first choice. A fixed item with no choices is left
            // as it is.
            if (!item.choices.empty()) PutField(j.writerOptions, item, item.choices[0].value);
        } else {
            // Unchanged page items are rewritten with their current value, read from the copy as
            // it stands in the loop.
            auto chosen = changes.values.find(static_cast<int>(i));
            PutField(j.writerOptions, item,
                     chosen != changes.values.end() ? chosen->second : WriterOptionValue(j, item));
        }
    }
}

}  // namespace

Status EditWriterOptions(BurnJob& job, const TranslatorDevice& dev,
                         const WriterOptionChanges& changes, const BurnEnvironment& env) {
    if (Status s = CheckOptionChanges(dev, changes); !s) return s;
    // Validation runs first, so a bad change never reaches the copy or the rebuild.
    return EditJob(job, dev, KeyMode::NewKey, env,
                   [&](BurnJob& j) { SaveModify(j, dev, changes); });
}

BurnParameters CurrentBurnParameters(const BurnJob& job) {
    // modifiable is the negation of NotModifiable, and the password flag comes from
    // PasswordRequired.
    return {job.PasswordRequired(), job.filePassword,   !job.NotModifiable(), job.buzzer,
            job.oldChipPassword,    job.newChipPassword};
}

Status EditBurnParameters(BurnJob& job, const TranslatorDevice& dev, const BurnParameters& p,
                          const BurnEnvironment& env) {
    // A required file password must be non-empty.
    if (p.passwordRequired && p.filePassword.empty()) return Status::Fail(Text("tr.101"));
    auto wrongLength = [&](const std::string& pw) {
        // An empty chip password is allowed. Any other must be exactly passWDSize characters, and
        // this is checked only when the chip enables passwords.
        return !pw.empty() && pw.size() != static_cast<std::size_t>(dev.passWDSize);
    };
    if (dev.passWDEn && (wrongLength(p.oldChipPassword) || wrongLength(p.newChipPassword)))
        return Status::Fail(TextF("tr.110", dev.passWDSize));
    return EditJob(job, dev, KeyMode::NewKey, env, [&](BurnJob& j) {
        j.buzzer = p.buzzer;
        // Both flags are cleared and then set from p, so they can be switched off as well as on.
        // All other header bits are kept.
        j.headerFlags = static_cast<uint8_t>(j.headerFlags & ~(kFlagPassword | kFlagNotModifiable));
        if (p.passwordRequired) j.headerFlags |= kFlagPassword;
        if (!p.modifiable) j.headerFlags |= kFlagNotModifiable;
        j.filePassword = p.filePassword;
        // On a chip without password support, the chip passwords in p are ignored and the job's
        // are kept.
        if (dev.passWDEn) {
            j.oldChipPassword = p.oldChipPassword;
            j.newChipPassword = p.newChipPassword;
        }
    });
}

Status EditComment(BurnJob& job, const TranslatorDevice& dev, const std::string& comment,
                   const BurnEnvironment& env) {
    return EditJob(job, dev, KeyMode::NewKey, env, [&](BurnJob& j) { j.comment = comment; });
}

Result<std::string> ToggleSwitch(BurnJob& job, const TranslatorDevice& dev, BurnSwitch which,
                                 const BurnEnvironment& env) {
    // The text key is chosen up front so the confirmation names the same switch that was flipped.
    const char* command = which == BurnSwitch::Verify    ? "tr.148"
                          : which == BurnSwitch::Program ? "tr.149"
                                                         : "tr.150";
    Status s = EditJob(job, dev, KeyMode::NewKey, env, [&](BurnJob& j) {
        bool& flag = which == BurnSwitch::Verify    ? j.verify
                     : which == BurnSwitch::Program ? j.programSwitch
                                                    : j.blankCheck;
        flag = !flag;
    });
    // A refusal or failed rebuild returns its error. Success returns the quoted switch name
    // followed by text 111.
    if (!s) return s.error();
    return Format("\"%s\"%s", Text(command).c_str(), Text("tr.111").c_str());
}

}  // namespace qx::burn

namespace qx::burn {

// There is one value per configuration word, read from option[address - optStart]. With optStart
// 0x2000, a word at 0x2003 reads option[3]. A word outside the block reads 0.
std::vector<uint16_t> JobWordValues(const BurnJob& job, const TranslatorDevice& dev) {
    std::vector<uint16_t> values;
    for (const stru_OptInfo& w : dev.words) {
        auto d = static_cast<std::size_t>(w.address - dev.optStart);
        values.push_back(d < job.option.size() ? job.option[d] : 0);
    }
    return values;
}

Status EditConfigurationWords(BurnJob& job, const TranslatorDevice& dev, const std::vector<uint16_t>& composed,
                              KeyMode mode, const BurnEnvironment& env) {
    // Unlike the other editors, the key mode is the caller's.
    return EditJob(job, dev, mode, env, [&](BurnJob& j) {
        for (const stru_OptInfo& w : dev.words) {
            auto d = static_cast<std::size_t>(w.address - dev.optStart);
            // Words outside the option block are skipped, and only the low byte of each composed
            // value is stored.
            if (d < j.option.size() && d < composed.size()) j.option[d] = static_cast<uint8_t>(composed[d]);
        }
    });
}

namespace {

std::optional<int> ChoiceNamed(const stru_ItemInfo& item, const std::string& choice) {
    // A case-insensitive name match wins first and gives the choice index.
    for (std::size_t c = 0; c < item.details.size(); ++c)
        if (EqualsNoCase(item.details[c].text, choice)) return static_cast<int>(c);
    char* end = nullptr;
    // strtol with base 0 also accepts "0x" hex and leading-zero octal: "0x3" gives 3, which is
    // then looked up among the values. An empty string or trailing characters fail.
    const long v = std::strtol(choice.c_str(), &end, 0);
    if (choice.empty() || *end != '\0') return std::nullopt;
    int c = ChoiceOfValue(item, static_cast<int>(v));
    return c < 0 ? std::nullopt : std::optional<int>(c);
}

}  // namespace

Status SetConfigurationItem(BurnJob& job, const TranslatorDevice& dev, const std::string& item,
                            const std::string& choice, const BurnEnvironment& env) {
    // Every item's current choice is recorded so that recomposing the words keeps all items but
    // the named one.
    const std::vector<uint16_t> values = JobWordValues(job, dev);
    ChoiceSelection selected(dev.words.size());
    std::string names;
    std::optional<std::pair<std::size_t, std::size_t>> named;
    for (std::size_t w = 0; w < dev.words.size(); ++w) {
        for (std::size_t i = 0; i < dev.words[w].items.size(); ++i) {
            const stru_ItemInfo& it = dev.words[w].items[i];
            const int current = ChoiceOfValue(it, FieldValue(values[w], it));
            // A current value that matches no choice is recorded as choice 0.
            selected[w].push_back(current < 0 ? 0 : current);
            // Hidden items keep their selection but cannot be named and are not listed in the
            // error.
            if (!it.IsVisible()) continue;
            names += (names.empty() ? "" : ", ") + it.name;
            // The first visible item whose name matches wins.
            if (!named && EqualsNoCase(it.name, item)) named = {w, i};
        }
    }
    // The error lists all visible item names, or "-" when there are none.
    if (!named) return Status::Fail(TextF("tr.ui.no_config_item", item.c_str(), names.empty() ? "-" : names.c_str()));
    const stru_ItemInfo& it = dev.words[named->first].items[named->second];
    auto c = ChoiceNamed(it, choice);
    if (!c) {
        std::string choices;
        for (const auto& d : it.details) choices += (choices.empty() ? "" : ", ") + d.text;
        // The error lists every choice text of the named item.
        return Status::Fail(TextF("tr.ui.no_config_choice", choice.c_str(), it.name.c_str(), choices.c_str()));
    }
    selected[named->first][named->second] = *c;
    // The words are rebuilt from the full selection with the translator compose rules and always
    // saved with a new key.
    return EditConfigurationWords(job, dev, ComposeOptionWords(dev.words, selected, TranslatorComposeRules(dev.optStart)),
                                  KeyMode::NewKey, env);
}

}  // namespace qx::burn
