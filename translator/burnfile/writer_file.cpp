/*
 * Builds and parses writer files: a header, a section table, the key section and the section
 * bodies, with everything after the key scrambled. AssembleWriterFile stores each header section's
 * CRC, XORs them into the ROM check, computes the file check, optionally stores both in the writer
 * options, lays out the table, scrambles, and stamps the whole-file check last. ParseWriterFile
 * verifies that check, validates the table, takes the key and unscrambles a copy.
 */
#include "translator/burnfile/writer_file.h"

#include <algorithm>
#include <cctype>

#include "common/protect/protect.h"
#include "common/text/text.h"

namespace qx::burn {

namespace {

bool CarriesHeader(uint32_t type) {
    return type == SECT_ROM || type == SECT_EEPROM || type == SECT_OPTION;
}

uint16_t Crc(const Bytes& b) {
    return Crc16(b.data(), static_cast<long>(b.size()));
}

uint16_t CrcContinue(uint16_t crc, const Bytes& b) {
    return Crc16Update(crc, b.data(), static_cast<long>(b.size()));
}

Bytes MakeHeader(const WriterFileLayout& layout, uint32_t entryCount) {
    Bytes h(kWriterHeaderSize, 0);
    Put32(&h[0], 0x000000FF);
    auto suffix = SuffixField(layout.suffix);
    std::copy(suffix.begin(), suffix.end(), h.begin() + 4);
    h[8] = 0x00, h[9] = 0x01, h[10] = 0x00, h[11] = 0x01;
    h[20] = layout.flags;
    h[21] = 0x00, h[22] = 0x20;
    StoreCreationTime(&h[23], layout.created);
    Put32(&h[28], entryCount);
    return h;
}

// R: the header seed, then every section except the key and the comment, with writer option
// bytes 44-47 taken as 0.
uint16_t FileCheck(const Bytes& header, const std::vector<WriterSection>& sections) {
    Bytes seed = header;
    // Bytes 12-19 (total length and whole-file check, written later) and 23-27 (creation time) are
    // zeroed so R does not depend on them.
    std::fill(seed.begin() + 12, seed.begin() + 20, 0);
    std::fill(seed.begin() + 23, seed.begin() + 28, 0);
    uint16_t r = Crc(seed);
    for (const auto& s : sections) {
        // The key is never in this list, since AssembleWriterFile adds it separately, so only the
        // comment needs skipping.
        if (s.type == SECT_COMMENT) continue;
        if (s.type == SECT_WRITER_OPTIONS && s.bytes.size() >= kWoFileCheck + 2) {
            Bytes copy = s.bytes;
            // Zeroing the check bytes gives the same R before and after AssembleWriterFile stores
            // the checks there.
            std::fill(copy.begin() + kWoRomCheck, copy.begin() + kWoFileCheck + 2, 0);
            r = CrcContinue(r, copy);
        } else {
            r = CrcContinue(r, s.bytes);
        }
    }
    return r;
}

}  // namespace

WriterSection TextSection(uint32_t type, const std::string& text) {
    WriterSection s{type, ToBytes(text)};
    s.bytes.push_back(0);
    return s;
}

WriterSection ChipPasswordSection(uint32_t type, const std::string& password, int size) {
    // size+1 zero bytes: the password is cut to size bytes and always ends in a zero; a negative
    // size gives one zero byte.
    WriterSection s{type, Bytes(static_cast<std::size_t>(std::max(size, 0)) + 1, 0)};
    std::copy_n(password.begin(), std::min(password.size(), s.bytes.size() - 1), s.bytes.begin());
    return s;
}

WriterSection HeaderSection(uint32_t type, const std::array<uint8_t, kSectionHeaderSize>& header,
                            const uint8_t* data, std::size_t size) {
    WriterSection s{type, Bytes(header.begin(), header.end())};
    if (size) s.bytes.insert(s.bytes.end(), data, data + size);
    return s;
}

const char* SectionTypeName(uint32_t type) {
    switch (type) {
        case SECT_KEY:
            return "SECT_KEY";
        case SECT_COMMENT:
            return "SECT_COMMENT";
        case SECT_CHIP_NAME:
            return "SECT_CHIP_NAME";
        case SECT_FILE_PASSWORD:
            return "SECT_FILE_PASSWORD";
        case SECT_OS_PINS:
            return "SECT_OS_PINS";
        case SECT_ROLLING_CODE:
            return "SECT_ROLLING_CODE";
        case SECT_WRITER_OPTIONS:
            return "SECT_WRITER_OPTIONS";
        case SECT_ROM:
            return "SECT_ROM";
        case SECT_EEPROM:
            return "SECT_EEPROM";
        case SECT_OPTION:
            return "SECT_OPTION";
        case SECT_OLD_CHIP_PASSWORD:
            return "SECT_OLD_CHIP_PASSWORD";
        case SECT_NEW_CHIP_PASSWORD:
            return "SECT_NEW_CHIP_PASSWORD";
        case SECT_END:
            return "SECT_END";
        case SECT_RESERVED_4:
        case SECT_RESERVED_20:
            return "reserved";
        default:
            return "unknown";
    }
}

std::array<uint8_t, 4> SuffixField(std::string_view suffix) {
    std::array<uint8_t, 4> f{};
    for (std::size_t i = 0; i < 4 && i < suffix.size(); ++i)  // the header holds it in upper case
        f[i] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(suffix[i])));
    return f;
}

void StoreCreationTime(uint8_t* p, const LocalDateTime& t) {
    // E.g. 13:45:27.340 gives byte 0 = (1+340)/10 = 34 and time 13*2048+45*32+13 = 28077; the date
    // packs year-1980 in bits 9-15, month in 5-8, day in 0-4. ReadCreationTime returns second 26
    // and millisecond 340 for it.
    p[0] = static_cast<uint8_t>((t.second % 2 + t.millisecond) / 10);
    Put16(p + 1, static_cast<uint32_t>(t.hour * 2048 + t.minute * 32 + t.second / 2));
    Put16(p + 3, static_cast<uint32_t>((t.year - 1980) * 512 + t.month * 32 + t.day));
}

LocalDateTime ReadCreationTime(const uint8_t* p) {
    LocalDateTime t;
    uint16_t time = Get16(p + 1), date = Get16(p + 3);
    t.hour = time >> 11, t.minute = (time >> 5) & 63, t.second = (time & 31) * 2;
    t.year = 1980 + (date >> 9), t.month = (date >> 5) & 15, t.day = date & 31;
    t.millisecond = p[0] * 10;
    return t;
}

uint16_t SectionCrc(const Bytes& section) {
    if (section.size() < kSectionHeaderSize) return Crc(section);
    Bytes copy = section;
    // The stored CRC bytes are zeroed so the value does not affect its own check.
    std::fill(copy.begin() + kHdrCrc, copy.begin() + kHdrCrc + 4, 0);
    return Crc(copy);
}

uint16_t WholeFileCheck(const Bytes& file) {
    Bytes copy = file;
    // Zeroing this check's own bytes and the creation time lets a parser verify the stored value
    // against the file as read.
    std::fill(copy.begin() + 16, copy.begin() + 20, 0);
    std::fill(copy.begin() + 23, copy.begin() + 28, 0);
    return Crc(copy);
}

WriterFileImage AssembleWriterFile(const WriterFileLayout& layout) {
    WriterFileImage out;
    out.sections = layout.sections;
    // Two entries beyond the sections: the leading key and the trailing end marker.
    const auto entryCount = static_cast<uint32_t>(layout.sections.size() + 2);
    Bytes header = MakeHeader(layout, entryCount);

    for (auto& s : out.sections) {
        // Sections too short for a header are left out; each CRC is 16 bits stored in a 32-bit
        // field.
        if (!CarriesHeader(s.type) || s.bytes.size() < kSectionHeaderSize) continue;
        uint16_t crc = SectionCrc(s.bytes);
        Put32(&s.bytes[kHdrCrc], crc);
        out.romCheck ^= crc;
    }
    out.fileCheck = FileCheck(header, out.sections);
    // Storing the checks after computing R is consistent because FileCheck ignores those bytes.
    if (layout.storeChecks) {
        for (auto& s : out.sections) {
            if (s.type != SECT_WRITER_OPTIONS || s.bytes.size() < kWoFileCheck + 2) continue;
            Put16(&s.bytes[kWoRomCheck], out.romCheck);
            Put16(&s.bytes[kWoFileCheck], out.fileCheck);
        }
    }

    // E.g. three sections give five entries, so the key starts at kWriterHeaderSize + 5 *
    // kSectionEntrySize and scrambling right after it.
    std::size_t offset = kWriterHeaderSize + kSectionEntrySize * entryCount;
    const std::size_t scrambleFrom = offset + kKeySectionSize;
    Bytes table;
    auto addEntry = [&](uint32_t type, std::size_t size) {
        uint8_t e[kSectionEntrySize];
        Put32(e, type);
        // The end entry gets offset 0; every other entry takes the running offset, which then
        // advances by its size, ending at the total file length.
        Put32(e + 4, type == SECT_END ? 0 : static_cast<uint32_t>(offset));
        Put32(e + 8, static_cast<uint32_t>(size));
        Put32(e + 12, 0xFFFFFFFF);
        table.insert(table.end(), e, e + kSectionEntrySize);
        offset += size;
    };
    addEntry(SECT_KEY, kKeySectionSize);
    for (const auto& s : out.sections) addEntry(s.type, s.bytes.size());
    addEntry(SECT_END, 0);
    Put32(&header[12], static_cast<uint32_t>(offset));

    Bytes& f = out.bytes;
    f.reserve(offset);
    f = header;
    f.insert(f.end(), table.begin(), table.end());
    f.insert(f.end(), layout.key.begin(), layout.key.end());
    for (const auto& s : out.sections) f.insert(f.end(), s.bytes.begin(), s.bytes.end());
    // Scrambled in place with the key from index 1 and the start offset as position, which
    // ParseWriterFile derives from the key entry.
    ScrambleBytes(f.data() + scrambleFrom, f.data() + scrambleFrom, layout.key.data() + 1,
                  static_cast<uint32_t>(scrambleFrom), f.size() - scrambleFrom);
    // Computed last, over the scrambled bytes, since any later change would invalidate it.
    out.wholeCheck = WholeFileCheck(f);
    Put32(&f[16], out.wholeCheck);
    return out;
}

const SectionEntry* ParsedWriterFile::Find(uint32_t type, std::size_t from) const {
    for (std::size_t i = from; i < entries.size(); ++i)
        if (entries[i].type == type) return &entries[i];
    return nullptr;
}

Result<ParsedWriterFile> ParseWriterFile(Bytes file) {
    using R = Result<ParsedWriterFile>;
    if (file.size() < kWriterHeaderSize) return R::Fail(Text("tr.load.truncated"), kErrTruncated);
    ParsedWriterFile p;
    p.storedWholeCheck = static_cast<uint16_t>(Get32(&file[16]));
    // Checked before any other field is trusted; the stored 32-bit value must equal the 16-bit
    // CRC, so nonzero upper bytes fail.
    if (Get32(&file[16]) != WholeFileCheck(file)) return R::Fail("    ErrCode:001", kErrWholeCheck);
    p.flags = file[20];
    p.suffix = CText(&file[4], 4);
    p.created = ReadCreationTime(&file[23]);

    const uint64_t count = Get32(&file[28]);
    // 64-bit arithmetic keeps a huge count from wrapping dataStart.
    const uint64_t dataStart = kWriterHeaderSize + kSectionEntrySize * count;
    if (count == 0 || dataStart > file.size())
        return R::Fail(Text("tr.load.truncated"), kErrTruncated);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = &file[kWriterHeaderSize + kSectionEntrySize * i];
        SectionEntry entry{Get32(e), Get32(e + 4), Get32(e + 8)};
        if (entry.type == SECT_END) break;
        // Each section must lie between the table's end and the file's end.
        if (entry.offset < dataStart || uint64_t{entry.offset} + entry.size > file.size())
            return R::Fail(Text("tr.load.bad_table"), kErrBadTable);
        p.entries.push_back(entry);
    }
    // The first entry must be a key section of at least kKeySectionSize bytes; only that many are
    // copied.
    if (p.entries.empty() || p.entries[0].type != SECT_KEY || p.entries[0].size < kKeySectionSize)
        return R::Fail("    ErrCode:002", kErrNoKey);
    std::copy_n(file.begin() + p.entries[0].offset, kKeySectionSize, p.key.begin());

    p.plain = file;
    const std::size_t from = p.entries[0].offset + p.entries[0].size;
    // Unscrambling starts at the end of the key section as the table gives it and uses the same
    // key bytes and position as assembly.
    if (from < p.plain.size())
        UnscrambleBytes(p.plain.data() + from, p.plain.data() + from, p.key.data() + 1,
                        static_cast<uint32_t>(from), p.plain.size() - from);
    // raw keeps the file as read and plain the unscrambled copy, both of the same length, so table
    // offsets index either.
    p.raw = std::move(file);
    return p;
}

}  // namespace qx::burn
