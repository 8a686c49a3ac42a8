// Loading a writer file into a new burn job.
#include <algorithm>

#include "common/text/text.h"
#include "translator/job/load_lines.h"

namespace qx::burn {

namespace {

std::string SectionText(const ParsedWriterFile& f, const SectionEntry& e) {
    return CText(f.Data(e), e.size);
}

// No callback counts as refusal. Otherwise it keeps asking, reporting text 103 on each wrong
// answer, until the exact answer or a cancel. There is no limit on attempts.
bool AskPassword(const LoadContext& ctx, const std::string& expected) {
    if (!ctx.askPassword) return false;
    for (;;) {
        std::optional<std::string> answer = ctx.askPassword();
        if (!answer) return false;
        if (*answer == expected) return true;
        ctx.host.Error(Text("tr.103"));
    }
}

Error Missing(const LoadContext& ctx, uint32_t type) {
    return LoadFailure(ctx, TextF("tr.load.missing", SectionTypeName(type)), kErrMissingSection);
}
Error BadSection(const LoadContext& ctx, uint32_t type) {
    return LoadFailure(ctx, TextF("tr.load.bad_section", SectionTypeName(type)), kErrBadSection);
}

// A header section whose data must fill `image` exactly.
bool ReadHeaderSection(const ParsedWriterFile& f, const SectionEntry& e, HeaderBlock& header,
                       Bytes& image) {
    // The section size must be the header plus exactly the image size. For a 16-byte option block
    // that is kSectionHeaderSize + 16. On refusal, header and image are left untouched.
    if (e.size < kSectionHeaderSize || e.size - kSectionHeaderSize != image.size()) return false;
    std::copy_n(f.Data(e), kSectionHeaderSize, header.begin());
    std::copy_n(f.Data(e) + kSectionHeaderSize, image.size(), image.begin());
    return true;
}

std::optional<Error> ReadWriterOptions(const ParsedWriterFile& f, BurnJob& job,
                                       const LoadContext& ctx) {
    const SectionEntry* e = f.Find(SECT_WRITER_OPTIONS, 3);
    if (!e) return Missing(ctx, SECT_WRITER_OPTIONS);
    // The chip's own layout id is captured before the copy, because the copy overwrites those two
    // bytes.
    const bool hasLayoutId = job.writerOptions.size() >= kWoLayoutId + 2;
    const uint16_t deviceLayout = hasLayoutId ? Get16(&job.writerOptions[kWoLayoutId]) : 0;
    // Copies the shorter of the two lengths. A short section leaves the fresh job's defaults in
    // the rest, and a long one is cut off.
    std::copy_n(f.Data(*e), std::min<std::size_t>(e->size, job.writerOptions.size()),
                job.writerOptions.begin());
    // A layout mismatch, or a section too short to hold the id, fails with code 7. This applies
    // only when the chip's block has room for an id.
    if (hasLayoutId &&
        (e->size < kWoLayoutId + 2 || Get16(&job.writerOptions[kWoLayoutId]) != deviceLayout))
        return LoadFailure(ctx, "    ErrCode:007", kErrLayoutId);
    // The verify, program and blank-check switches are derived from the options just copied.
    ReadSwitchesFromOptions(job);
    return std::nullopt;
}

// Every consecutive SECT_ROM entry: the whole program memory or one range record each.
std::optional<Error> ReadProgramSections(const ParsedWriterFile& f, BurnJob& job,
                                         const LoadContext& ctx) {
    // Scanning starts at entry 3, past the comment and chip name. Only the first run of
    // consecutive ROM entries is read, so ROM entries after a gap are ignored.
    std::size_t i = 3;
    while (i < f.entries.size() && f.entries[i].type != SECT_ROM) ++i;
    if (i == f.entries.size()) return Missing(ctx, SECT_ROM);
    for (; i < f.entries.size() && f.entries[i].type == SECT_ROM; ++i) {
        const SectionEntry& e = f.entries[i];
        if (e.size < kSectionHeaderSize) return BadSection(ctx, SECT_ROM);
        const uint8_t* h = f.Data(e);
        // The start is stored as a word index and doubled into a byte offset: start word 0x100
        // becomes byte 0x200.
        const uint64_t len = Get32(h + kHdrDataLength), start = 2ull * Get32(h + kHdrStartWord);
        if (len != e.size - kSectionHeaderSize) return BadSection(ctx, SECT_ROM);
        // A section as long as the whole program is a full image. Its header goes to romHeader,
        // and a later full section replaces an earlier one.
        if (len == job.program.size()) {
            ReadHeaderSection(f, e, job.romHeader, job.program);
            continue;
        }
        // A range must fit inside the program: with a 0x1000-byte program, start 0xF00 and length
        // 0x200 is refused.
        if (start + len > job.program.size()) return BadSection(ctx, SECT_ROM);
        RangeRecord record{};
        // Each range keeps its section header as a record, in file order.
        std::copy_n(h, kSectionHeaderSize, record.begin());
        job.ranges.push_back(record);
        std::copy_n(h + kSectionHeaderSize, len, job.program.begin() + static_cast<long>(start));
    }
    return std::nullopt;
}

void ReadChipPasswords(const ParsedWriterFile& f, const TranslatorDevice& dev, BurnJob& job) {
    if (const SectionEntry* e = f.Find(SECT_OLD_CHIP_PASSWORD, 3))
        job.oldChipPassword = SectionText(f, *e);
    // A new-password section wins. Without one, the password comes from the tail of the option
    // block already loaded.
    if (const SectionEntry* e = f.Find(SECT_NEW_CHIP_PASSWORD, 3)) {
        job.newChipPassword = SectionText(f, *e);
        return;
    }
    // A negative passWDSize counts as 0. With size 4 and a 16-byte option block, the password is
    // bytes 12-15, and all 0xFF there means no password.
    const auto size = static_cast<std::size_t>(std::max(dev.passWDSize, 0));
    if (size == 0 || size > job.option.size()) return;
    const uint8_t* tail = job.option.data() + job.option.size() - size;
    const bool erased = std::all_of(tail, tail + size, [](uint8_t b) { return b == 0xFF; });
    job.newChipPassword = erased ? std::string() : CText(tail, size);
}

std::optional<Error> ReadSections(const ParsedWriterFile& f, const TranslatorDevice& dev,
                                  BurnJob& job, const LoadContext& ctx) {
    // The OS pins section is optional but must be exactly kOsBlockSize bytes long.
    if (const SectionEntry* e = f.Find(SECT_OS_PINS, 3)) {
        if (e->size != kOsBlockSize) return BadSection(ctx, SECT_OS_PINS);
        std::copy_n(f.Data(*e), kOsBlockSize, job.osPins.begin());
        job.osOn = true;
    }
    if (const SectionEntry* e = f.Find(SECT_ROLLING_CODE, 3)) {
        // Up to kRollingBlockSize bytes are copied. A shorter section leaves the rest of the block
        // as it was.
        std::copy_n(f.Data(*e), std::min<std::size_t>(e->size, kRollingBlockSize),
                    job.rolling.begin());
        job.rollingOn = true;
    }
    if (auto err = ReadWriterOptions(f, job, ctx)) return err;
    if (auto err = ReadProgramSections(f, job, ctx)) return err;
    // Reset first, so a file without an EEPROM section loads with loadEeprom false.
    job.loadEeprom = false;
    if (const SectionEntry* e = f.Find(SECT_EEPROM, 3)) {
        if (!ReadHeaderSection(f, *e, job.eepromHeader, job.eeprom))
            return BadSection(ctx, SECT_EEPROM);
        job.loadEeprom = true;
    }
    const SectionEntry* opt = f.Find(SECT_OPTION, 3);
    if (!opt) return Missing(ctx, SECT_OPTION);
    if (!ReadHeaderSection(f, *opt, job.optionHeader, job.option))
        return BadSection(ctx, SECT_OPTION);
    // This must come after the option section, because the password fallback reads the option
    // bytes.
    ReadChipPasswords(f, dev, job);
    return std::nullopt;
}

}  // namespace

Result<BurnJob> LoadWriterFile(Bytes file, const std::string& displayPath, const LoadContext& ctx) {
    auto parsed = ParseWriterFile(std::move(file));
    // A parse failure is logged with the parser's own message and error code.
    if (!parsed) return LoadFailure(ctx, parsed.message(), parsed.error().code);
    const ParsedWriterFile& f = *parsed;

    std::string password;
    // The password is asked before the comment and chip name are checked. A wrong or cancelled
    // password stops the load before the chip is looked up.
    if (f.flags & kFlagPassword) {
        const SectionEntry* e = f.Find(SECT_FILE_PASSWORD);
        if (!e) return LoadFailure(ctx, "    ErrCode:003", kErrNoPasswordSection);
        password = SectionText(f, *e);
        if (!AskPassword(ctx, password))
            return LoadFailure(ctx, "    ErrCode:004", kErrPasswordCancelled);
    }
    // The comment and chip name are found by position: entry 1 and entry 2.
    if (f.entries.size() < 2 || f.entries[1].type != SECT_COMMENT)
        return LoadFailure(ctx, "    ErrCode:005", kErrNoComment);
    if (f.entries.size() < 3 || f.entries[2].type != SECT_CHIP_NAME)
        return LoadFailure(ctx, "    ErrCode:006", kErrNoChipName);

    const std::string chip = SectionText(f, f.entries[2]);
    const TranslatorDevice* dev = FindChip(ctx.catalogue, chip);
    if (!dev) return LoadFailureLine(ctx, "    " + chip + Text("tr.no_chip"), kErrUnknownChip);

    // The job starts fresh for the chip named in the file, and the currently selected job plays no
    // part.
    BurnJob job = FreshJob(*dev, ctx.env);
    job.comment = SectionText(f, f.entries[1]);
    job.headerFlags = f.flags;
    job.filePassword = password;
    if (auto err = ReadSections(f, *dev, job, ctx)) return *err;

    job.key = f.key;
    job.output = f.raw;
    job.source = JobSource::WriterFile;
    job.modified = false;
    job.builtNow = false;
    // The whole-file check is the stored one. The ROM and file checks are recomputed from the
    // loaded job.
    job.wholeCheck = f.storedWholeCheck;
    job.romCheck = ViewRomCrc(job);
    job.fileCheck = ViewFileCrc(job);
    LoadSucceeded(ctx, displayPath, job);
    return job;
}

}  // namespace qx::burn
