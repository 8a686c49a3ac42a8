// The editors of the burn job: fills, burn ranges, rolling code, OS-test pins, writer options,
// burning parameters and the three switches.
// Every editor checks its input first; on an error it returns a failed Status whose message is
// the text to show, and the job is unchanged. A job marked not modifiable refuses every edit.
// A confirmed change ends in RebuildImage (NewKey, except EditRanges: KeepKey).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "translator/job/burn_job.h"

namespace qx::burn {

enum class ImageKind { Program, Eeprom };

// Area fill: `count` bytes from `start` take `value` (count 0: text 102); bytes past the end
// of the image are dropped.
Status FillArea(BurnJob& job, const TranslatorDevice& dev, ImageKind kind, uint8_t value,
                uint32_t start, uint32_t count, const BurnEnvironment& env);
// BIN fill: the whole file at `start`, cut at the end of the image.
Status FillFromBin(BurnJob& job, const TranslatorDevice& dev, ImageKind kind, const fs::path& file,
                   uint32_t start, const BurnEnvironment& env);
// HEX fill: every data record at its address (types 2 and 4 honoured); addresses past the
// image are dropped. A malformed file is refused with the reader's message naming the line.
Status FillFromHex(BurnJob& job, const TranslatorDevice& dev, ImageKind kind, const fs::path& file,
                   const BurnEnvironment& env);

// Burn ranges, in display units (bytes for display width 1, words for width 2).
enum class RangeColumn { Start, End };
struct RangeRow {
    std::optional<uint32_t> start, end;  // nullopt: the cell is empty
    bool operator==(const RangeRow&) const = default;
};
// The check when a cell edit ends: the value as it goes back into the cell (clamped to the
// image), or texts 156, 157 or 158.
Result<uint32_t> CheckRangeCell(RangeColumn column, int width, uint32_t pageSize,
                                uint32_t imageSize, uint32_t value);
// The rows the range dialog opens with: every record whose program flag is non-zero.
std::vector<RangeRow> CurrentRangeRows(const BurnJob& job, const TranslatorDevice& dev);
// OK of the range dialog: texts 159 and 160 (and the cell checks); then one record per row,
// gap records for the uncovered parts, the EEPROM-programming flag, a KeepKey rebuild.
Status EditRanges(BurnJob& job, const TranslatorDevice& dev, const std::vector<RangeRow>& rows,
                  bool loadEeprom, const BurnEnvironment& env);

struct RollingCodeSettings {
    bool enabled = false;
    int area = 0;          // index of the ROLLING_SET item
    int addressCount = 1;  // 1-4
    std::array<uint32_t, 4> addresses{};
    uint32_t initialValue = 0;
    int step = 0;  // 0-255
};
RollingCodeSettings CurrentRollingCode(const BurnJob& job, const TranslatorDevice& dev);
// Text 165 for an address at or past the program image size.
Status EditRollingCode(BurnJob& job, const TranslatorDevice& dev, const RollingCodeSettings& s,
                       const BurnEnvironment& env);

struct OsPinSettings {
    bool enabled = false;
    int pinCount = 0;   // 8, 10, 14, 16, 18, 20, 24, 28; 0: none chosen
    uint32_t pins = 0;  // bit p - 1 for chip pin p (1-28)
};
// The pin-count code of the OS-test block (28 pins: 3 ... 8 pins: 10); 0 for none or another count.
int OsPinCountCode(int pinCount);
int OsPinCountOfCode(int code);
OsPinSettings CurrentOsPins(const BurnJob& job);
Status EditOsPins(BurnJob& job, const TranslatorDevice& dev, const OsPinSettings& s,
                  const BurnEnvironment& env);

// Writer options. The options page shows every item except "Fixed", "Reverse" and those whose
// FileDownloadSpace, Blank, Prgram or Verify is 1 or whose PAT or Erase is 2.
bool IsOptionPageItem(const WriterOptionItem& item);
// Bits BitStart..BitEnd of byte addr of the block (0 when addr lies outside it).
int WriterOptionValue(const BurnJob& job, const WriterOptionItem& item);
struct WriterOptionChanges {
    std::map<int, int> values;        // WO_Item index -> chosen value
    std::optional<int> downloadSlot;  // the FileDownloadSpace option; 0xFF: first free slot
};
// "Save modify": the download slot first, then every item not passed over in WO_Item order.
Status EditWriterOptions(BurnJob& job, const TranslatorDevice& dev,
                         const WriterOptionChanges& changes, const BurnEnvironment& env);

struct BurnParameters {
    bool passwordRequired = false;
    std::string filePassword;
    bool modifiable = true;
    bool buzzer = false;
    std::string oldChipPassword, newChipPassword;
};
BurnParameters CurrentBurnParameters(const BurnJob& job);
// "Save Modify" of the burning-parameters page: texts 101 and 110.
Status EditBurnParameters(BurnJob& job, const TranslatorDevice& dev, const BurnParameters& p,
                          const BurnEnvironment& env);

// The burn-file comment (SECT_COMMENT); any text.
Status EditComment(BurnJob& job, const TranslatorDevice& dev, const std::string& comment,
                   const BurnEnvironment& env);

// The configuration words: one working value per word of the device (the option dialog's input),
// and the dialog's composed words (indexed by address - OptStart) written into the option image;
// `mode` NewKey after the dialog, FixedKey after a change in the configuration window.
std::vector<uint16_t> JobWordValues(const BurnJob& job, const TranslatorDevice& dev);
Status EditConfigurationWords(BurnJob& job, const TranslatorDevice& dev, const std::vector<uint16_t>& composed,
                              KeyMode mode, const BurnEnvironment& env);
// One configuration item set to one of its choices (qxcli's --config): the item by its name, the
// choice by its text or by its value (decimal or 0x hexadecimal), both without regard to case;
// the other items keep their current choices. The words are composed as the dialog composes
// them, then rebuilt with NewKey. Fails naming the items or the choices when one is unknown.
Status SetConfigurationItem(BurnJob& job, const TranslatorDevice& dev, const std::string& item,
                            const std::string& choice, const BurnEnvironment& env);

enum class BurnSwitch { Verify, Program, BlankCheck };
// Flips a switch and rebuilds; returns the notice "\"<command text>\"<text 111>".
Result<std::string> ToggleSwitch(BurnJob& job, const TranslatorDevice& dev, BurnSwitch which,
                                 const BurnEnvironment& env);

}  // namespace qx::burn
