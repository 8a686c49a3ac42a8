// The burn job: everything one burn file holds while the user prepares it, plus the injected
// clock, key source and settings it is built with.
//  - SelectChip makes a fresh job for a catalogue entry (fails when the name is not there;
//    the job is then unchanged).
//  - RebuildImage lays the writer file out into job.output (BuildWriterFile); it fails only
//    when the password flag is set and the file password is empty (text 108).
// Editors live in burn_editors.h; loading in translator/burnfile/load_burn_file.h.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/platform/result.h"
#include "translator/burnfile/burn_environment.h"
#include "translator/burnfile/writer_file.h"

namespace qx::burn {

enum class KeyMode { NewKey, KeepKey, FixedKey };
enum class JobSource { None, QxwFile, WriterFile };

inline constexpr std::size_t kOsBlockSize = 8;
using RangeRecord = HeaderBlock;

struct BurnJob {
    std::string chipName;
    std::string comment;
    Bytes program;  // program Size x 2 bytes, low byte of each word first
    Bytes eeprom;   // EEPROM Size x BitWidth / 8 bytes; empty without EEPROM
    Bytes option;   // option Size x BitWidth / 8 bytes
    HeaderBlock romHeader{}, eepromHeader{}, optionHeader{};
    Bytes writerOptions;  // Section_Size of WriterOptionValue
    std::array<uint8_t, kRollingBlockSize> rolling{};
    bool rollingOn = false;
    std::array<uint8_t, kOsBlockSize> osPins{};
    bool osOn = false;
    std::vector<RangeRecord> ranges;  // empty: the whole program memory is one section
    bool loadEeprom = true;
    bool verify = false, programSwitch = false, blankCheck = false;
    bool buzzer = false;
    uint8_t headerFlags = 0;
    std::string filePassword, oldChipPassword, newChipPassword;
    ScrambleKey key{};
    Bytes output;  // the last built or loaded file, scrambled
    Bytes pattern1, pattern2;
    JobSource source = JobSource::None;
    bool modified = false;

    // Results of the last build or load (status bar, file view).
    bool builtNow = false;  // false after a load: no build time to show
    LocalDateTime builtAt;
    uint16_t romCheck = 0, fileCheck = 0, wholeCheck = 0;

    bool NotModifiable() const { return (headerFlags & kFlagNotModifiable) != 0; }
    bool PasswordRequired() const { return (headerFlags & kFlagPassword) != 0; }
};

// The chip's record, or nullptr when the catalogue lacks the name (any case).
// The verify, program, blank-check and buzzer switches as the writer option block holds them.
void ReadSwitchesFromOptions(BurnJob& job);

const TranslatorDevice* FindChip(const TranslatorCatalogue& catalogue, std::string_view name);

Status SelectChip(BurnJob& job, const TranslatorCatalogue& catalogue, std::string_view name,
                  const BurnEnvironment& env);
// The fresh job of Algorithm 1 without its rebuild (SelectChip = FreshJob + RebuildImage).
BurnJob FreshJob(const TranslatorDevice& dev, const BurnEnvironment& env);

// BuildWriterFile: lays out job.output and records the check values in the job.
Status BuildWriterFile(BurnJob& job, const TranslatorDevice& dev, KeyMode mode,
                       const BurnEnvironment& env);
// BuildWriterFile, then marks the job modified when it came from a file.
Status RebuildImage(BurnJob& job, const TranslatorDevice& dev, KeyMode mode,
                    const BurnEnvironment& env);

// Bytes 19, 18, 17 from the options flagged Verify, Prgram and Blank and the switches.
void ApplySwitchBytes(BurnJob& job, const TranslatorDevice& dev);

// Pattern data of the chip: Pats/<chip>.npat (its first N bytes, N in bytes 30-31; missing
// bytes of a short file read as 0xFF) and the first 1280 bytes of Pats/<chip>.pat2.
void ReadPatternData(BurnJob& job, const BurnEnvironment& env);
int PatternBlocks1(const BurnJob& job);  // length / 32 rounded up
int PatternBlocks2(const BurnJob& job);  // length / 32 rounded down

// Status bar texts: "<text 127> YYYY-MM-DD hh:mm:ss" (empty after a load) and "FileCRC:%04X".
std::string StatusBuildTimeText(const BurnJob& job);
std::string StatusFileCrcText(const BurnJob& job);
// The "Rom CRC" and "File CRC" of the file view: writer option bytes 44-45 and 46-47.
uint16_t ViewRomCrc(const BurnJob& job);
uint16_t ViewFileCrc(const BurnJob& job);

// Display width: 1 (byte addresses) or 2 (word addresses) from the ROM BitWide.
int DisplayWidth(const TranslatorDevice& dev);
// The page size: program header offset 36.
uint32_t PageSize(const TranslatorDevice& dev);

}  // namespace qx::burn
