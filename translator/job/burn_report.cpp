/*
 * Produces the text lines that describe a burn file. It starts with the chip and comment, then
 * either a QXW layout line or the parsed writer-file header and section table, then the two check
 * values from the writer option block. After those come the job's settings: switches, ranges,
 * rolling code, OS pins, writer options, configuration words and passwords. The writer-file part
 * parses the given bytes again and prints nothing when parsing fails. The settings part reads only
 * the job and the device, through the editors' query functions. Passwords appear quoted only on
 * request; otherwise the lines show only whether they are set.
 */
#include "translator/job/burn_report.h"

#include "common/device/option_rules.h"
#include "common/text/text.h"
#include "translator/burnfile/qxw_file.h"
#include "translator/job/burn_editors.h"

namespace qx::burn {

namespace {

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

std::string Secret(const std::string& text, bool show) {
    // An empty text is shown as "(none)" even when secrets are requested.
    if (text.empty()) return "(none)";
    return show ? "\"" + text + "\"" : "(set)";
}

std::string SectionLine(std::size_t index, const SectionEntry& e, const ParsedWriterFile& f) {
    std::string line = Format("  %2zu %-22s offset 0x%06X size %u", index, SectionTypeName(e.type),
                              e.offset, e.size);
    // Only program, EEPROM and option sections start with the 64-byte header. The size test keeps
    // header reads inside the section, and shorter sections get no CRC detail.
    const bool header = e.type == SECT_ROM || e.type == SECT_EEPROM || e.type == SECT_OPTION;
    if (header && e.size >= kSectionHeaderSize) {
        const uint8_t* h = f.Data(e);
        line += Format(" crc 0x%04X", Get16(h + kHdrCrc));
        if (e.type == SECT_ROM)
            line +=
                Format(" start word 0x%X length 0x%X %s", Get32(h + kHdrStartWord),
                       Get32(h + kHdrDataLength), Get16(h + kHdrProgramFlag) ? "program" : "gap");
    }
    return line;
}

void DescribeWriterFile(const Bytes& file, std::vector<std::string>& out) {
    auto parsed = ParseWriterFile(file);
    // A parse failure adds no lines and no error message.
    if (!parsed) return;
    const ParsedWriterFile& f = *parsed;
    out.push_back(Format("layout: writer file, suffix field \"%s\", %zu bytes", f.suffix.c_str(),
                         file.size()));
    const LocalDateTime& t = f.created;
    out.push_back(Format("created: %04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                         t.minute, t.second));
    out.push_back(Format("flags: 0x%02X (%s, %s)", f.flags,
                         f.flags & kFlagNotModifiable ? "not modifiable" : "modifiable",
                         f.flags & kFlagPassword ? "file password" : "no file password"));
    out.push_back(Format("whole-file check: 0x%04X", f.storedWholeCheck));
    std::string key;
    // Byte 0 is skipped, so the 16 key bytes print as 32 hex digits.
    for (std::size_t i = 1; i < f.key.size(); ++i) key += Format("%02X", f.key[i]);
    out.push_back("key: " + key);
    // The entries exclude the end entry, so the count adds one for it, but only the entries are
    // listed.
    out.push_back(Format("sections: %zu", f.entries.size() + 1));
    for (std::size_t i = 0; i < f.entries.size(); ++i)
        out.push_back(SectionLine(i, f.entries[i], f));
}

void DescribeJob(const BurnJob& job, const TranslatorDevice& dev, bool showSecrets,
                 std::vector<std::string>& out) {
    out.push_back(Format("switches: verify %s, program %s, blank check %s, buzzer %s",
                         OnOff(job.verify), OnOff(job.programSwitch), OnOff(job.blankCheck),
                         OnOff(job.buzzer)));
    std::string ranges;
    for (const RangeRow& r : CurrentRangeRows(job, dev))
        ranges += Format(" %X-%X", *r.start, *r.end);
    // When there are no range rows, the whole program memory is reported.
    out.push_back("ranges:" + (ranges.empty() ? std::string(" (whole program memory)") : ranges));
    out.push_back(Format("load eeprom: %s", OnOff(job.loadEeprom && dev.HasEeprom())));
    const RollingCodeSettings rc = CurrentRollingCode(job, dev);
    std::string rolling = Format("rolling code: %s", OnOff(job.rollingOn));
    if (job.rollingOn) {
        // Rolling bytes 0 and 1 are printed raw as mode and item, and byte 2 gives the number of
        // addresses listed, at most 4.
        rolling += Format(", mode %d item %d, initial 0x%X, step %d, addresses", job.rolling[0],
                          job.rolling[1], rc.initialValue, rc.step);
        for (int i = 0; i < job.rolling[2] && i < 4; ++i)
            rolling += Format(" 0x%X", rc.addresses[i]);
    }
    out.push_back(rolling);
    const OsPinSettings os = CurrentOsPins(job);
    std::string osLine = Format("os test: %s", OnOff(os.enabled));
    if (os.enabled) {
        osLine += Format(", %d pins:", os.pinCount);
        // Bit p - 1 stands for pin p; for example, pins = 0x5 lists pins 1 and 3.
        for (int p = 1; p <= 28; ++p)
            if (os.pins >> (p - 1) & 1) osLine += Format(" %d", p);
    }
    out.push_back(osLine);
    for (std::size_t i = 0; i < dev.writerItems.size(); ++i) {
        const WriterOptionItem& item = dev.writerItems[i];
        // The listed options are those of the options page plus the download-slot item, each
        // numbered by its index in the device's item list.
        if (IsOptionPageItem(item) || item.fileDownloadSpace == 1)
            out.push_back(Format("option %zu %s = %d", i, item.nameEnu.c_str(),
                                 WriterOptionValue(job, item)));
    }
    const std::vector<uint16_t> words = JobWordValues(job, dev);
    for (std::size_t w = 0; w < dev.words.size(); ++w) {
        std::string line = Format("config word 0x%04X = 0x%02X", dev.words[w].address, words[w]);
        for (const stru_ItemInfo& item : dev.words[w].items) {
            if (!item.IsVisible()) continue;
            // A field value that matches none of the item's choices prints as "-".
            const int c = ChoiceOfValue(item, FieldValue(words[w], item));
            line += "; " + item.name + ": " + (c < 0 ? std::string("-") : item.details[static_cast<std::size_t>(c)].text);
        }
        out.push_back(line);
    }
    out.push_back("file password: " + Secret(job.filePassword, showSecrets));
    if (dev.passWDEn)
        out.push_back("chip passwords: old " + Secret(job.oldChipPassword, showSecrets) + ", new " +
                      Secret(job.newChipPassword, showSecrets));
}

}  // namespace

std::vector<std::string> DescribeBurnFile(const Bytes& file, const BurnJob& job,
                                          const TranslatorDevice& dev, const std::string& suffix,
                                          bool showSecrets) {
    std::vector<std::string> out;
    out.push_back("chip: " + job.chipName);
    out.push_back("comment: " + job.comment);
    // QXW files use fixed check labels. For writer files the labels embed the suffix, so suffix
    // "X" gives ChkSumXRom and ChkSumXFile.
    if (job.source == JobSource::QxwFile) {
        out.push_back(Format("layout: QXW file, %zu bytes", file.size()));
        out.push_back(
            Format("ChkSumQXWRom:%04X,ChkSumQXWFile:%04X", ViewRomCrc(job), ViewFileCrc(job)));
    } else {
        DescribeWriterFile(file, out);
        out.push_back(Format("ChkSum%sRom:%04X,ChkSum%sFile:%04X", suffix.c_str(), ViewRomCrc(job),
                             suffix.c_str(), ViewFileCrc(job)));
    }
    DescribeJob(job, dev, showSecrets, out);
    return out;
}

}  // namespace qx::burn
