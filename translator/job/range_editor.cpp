// Burn ranges: the cell checks, the rows the dialog opens with, and the range list it builds.
#include <algorithm>

#include "translator/job/burn_editors.h"
#include "translator/job/edit_job.h"

namespace qx::burn {

namespace {

// A row as bytes of the program image, both ends included.
struct ByteRange {
    uint64_t first, last;
};

// Width 2 rows count words, so words 3..5 become bytes 6..11 (2w to 2e + 1). Other widths are
// already in bytes. Both cells must be set.
ByteRange ToBytesRange(const RangeRow& row, int width) {
    if (width == 2) return {2ull * *row.start, 2ull * *row.end + 1};
    return {*row.start, *row.end};
}

// Writes the length in bytes and the start as a word index (firstByte / 2) into a copy of the
// device header. Gap records get program flag 0, which is how CurrentRangeRows skips them.
RangeRecord MakeRecord(const TranslatorDevice& dev, uint64_t firstByte, uint64_t length,
                       bool user) {
    RangeRecord r = dev.rom.header;
    Put32(&r[kHdrDataLength], static_cast<uint32_t>(length));
    Put32(&r[kHdrStartWord], static_cast<uint32_t>(firstByte / 2));
    if (!user) {
        Put16(&r[kHdrProgramFlag], 0);
        return r;
    }
    // A user range must read back as programmed even when the template's flag is 0.
    if (Get16(&r[kHdrProgramFlag]) == 0) Put16(&r[kHdrProgramFlag], 1);
    // For example, page flags 0x85 become 0x07: bit 0x02 is set and bit 0x80 is cleared.
    if (PageSize(dev) != 0)
        r[kHdrPageFlags] = static_cast<uint8_t>((r[kHdrPageFlags] | 0x02) & 0x7F);
    return r;
}

// Gap records for the parts of [0, size) that no row covers, walking up from 0.
std::vector<RangeRecord> GapRecords(const TranslatorDevice& dev, const std::vector<ByteRange>& rows,
                                    uint64_t size) {
    std::vector<RangeRecord> gaps;
    uint64_t m = 0;
    // Take size 100 with rows 10..19 and 40..49: m jumps past each row and emits gaps 0..9, 20..39
    // and 50..99 (lengths 10, 20, 50). After each jump m is tested again, so overlapping rows work
    // too.
    while (m < size) {
        auto inside = std::find_if(rows.begin(), rows.end(),
                                   [&](const ByteRange& r) { return r.first <= m && m <= r.last; });
        if (inside != rows.end()) {
            m = inside->last + 1;
            continue;
        }
        const ByteRange* next = nullptr;
        for (const ByteRange& r : rows)
            if (r.first > m && (!next || r.first < next->first)) next = &r;
        if (!next) {
            gaps.push_back(MakeRecord(dev, m, size - m, false));
            break;
        }
        gaps.push_back(MakeRecord(dev, m, next->first - m, false));
        m = next->last + 1;
    }
    return gaps;
}

}  // namespace

// Returns the cell, clamped to the image end, or a failure; uint64 keeps 2 * v + 2 from wrapping.
// Width 2 cells are words: a start needs 2v, and an end 2v + 2, to be a page multiple. An end past
// the image becomes s / 2 - 1.
Result<uint32_t> CheckRangeCell(RangeColumn column, int width, uint32_t pageSize,
                                uint32_t imageSize, uint32_t value) {
    const uint64_t v = value, p = pageSize, s = imageSize;
    const bool start = column == RangeColumn::Start;
    if (width == 2) {
        const uint64_t aligned = start ? 2 * v : 2 * v + 2;
        if (p != 0 && aligned % p != 0) return Result<uint32_t>::Fail(Text("tr.156"));
        return static_cast<uint32_t>(2 * v + 2 > s ? s / 2 - 1 : v);
    }
    // For byte cells without a page size, starts must be even and ends odd. Past the image, with s
    // = 100, an end of 120 becomes 99 and a start of 120 becomes 98.
    if (p == 0 && start && v % 2 != 0) return Result<uint32_t>::Fail(Text("tr.157"));
    if (p == 0 && !start && v % 2 == 0) return Result<uint32_t>::Fail(Text("tr.158"));
    if (p != 0 && (start ? v : v + 1) % p != 0) return Result<uint32_t>::Fail(Text("tr.156"));
    if (v + 1 > s) return static_cast<uint32_t>(start ? s - 2 : s - 1);
    return value;
}

std::vector<RangeRow> CurrentRangeRows(const BurnJob& job, const TranslatorDevice& dev) {
    std::vector<RangeRow> rows;
    const int width = DisplayWidth(dev);
    for (const RangeRecord& r : job.ranges) {
        if (Get16(&r[kHdrProgramFlag]) == 0) continue;
        const uint32_t word = Get32(&r[kHdrStartWord]), len = Get32(&r[kHdrDataLength]);
        if (width == 1)
            rows.push_back({2 * word, 2 * word + len - 1});
        else
            rows.push_back({word, word + len / 2 - 1});
    }
    return rows;
}

// Nothing changes unless every row passes: both cells set (tr.159), CheckRangeCell on each cell
// with its clamped value kept, and the end above the start (tr.160).
Status EditRanges(BurnJob& job, const TranslatorDevice& dev, const std::vector<RangeRow>& rows,
                  bool loadEeprom, const BurnEnvironment& env) {
    const int width = DisplayWidth(dev);
    const auto size = static_cast<uint32_t>(job.program.size());
    std::vector<RangeRow> checked;
    for (const RangeRow& row : rows) {
        if (!row.start || !row.end) return Status::Fail(Text("tr.159"));
        auto start = CheckRangeCell(RangeColumn::Start, width, PageSize(dev), size, *row.start);
        if (!start) return start.status();
        auto end = CheckRangeCell(RangeColumn::End, width, PageSize(dev), size, *row.end);
        if (!end) return end.status();
        if (*end <= *start) return Status::Fail(Text("tr.160"));
        checked.push_back({*start, *end});
    }
    std::vector<ByteRange> byteRows;
    std::vector<RangeRecord> records;
    for (const RangeRow& row : checked) {
        byteRows.push_back(ToBytesRange(row, width));
        records.push_back(MakeRecord(dev, byteRows.back().first,
                                     byteRows.back().last - byteRows.back().first + 1, true));
    }
    // With no rows the list stays empty instead of becoming one gap over the whole image.
    if (!records.empty()) {
        auto gaps = GapRecords(dev, byteRows, size);
        records.insert(records.end(), gaps.begin(), gaps.end());
    }
    return EditJob(job, dev, KeyMode::KeepKey, env, [&](BurnJob& j) {
        j.ranges = std::move(records);
        j.loadEeprom = loadEeprom;
    });
}

}  // namespace qx::burn
