/*
 * Creates and maintains the burn job. FreshJob fills a job from a catalogue device record with
 * blank images, initial configuration bytes, the device's section headers and writer option bytes,
 * switches read back from those bytes, a default comment and pattern data. SelectChip builds that
 * job's writer file before it replaces the caller's job, so a failed build leaves the caller's job
 * unchanged. ApplySwitchBytes is the reverse of ReadSwitchesFromOptions: it writes the switch
 * states back into option bytes 17-19. The remaining functions derive status-bar and file-view
 * values from the writer option block and the last build.
 */
#include "translator/job/burn_job.h"

#include <algorithm>

#include "common/protect/protect.h"
#include "common/text/text.h"
#include "translator/burnfile/qxw_file.h"

namespace qx::burn {

void ReadSwitchesFromOptions(BurnJob& job) {
    // Bytes past the end of a short block read as 0, so their switches come out off.
    auto byteAt = [&](std::size_t i) -> uint8_t {
        return i < job.writerOptions.size() ? job.writerOptions[i] : 0;
    };
    job.verify = byteAt(kWoVerify) != 0;
    job.programSwitch = byteAt(kWoProgram) != 0;
    job.blankCheck = byteAt(kWoBlank) != 0;
    job.buzzer = (byteAt(kWoBuzzer) & 0x80) != 0;
}

const TranslatorDevice* FindChip(const TranslatorCatalogue& catalogue, std::string_view name) {
    // The name is upper-cased before the lookup, so the catalogue is searched by its upper-case
    // key.
    auto it = catalogue.find(ToUpperAscii(name));
    return it == catalogue.end() ? nullptr : &it->second;
}

int DisplayWidth(const TranslatorDevice& dev) {
    // Only a ROM 16 bits wide gives word addresses (2); every other width gives byte addresses
    // (1).
    return dev.romBitWide / 8 == 2 ? 2 : 1;
}

uint32_t PageSize(const TranslatorDevice& dev) {
    return Get32(&dev.rom.header[kHdrPageSize]);
}

namespace {

// A zero or negative size from the device record yields an empty image instead of wrapping to a
// huge unsigned size.
std::size_t NonNegative(long long v) {
    return v > 0 ? static_cast<std::size_t>(v) : 0;
}

}  // namespace

BurnJob FreshJob(const TranslatorDevice& dev, const BurnEnvironment& env) {
    BurnJob job;
    job.chipName = dev.catalogueName;
    const uint16_t blank = dev.BlankWord();
    job.program = BlankWordImage(NonNegative(2LL * dev.rom.size), blank);
    if (dev.HasEeprom())
        job.eeprom.assign(NonNegative(1LL * dev.eeprom.size * dev.eeprom.bitWidth / 8),
                          dev.eeprom.header[kHdrEepromFill]);
    job.option = BlankWordImage(NonNegative(1LL * dev.optSize * dev.optBitWidth / 8), blank);
    for (const stru_OptInfo& w : dev.words) {
        auto d = static_cast<std::size_t>(w.address - dev.optStart);
        // Only the low byte of each initial value is stored, and words whose offset falls outside
        // the option image are skipped.
        if (d < job.option.size()) job.option[d] = static_cast<uint8_t>(w.initValue);
    }
    job.romHeader = dev.rom.header;
    job.eepromHeader = dev.eeprom.header;
    job.optionHeader = dev.optHeader;
    // The block has the device's section size; device bytes beyond it are dropped and missing ones
    // stay 0.
    job.writerOptions.assign(NonNegative(dev.writer.sectionSize), 0);
    std::copy_n(dev.writer.bytes.begin(),
                std::min(dev.writer.bytes.size(), job.writerOptions.size()),
                job.writerOptions.begin());
    job.rolling = dev.rolling.bytes;

    ReadSwitchesFromOptions(job);
    job.loadEeprom = true;
    // Clearing the low nibble makes a fresh job modifiable and free of a file password.
    job.headerFlags &= 0xF0;

    const LocalDateTime today = env.clock();
    // The default comment is the chip name, the CRC-16 of the blank program image in four hex
    // digits, and today's date as YYYYMMDD.
    job.comment = Format("%s-%04X-%04d%02d%02d", job.chipName.c_str(),
                         Crc16(job.program.data(), static_cast<long>(job.program.size())),
                         today.year, today.month, today.day);
    ReadPatternData(job, env);
    return job;
}

Status SelectChip(BurnJob& job, const TranslatorCatalogue& catalogue, std::string_view name,
                  const BurnEnvironment& env) {
    const TranslatorDevice* dev = FindChip(catalogue, name);
    if (!dev) return Status::Fail(TextF("tr.no_such_chip", std::string(name).c_str()));
    BurnJob fresh = FreshJob(*dev, env);
    // The build runs on the fresh copy, and the caller's job is replaced only after it succeeds.
    if (Status s = BuildWriterFile(fresh, *dev, KeyMode::NewKey, env); !s) return s;
    job = std::move(fresh);
    return {};
}

namespace {
// The option's first choice when the switch is off, its second when on.
void SetFromChoice(Bytes& block, std::size_t byte, const WriterOptionItem& item, bool on) {
    const std::size_t pick = on ? 1 : 0;
    if (byte < block.size() && pick < item.choices.size())
        block[byte] = static_cast<uint8_t>(item.choices[pick].value);
}
}  // namespace

void ApplySwitchBytes(BurnJob& job, const TranslatorDevice& dev) {
    // Each item flagged 1 writes its choice into the matching byte, so when several items carry
    // the same flag the last one wins.
    for (const WriterOptionItem& item : dev.writerItems) {
        if (item.verify == 1) SetFromChoice(job.writerOptions, kWoVerify, item, job.verify);
        if (item.prgram == 1) SetFromChoice(job.writerOptions, kWoProgram, item, job.programSwitch);
        if (item.blank == 1) SetFromChoice(job.writerOptions, kWoBlank, item, job.blankCheck);
    }
}

void ReadPatternData(BurnJob& job, const BurnEnvironment& env) {
    job.pattern1.clear();
    job.pattern2.clear();
    // Without a pattern folder both patterns stay empty.
    if (env.patternFolder.empty()) return;
    if (auto p = FindCaseInsensitive(env.patternFolder, job.chipName + ".npat")) {
        // An .npat file shorter than 32 bytes is ignored. The length N from bytes 30-31 may exceed
        // the file, and the bytes beyond it stay 0xFF. For example, N = 100 with a 64-byte file
        // copies 64 bytes and leaves 36 bytes as 0xFF.
        if (auto bytes = ReadFileBytes(*p); bytes && bytes->size() >= 32) {
            const Bytes b = ToBytes(*bytes);
            const std::size_t n = Get16(&b[30]);
            job.pattern1.assign(n, 0xFF);
            std::copy_n(b.begin(), std::min(n, b.size()), job.pattern1.begin());
        }
    }
    if (auto p = FindCaseInsensitive(env.patternFolder, job.chipName + ".pat2")) {
        if (auto bytes = ReadFileBytes(*p)) {
            const Bytes b = ToBytes(*bytes);
            // The .pat2 data is cut at 1280 bytes, which is 40 blocks of 32.
            job.pattern2.assign(
                b.begin(), b.begin() + static_cast<long>(std::min<std::size_t>(b.size(), 1280)));
        }
    }
}

int PatternBlocks1(const BurnJob& job) {
    // Rounding up: 33 bytes count as 2 blocks here, but as 1 block in PatternBlocks2.
    return static_cast<int>((job.pattern1.size() + 31) / 32);
}
int PatternBlocks2(const BurnJob& job) {
    return static_cast<int>(job.pattern2.size() / 32);
}

uint16_t ViewRomCrc(const BurnJob& job) {
    // A block too short to hold bytes 44-45 reports 0.
    return job.writerOptions.size() >= kWoRomCheck + 2 ? Get16(&job.writerOptions[kWoRomCheck]) : 0;
}

uint16_t ViewFileCrc(const BurnJob& job) {
    return job.writerOptions.size() >= kWoFileCheck + 2 ? Get16(&job.writerOptions[kWoFileCheck])
                                                        : 0;
}

std::string StatusBuildTimeText(const BurnJob& job) {
    if (!job.builtNow) return {};
    const LocalDateTime& t = job.builtAt;
    return Format("%s %04d-%02d-%02d %02d:%02d:%02d", Text("tr.127").c_str(), t.year, t.month,
                  t.day, t.hour, t.minute, t.second);
}

std::string StatusFileCrcText(const BurnJob& job) {
    uint16_t stored = ViewFileCrc(job);
    // A stored file check of 0 falls back to the whole-file check of the last build or load.
    return Format("FileCRC:%04X", stored != 0 ? stored : job.wholeCheck);
}

}  // namespace qx::burn
