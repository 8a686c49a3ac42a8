/*
 * Turns an XC8 PIC18-mode listing and Intel HEX image into the family's listing, image and C-line
 * table. RewriteListing first requires the listing's closing symbol table and a checksummed record
 * list from ReadRecords. For each C source it prints every line and, where MarkerIndex finds that
 * line's marker, the code lines up to EndsCLine, each translated by TranslateInstruction, noting
 * each C line's first address and every listed address. Addresses from DataAddresses are skipped
 * in both outputs; image words are then translated in place, unlisted ones get NOP lines, and
 * WriteRecord re-serialises the kept records.
 */
#include "ide/build/c/rewrite_listing.h"

#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "common/platform/text_lines.h"
#include "common/text/text.h"
#include "ide/build/c/listing_cursor.h"
#include "ide/build/c/output_listing.h"
#include "ide/build/c/translate_instruction.h"

namespace qx::build {
namespace {

// "   12  0001A4  6E01  ..." : the number, address and first word of a code or data line.
struct CodeLine {
    // Views into the listing line; second stays empty unless a hexadecimal run whose length is a
    // multiple of four follows the word and is itself followed by blanks and more text.
    std::string_view address, word, second;  // second: a two-word instruction's second word
};

std::optional<CodeLine> ParseCodeLine(std::string_view line) {
    Cursor c{line};
    // The line must open with blanks, a line number and blanks, then a six-digit address, then a
    // four-digit word followed by blanks and more text; any other shape yields nullopt.
    if (!c.Blanks() || c.Digits().empty() || !c.Blanks()) return std::nullopt;
    CodeLine out;
    out.address = c.HexRun();
    if (out.address.size() != 6 || !c.Blanks()) return std::nullopt;
    out.word = c.HexRun();
    if (out.word.size() != 4 || !c.Blanks() || c.AtEnd()) return std::nullopt;
    std::size_t mark = c.i;
    // For a run longer than four digits only its last four are kept as the second word; a run that
    // ends the line, or whose last four digits are "decf", is not taken.
    std::string_view next = c.HexRun();
    // A DECF mnemonic reads as four hexadecimal digits; it is no second word.
    if (!next.empty() && next.size() % 4 == 0 && next.substr(next.size() - 4) != "decf" && c.Blanks() && !c.AtEnd())
        out.second = next.substr(next.size() - 4);
    c.i = mark;
    return out;
}

// The next C-line marker of file `name`, or the end of a function: where the lines of one C
// line stop.
bool EndsCLine(std::string_view line, std::string_view name) {
    // The first shape is blanks, a line number, blanks, then ";name:", blanks, a number, ":" and
    // more text; the second is blanks, a number, blanks, a hex run with an optional apostrophe,
    // blanks and "__end_of_", with at least one character before the line's final colon.
    Cursor c{line};
    if (!c.Blanks() || c.Digits().empty() || !c.Blanks()) return false;
    std::size_t mark = c.i;
    if (c.Literal(";") && c.Literal(name) && c.Literal(":") && c.Blanks() && !c.Digits().empty() && c.Literal(":") &&
        !c.AtEnd())
        return true;
    c.i = mark;
    if (c.HexRun().empty()) return false;
    c.Literal("'");
    if (!c.Blanks() || !c.Literal("__end_of_")) return false;
    return line.size() > c.i + 1 && line.back() == ':';
}

// Byte addresses of db/dw data ("  64  000800  00  db 0"); a dw covers two.
std::unordered_set<uint32_t> DataAddresses(const std::vector<std::string_view>& lines) {
    // Each dw inserts its address and the next one, so a dw at 000800 marks 0x800 and 0x801; the
    // values come from the listing's address column.
    std::unordered_set<uint32_t> data;
    for (std::string_view line : lines) {
        // A line with neither "db" nor "dw" anywhere is skipped without parsing.
        std::size_t at = line.find("db");
        if (at == std::string_view::npos) at = line.find("dw");
        if (at == std::string_view::npos) continue;
        for (std::size_t start = 0; start < line.size(); ++start) {
            // Parsing is tried at the first blank of each blank run, so the number, address, word
            // and directive shape is found even when it does not begin the line.
            if (!IsBlank(line[start]) || (start > 0 && IsBlank(line[start - 1]))) continue;
            Cursor c{line, start};
            if (!c.Blanks() || c.Digits().empty() || !c.Blanks()) continue;
            std::string_view address = c.HexRun();
            // The address must be exactly six hex digits, and a non-empty hex run must sit between
            // it and the directive.
            if (address.size() != 6 || !c.Blanks() || c.HexRun().empty() || !c.Blanks()) continue;
            bool db = c.Literal("db");
            if (!db && !c.Literal("dw")) continue;
            uint32_t a = HexValue(address);
            data.insert(a);
            if (!db) data.insert(a + 1);
        }
    }
    return data;
}

// The line index after each C-line marker ";F: n:" (its first occurrence), by line number.
std::unordered_map<int, std::size_t> MarkerIndex(const std::vector<std::string_view>& lines, const std::string& name) {
    std::unordered_map<int, std::size_t> first;
    std::string key = ";" + name + ": ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        for (std::size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
            Cursor c{line, at + key.size()};
            std::string_view digits = c.Digits();
            // At most nine digits keeps n within int; digits not followed by a colon are rejected,
            // and the search resumes one character on.
            if (digits.empty() || digits.size() > 9 || !c.Literal(":")) continue;
            // A number with a leading zero, such as "012", is not taken as a marker; a lone "0"
            // is.
            if (digits.size() > 1 && digits[0] == '0') continue;
            int n = 0;
            for (char d : digits) n = n * 10 + (d - '0');
            // emplace never overwrites, so a line number marked again later still points after its
            // first marker.
            first.emplace(n, i + 1);  // the first occurrence counts
        }
    }
    return first;
}

// One parsed record: count is the data length, type 0 is data, 1 end, 4 extended address; data
// holds neither header nor checksum.
struct HexRecord {
    uint32_t count = 0, address = 0, type = 0;
    std::vector<uint8_t> data;
};

Result<std::vector<HexRecord>> ReadRecords(std::string_view hex) {
    std::vector<HexRecord> records;
    bool ended = false;
    int number = 0;
    // The number counts every line, blank ones too, so a failure names the line as it stands in
    // the text.
    for (std::string_view line : SplitLineViews(hex)) {
        ++number;
        // Blank lines before the end record are skipped; after it only whitespace lines are
        // allowed, and the first other line stops reading without failing.
        if (line.empty() && !ended) continue;
        if (ended) {
            if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
            break;  // what follows the end record is not read
        }
        auto bad = [&] { return Result<std::vector<HexRecord>>::Fail(TextF("build.hex_bad_record", number)); };
        // Eleven characters is the colon plus ten digits: count, two address bytes, type and
        // checksum with no data; the digits after the colon must pair into whole bytes.
        if (line[0] != ':' || line.size() < 11 || (line.size() - 1) % 2 != 0) return bad();
        std::vector<uint8_t> bytes;
        for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
            int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
            if (hi < 0 || lo < 0) return bad();
            bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        // The byte count must equal the count field plus the five header and checksum bytes, e.g.
        // count 0x10 needs 21 bytes.
        if (bytes.size() != 5u + bytes[0]) return bad();
        uint8_t sum = 0;
        for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
        // All bytes, checksum included, must sum to zero modulo 256.
        if (sum != 0) return bad();
        HexRecord r;
        r.count = bytes[0];
        r.address = static_cast<uint32_t>(bytes[1] << 8 | bytes[2]);
        r.type = bytes[3];
        r.data.assign(bytes.begin() + 4, bytes.end() - 1);
        // Data, end and extended-address records are all an XC8 image holds; any other type
        // would be taken for code.
        bool known = (r.type == 0) || (r.type == 1 && r.count == 0) || (r.type == 4 && r.count == 2);
        if (!known) return bad();
        ended = r.type == 1;
        records.push_back(std::move(r));
    }
    // An image whose records never reach an end record fails, even if every record parsed.
    if (!ended) return Result<std::vector<HexRecord>>::Fail(Text("build.hex_no_end"));
    return records;
}

std::string WriteRecord(const HexRecord& r) {
    // The address is written as four upper-case digits; records read by ReadRecords always fit,
    // since their address comes from two bytes.
    std::string out = Format(":%02X%04X%02X", r.count, r.address, r.type);
    uint32_t sum = r.count + (r.address >> 8) + (r.address & 0xFF) + r.type;
    for (uint8_t b : r.data) {
        out += Format("%02X", b);
        sum += b;
    }
    // The checksum is the two's complement of the byte sum: an end record (count 0, address 0,
    // type 1) sums to 1 and gets 0xFF, giving ":00000001FF".
    return out + Format("%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
}

}  // namespace

Result<RewrittenBuild> RewriteListing(std::string_view listing, std::string_view hex, const std::vector<CSource>& sources) {
    std::vector<std::string_view> lines = SplitLineViews(listing);
    bool complete = false;
    // The listing counts as complete when any line begins with "Symbol Table"; without one the
    // rewrite fails before the image is read.
    for (std::string_view line : lines) complete = complete || line.substr(0, 12) == "Symbol Table";
    if (!complete) return Result<RewrittenBuild>::Fail(Text("build.listing_cut"));
    auto records = ReadRecords(hex);
    if (!records) return Result<RewrittenBuild>::Fail(records.message());

    RewrittenBuild out;
    // Data addresses come from the whole listing and apply to every source and to the image.
    std::unordered_set<uint32_t> data = DataAddresses(lines);
    // Addresses printed as code under some C line; the image pass adds NOP lines only for words
    // not in this set.
    std::unordered_set<uint32_t> listed;
    for (const CSource& source : sources) {
        // Markers are keyed by the file name alone, so two sources with the same name find the
        // same markers.
        std::string name = FileNameOfPath(source.path);
        AppendListingBanner(out.listing, source.path);
        // The whole listing is scanned again for each source.
        auto markers = MarkerIndex(lines, name);
        int number = 0;
        for (std::string_view text : SplitLineViews(source.text)) {
            ++number;
            AppendListingSourceLine(out.listing, number, text);
            auto marker = markers.find(number);
            if (marker == markers.end()) continue;
            bool first = true;
            // Code lines run from the line after the marker to the next marker of this file or a
            // function end; other lines in between are skipped.
            for (std::size_t i = marker->second; i < lines.size() && !EndsCLine(lines[i], name); ++i) {
                auto code = ParseCodeLine(lines[i]);
                if (!code) continue;
                uint32_t address = HexValue(code->address);
                uint16_t word = static_cast<uint16_t>(HexValue(code->word));
                // A single-word line at a db/dw address is data: it is neither printed nor added
                // to the listed set.
                if (code->second.empty() && data.count(address)) continue;
                listed.insert(address);
                // Only the first code line after a marker enters the C-line table, giving the
                // address of that C line's first instruction.
                if (first) out.lines.push_back({number, address, source.path});
                first = false;
                if (!code->second.empty()) {
                    // The listing's own second word is passed so two-word instructions print their
                    // full operand; the second word itself is printed as the listing has it.
                    auto t = TranslateInstruction(word, static_cast<uint16_t>(HexValue(code->second)));
                    out.listing += "  " + std::string(code->address) + Format("  %04X  ", t.word) +
                                   std::string(code->second) + "\t\t" + t.text + "\n";
                } else {
                    // With no second word on the line, 0 is passed in its place.
                    auto t = TranslateInstruction(word, 0);
                    out.listing += "  " + std::string(code->address) + Format("  %04X\t\t\t\t", t.word) + t.text + "\n";
                }
            }
        }
    }
    // Every NOP line the image pass adds comes after this banner.
    AppendListingBanner(out.listing, kLibraryCodeBanner);

    // The image: the records kept (below 0x10000), their code bytes paired across records.
    std::vector<HexRecord>& recs = *records;
    // An extended-address record decides whether the data records after it are kept; each end
    // record is kept.
    std::vector<bool> keep(recs.size(), false);
    struct BytePos { std::size_t record, index; uint32_t address; };
    std::vector<BytePos> code;
    uint32_t upper = 0;
    for (std::size_t r = 0; r < recs.size(); ++r) {
        HexRecord& rec = recs[r];
        if (rec.type == 1) { keep[r] = true; continue; }
        if (rec.type == 4) {
            // An upper of 0 keeps the record; any other value drops it, and with it every data
            // record after it until an upper of 0 comes back.
            upper = rec.data.size() >= 2 ? static_cast<uint32_t>(rec.data[0] << 8 | rec.data[1]) : 0;
            keep[r] = upper == 0;
            continue;
        }
        // For example upper 0x0001 and address 0x0010 give 0x10010, which is dropped; a record
        // starting below 0x10000 is kept whole.
        uint32_t base = rec.address + upper * 65536;
        if (base >= 0x10000) continue;
        keep[r] = true;
        // Only bytes outside the data set join the code list, in record order, with their
        // positions so a translation can be written back into the record.
        for (std::size_t i = 0; i < rec.data.size(); ++i)
            if (!data.count(base + static_cast<uint32_t>(i))) code.push_back({r, i, base + static_cast<uint32_t>(i)});
    }
    // Returns a reference into the record's data, so writes through it change the bytes
    // WriteRecord later emits.
    auto byteAt = [&](std::size_t k) -> uint8_t& { return recs[code[k].record].data[code[k].index]; };
    // A word is two code bytes at an even address and the next; a lone byte (XC8 pads its
    // byte tables to an even end with bytes the listing does not show) stays as it is, so
    // that the words after it keep their alignment.
    auto wordStarts = [&](std::size_t k) {
        // For example bytes at 0x1A4 and 0x1A5 start a word; a byte at 0x1A5 alone, or a pair
        // split by a data byte, does not.
        return k + 1 < code.size() && code[k].address % 2 == 0 && code[k + 1].address == code[k].address + 1;
    };
    for (std::size_t k = 0; k + 1 < code.size();) {
        if (!wordStarts(k)) {
            ++k;
            continue;
        }
        // follows needs a whole word starting exactly two bytes on, so a second word is never read
        // across a gap.
        bool follows = wordStarts(k + 2) && code[k + 2].address == code[k].address + 2;
        // Words are little-endian: bytes 0x01 then 0x6E make 0x6E01.
        uint16_t word = static_cast<uint16_t>(byteAt(k) | byteAt(k + 1) << 8);
        // Without a following word 0 is passed, so a two-word instruction at the end still gets
        // its first word translated.
        uint16_t second = follows ? static_cast<uint16_t>(byteAt(k + 2) | byteAt(k + 3) << 8) : 0;
        auto t = TranslateInstruction(word, second);
        byteAt(k) = static_cast<uint8_t>(t.word & 0xFF);
        byteAt(k + 1) = static_cast<uint8_t>(t.word >> 8);
        // A word no C line listed is printed with zeros and NOP text, in the two-word layout when
        // the translation reports two words.
        if (!listed.count(code[k].address))
            out.listing += Format(t.twoWord ? "  %06X  0000  0000\t\tNOP\n" : "  %06X  0000\t\t\t\tNOP\n", code[k].address);
        // Stepping 4 leaves the second word untranslated; otherwise the next word starts 2 bytes
        // on.
        k += t.twoWord && follows ? 4 : 2;  // the second word is written as it stands
    }
    // Records keep their original order; dropped ones are left out.
    for (std::size_t r = 0; r < recs.size(); ++r)
        if (keep[r]) out.hex += WriteRecord(recs[r]);
    return out;
}

std::string Pic18DumpText(const std::vector<CLineAddress>& lines) {
    std::string out = "COFF File and Optional Headers\n\nLine Number Table\nLine     Address  Symbol\n";
    for (const auto& l : lines) out += std::to_string(l.line) + "       " + Format("0x%x", l.address) + "     " + l.path + "\n";
    return out + "\n";
}

}  // namespace qx::build
