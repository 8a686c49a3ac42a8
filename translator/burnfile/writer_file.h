// The writer file: a 32-byte header, a table of 16-byte section entries and the section data,
// checked with CRC-16 values and scrambled from the second section on.
//  - AssembleWriterFile lays out a file from an ordered section list (both the Translator's and
//    the IDE's writer use it) and never fails.
//  - ParseWriterFile checks a file read from disk (whole-file check value, table bounds, the key
//    section) and unscrambles it; a failure carries the load error code (1, 2, or one of the
//    structural codes below) and a message naming the fault.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/result.h"
#include "translator/burnfile/burn_bytes.h"

namespace qx::burn {

enum SectionType : uint32_t {
    SECT_KEY = 0x00000001,
    SECT_COMMENT = 0x06000002,
    SECT_CHIP_NAME = 0x06000003,
    SECT_RESERVED_4 = 0x04000004,
    SECT_FILE_PASSWORD = 0x06000005,
    SECT_OS_PINS = 0x00000006,
    SECT_ROLLING_CODE = 0x00000010,
    SECT_WRITER_OPTIONS = 0x00000007,
    SECT_RESERVED_20 = 0x00000020,
    SECT_ROM = 0x00000101,
    SECT_EEPROM = 0x00000102,
    SECT_OPTION = 0x00000103,
    SECT_OLD_CHIP_PASSWORD = 0x06000008,
    SECT_NEW_CHIP_PASSWORD = 0x06000009,
    SECT_END = 0xFFFFFFFF,
};
// The name of a section type as the burn-file view prints it ("SECT_ROM"), "reserved" or "unknown".
const char* SectionTypeName(uint32_t type);

inline constexpr std::size_t kWriterHeaderSize = 32;
inline constexpr std::size_t kSectionEntrySize = 16;
inline constexpr std::size_t kSectionHeaderSize = 64;
inline constexpr std::size_t kKeySectionSize = 17;

// Header byte 20.
inline constexpr uint8_t kFlagNotModifiable = 0x01;
inline constexpr uint8_t kFlagPassword = 0x04;
inline constexpr uint8_t kFlagAlways = 0x80;

// Section header fields.
inline constexpr std::size_t kHdrDataLength = 8;
inline constexpr std::size_t kHdrCrc = 12;
inline constexpr std::size_t kHdrProgramFlag = 16;
inline constexpr std::size_t kHdrPageFlags = 17;
inline constexpr std::size_t kHdrEepromFill = 20;
inline constexpr std::size_t kHdrStartWord = 32;
inline constexpr std::size_t kHdrPageSize = 36;

// Writer option block bytes.
inline constexpr std::size_t kWoBuzzer = 2;  // bit 7 buzzer, bit 6 show chip name
inline constexpr std::size_t kWoQxwErase = 16;
inline constexpr std::size_t kWoBlank = 17;
inline constexpr std::size_t kWoProgram = 18;
inline constexpr std::size_t kWoVerify = 19;
inline constexpr std::size_t kWoQxwBit = 24;
inline constexpr std::size_t kWoLayoutId = 36;
inline constexpr std::size_t kWoReserved = 38;
inline constexpr std::size_t kWoRomCheck = 44;
inline constexpr std::size_t kWoFileCheck = 46;

using ScrambleKey = std::array<uint8_t, kKeySectionSize>;  // byte 0 is 0, bytes 1-16 the key

struct WriterSection {
    uint32_t type = 0;
    Bytes bytes;  // program, EEPROM and option sections: the 64-byte header, then the data
};

struct WriterFileLayout {
    std::string suffix;  // the writer-file suffix as stored in the settings
    uint8_t flags = kFlagAlways;
    LocalDateTime created;
    ScrambleKey key{};
    std::vector<WriterSection> sections;  // everything after SECT_KEY, without SECT_END
    bool storeChecks = true;  // false (FixedKey): writer option bytes 44-47 stay as given
};

struct WriterFileImage {
    Bytes bytes;                          // the finished, scrambled file
    uint16_t romCheck = 0;                // X
    uint16_t fileCheck = 0;               // R
    uint16_t wholeCheck = 0;              // header bytes 16-19
    std::vector<WriterSection> sections;  // as laid out (section CRCs and checks stored)
};

WriterFileImage AssembleWriterFile(const WriterFileLayout& layout);

// Section builders: a text followed by one zero byte; a chip password in `size` + 1 bytes
// (NUL-terminated, zero-padded, cut at `size`); a 64-byte header followed by data.
WriterSection TextSection(uint32_t type, const std::string& text);
WriterSection ChipPasswordSection(uint32_t type, const std::string& password, int size);
WriterSection HeaderSection(uint32_t type, const std::array<uint8_t, kSectionHeaderSize>& header,
                            const uint8_t* data, std::size_t size);

// The section CRC: over the 64-byte header with bytes 12-15 as 0, continued over the data.
uint16_t SectionCrc(const Bytes& section);
// CRC over a file with header bytes 16-19 and 23-27 taken as 0 (length >= 32).
uint16_t WholeFileCheck(const Bytes& file);
// The 4-byte suffix field of the header.
std::array<uint8_t, 4> SuffixField(std::string_view suffix);
// Header bytes 23-27 from a time, and back.
void StoreCreationTime(uint8_t* header, const LocalDateTime& t);
LocalDateTime ReadCreationTime(const uint8_t* header);

// Load errors of the writer file; 1-7 are the codes the output pane shows as "ErrCode:00n".
enum LoadErrorCode {
    kErrWholeCheck = 1,
    kErrNoKey = 2,
    kErrNoPasswordSection = 3,
    kErrPasswordCancelled = 4,
    kErrNoComment = 5,
    kErrNoChipName = 6,
    kErrLayoutId = 7,
    kErrTruncated = 20,       // shorter than its header or table
    kErrBadTable = 21,        // an entry points past the end, overlaps or overflows
    kErrMissingSection = 22,  // a mandatory section is absent
    kErrBadSection = 23,      // a section's size or header contradicts the chip
    kErrUnknownChip = 24,
    kErrQxwFormat = 25,
    kErrUnknownType = 26,  // the extension is neither the suffix nor (with QXW loading on) QXW/BW
    kErrUnreadable = 27,
};

struct SectionEntry {
    uint32_t type = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct ParsedWriterFile {
    Bytes raw;    // the file as read
    Bytes plain;  // the file with the scrambled part undone
    uint8_t flags = 0;
    std::string suffix;
    LocalDateTime created;
    uint16_t storedWholeCheck = 0;
    ScrambleKey key{};
    std::vector<SectionEntry> entries;  // without the end entry

    const uint8_t* Data(const SectionEntry& e) const { return plain.data() + e.offset; }
    // The first entry of a type at or after index `from`; nullptr when there is none.
    const SectionEntry* Find(uint32_t type, std::size_t from = 0) const;
};

// Steps 1-3 of loading: whole-file check (code 1), the table within the file, entry 0 the key
// (code 2), then unscrambling.
Result<ParsedWriterFile> ParseWriterFile(Bytes file);

}  // namespace qx::burn
