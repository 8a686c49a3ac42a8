// BuildWriterFile: the Translator's writer-file layout of a burn job.
#include <algorithm>

#include "common/text/text.h"
#include "translator/job/burn_job.h"

namespace qx::burn {

namespace {

// With no burn ranges the whole program image becomes one SECT_ROM section whose header data
// length is set to the image size. Otherwise each range record yields its own section: its start
// word is doubled into a byte offset and its length is clipped at the image end. For example,
// start word 0x100, length 0x400 and a 0x300-byte image give from 0x200, end min(0x600, 0x300) =
// 0x300, so the section carries 0x100 bytes.
void AddProgramSections(const BurnJob& job, std::vector<WriterSection>& out) {
    if (job.ranges.empty()) {
        HeaderBlock h = job.romHeader;
        Put32(&h[kHdrDataLength], static_cast<uint32_t>(job.program.size()));
        out.push_back(HeaderSection(SECT_ROM, h, job.program.data(), job.program.size()));
        return;
    }
    for (HeaderBlock h : job.ranges) {
        const uint64_t from = 2ull * Get32(&h[kHdrStartWord]);
        const uint64_t len = Get32(&h[kHdrDataLength]);
        const uint64_t end = std::min<uint64_t>(from + len, job.program.size());
        // A range starting at or past the image end would make end smaller than from, so its size
        // is forced to 0 instead of wrapping around.
        const std::size_t size = from < end ? static_cast<std::size_t>(end - from) : 0;
        Put32(&h[kHdrDataLength], static_cast<uint32_t>(size));
        // For an empty range the data pointer falls back to the image start, so it never points
        // past the program image.
        out.push_back(HeaderSection(SECT_ROM, h, job.program.data() + (size ? from : 0), size));
    }
}

// A chip with a password and MemType AND 0x0F = 3 carries the new password in the last
// PassWDSize bytes of the option image (0xFF bytes when there is none).
void PlaceChipPassword(BurnJob& job, const TranslatorDevice& dev) {
    if (!dev.passWDEn || (dev.memType & 0x0F) != 3 || dev.passWDSize <= 0) return;
    const auto size = static_cast<std::size_t>(dev.passWDSize);
    // A password area larger than the whole option image is left untouched.
    if (size > job.option.size()) return;
    auto at = job.option.end() - static_cast<long>(size);
    if (job.newChipPassword.empty()) {
        std::fill(at, job.option.end(), 0xFF);
        return;
    }
    // Zero-filling first pads a password shorter than PassWDSize, and copy_n cuts a longer one at
    // PassWDSize bytes.
    std::fill(at, job.option.end(), 0x00);
    std::copy_n(job.newChipPassword.begin(), std::min(size, job.newChipPassword.size()), at);
}

// Sections are produced in a fixed order: comment, chip name, the optional file password, OS pins
// and rolling code, writer options, program sections, the optional EEPROM, the option image and,
// for password chips, both chip passwords.
std::vector<WriterSection> TranslatorSections(BurnJob& job, const TranslatorDevice& dev) {
    std::vector<WriterSection> s;
    s.push_back(TextSection(SECT_COMMENT, job.comment));
    s.push_back(TextSection(SECT_CHIP_NAME, job.chipName));
    if (job.PasswordRequired()) s.push_back(TextSection(SECT_FILE_PASSWORD, job.filePassword));
    if (job.osOn) s.push_back({SECT_OS_PINS, Bytes(job.osPins.begin(), job.osPins.end())});
    if (job.rollingOn)
        s.push_back({SECT_ROLLING_CODE,
                     Bytes(job.rolling.begin(),
                           job.rolling.begin() + std::clamp(dev.rolling.sectionSize, 0, 24))});
    s.push_back({SECT_WRITER_OPTIONS, job.writerOptions});
    AddProgramSections(job, s);
    if (dev.HasEeprom() && job.loadEeprom)
        s.push_back(
            HeaderSection(SECT_EEPROM, job.eepromHeader, job.eeprom.data(), job.eeprom.size()));
    // This must run before the option section is built on the next line, because that section
    // takes its bytes from job.option at that moment.
    PlaceChipPassword(job, dev);
    s.push_back(HeaderSection(SECT_OPTION, job.optionHeader, job.option.data(), job.option.size()));
    if (dev.passWDEn) {
        s.push_back(
            ChipPasswordSection(SECT_OLD_CHIP_PASSWORD, job.oldChipPassword, dev.passWDSize));
        s.push_back(
            ChipPasswordSection(SECT_NEW_CHIP_PASSWORD, job.newChipPassword, dev.passWDSize));
    }
    return s;
}

// The job keeps the section headers and the writer option block as the file holds them
// (data lengths, section CRCs, X and R).
void KeepBuiltHeaders(BurnJob& job, const std::vector<WriterSection>& sections) {
    // The n-th SECT_ROM section is written back to the n-th range record; ROM sections beyond the
    // record count are ignored.
    std::size_t range = 0;
    auto header = [](const WriterSection& s) {
        HeaderBlock h{};
        std::copy_n(s.bytes.begin(), h.size(), h.begin());
        return h;
    };
    for (const WriterSection& s : sections) {
        // The writer option block is taken back whole, so the X and R checks stored by the
        // assembly become visible in the job.
        if (s.type == SECT_WRITER_OPTIONS) job.writerOptions = s.bytes;
        if (s.type == SECT_EEPROM) job.eepromHeader = header(s);
        if (s.type == SECT_OPTION) job.optionHeader = header(s);
        if (s.type != SECT_ROM) continue;
        if (job.ranges.empty())
            job.romHeader = header(s);
        else if (range < job.ranges.size())
            job.ranges[range++] = header(s);
    }
}

// KeepKey reuses the job's key. The other modes leave byte 0 as 0 and put either a newly drawn key
// or the fixed key into bytes 1-16.
ScrambleKey KeyFor(const BurnJob& job, KeyMode mode, const BurnEnvironment& env) {
    if (mode == KeyMode::KeepKey) return job.key;
    ScrambleKey key{};
    const KeyBytes k = mode == KeyMode::NewKey ? env.newKey() : env.fixedKey;
    std::copy(k.begin(), k.end(), key.begin() + 1);
    return key;
}

}  // namespace

Status BuildWriterFile(BurnJob& job, const TranslatorDevice& dev, KeyMode mode,
                       const BurnEnvironment& env) {
    // This failure comes before any field of the job is touched.
    if (job.PasswordRequired() && job.filePassword.empty()) return Status::Fail(Text("tr.108"));
    WriterFileLayout layout;
    layout.suffix = env.suffix;
    // Only the low nibble of the job's flags passes into the header, and kFlagAlways is always
    // set.
    layout.flags = static_cast<uint8_t>((job.headerFlags & 0x0F) | kFlagAlways);
    layout.created = env.clock();
    layout.key = KeyFor(job, mode, env);
    layout.storeChecks = mode != KeyMode::FixedKey;

    // The switch and buzzer bytes are written into job.writerOptions before the sections are laid
    // out, because the writer option section copies that block.
    ApplySwitchBytes(job, dev);
    // A block too short to hold the buzzer byte is left alone. Otherwise only bit 7 is replaced
    // and bits 0-6 are kept.
    if (job.writerOptions.size() > kWoBuzzer)
        job.writerOptions[kWoBuzzer] =
            static_cast<uint8_t>((job.writerOptions[kWoBuzzer] & 0x7F) | (job.buzzer ? 0x80 : 0));
    layout.sections = TranslatorSections(job, dev);

    WriterFileImage image = AssembleWriterFile(layout);
    KeepBuiltHeaders(job, image.sections);
    job.key = layout.key;
    job.output = std::move(image.bytes);
    job.builtNow = true;
    job.builtAt = layout.created;
    job.romCheck = image.romCheck;
    job.fileCheck = image.fileCheck;
    job.wholeCheck = image.wholeCheck;
    return {};
}

Status RebuildImage(BurnJob& job, const TranslatorDevice& dev, KeyMode mode,
                    const BurnEnvironment& env) {
    if (Status s = BuildWriterFile(job, dev, mode, env); !s) return s;
    // Only a job that came from a file is marked modified; a freshly selected chip stays
    // unmodified.
    if (job.source != JobSource::None) job.modified = true;
    return {};
}

}  // namespace qx::burn
