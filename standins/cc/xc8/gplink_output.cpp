/*
 * Turns gplink's text products into records: the listing becomes one GpLine per instruction or
 * source line, and the map becomes sections, symbols and the count of program addresses used. Both
 * readers split the text into lines, drop a trailing carriage return and read each line by fixed
 * rules: column positions for the listing, section headings for the map. Hex reads the hexadecimal
 * fields both need. Neither reader reports errors; a line that does not fit is skipped or kept as
 * source only.
 */
#include "standins/cc/xc8/gplink_output.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "common/platform/text_lines.h"
#include "standins/cc/xc8/text_util.h"

namespace qx::cc {
namespace {

// Column where the listing puts the assembly source when no tab precedes it; it also bounds the
// disassembly field and separates gplink's own lines from source lines.
constexpr size_t kSourceColumn = 43;

// Reads s as bare hexadecimal digits with no prefix, e.g. "2A" gives 42; fails on an empty string
// or any other character and then leaves out untouched.
bool Hex(std::string_view s, uint32_t& out) {
    if (s.empty()) return false;
    uint32_t v = 0;
    for (char c : s) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                            : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    out = v;
    return true;
}

}  // namespace

// Everything up to and including the first line that starts with seven dashes is header and is
// dropped; after it each line is an instruction, a source-only entry or one of gplink's own lines.
std::vector<GpLine> ReadGplinkListing(std::string_view text) {
    std::vector<GpLine> out;
    bool body = false;
    for (std::string line : SplitLines(text)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!body) {
            body = line.rfind("-------", 0) == 0;
            continue;
        }
        GpLine l;
        uint32_t address = 0, word = 0;
        // Instruction layout: columns 0-5 address, 6-8 blanks, 9-12 word, disassembly from 13;
        // e.g. "000004   1283    bcf ..." gives address 4 and word 0x1283.
        if (line.size() >= 13 && Hex(line.substr(0, 6), address) && line.compare(6, 3, "   ") == 0 &&
            Hex(line.substr(9, 4), word)) {
            l.code = true;
            l.address = address;
            l.word = static_cast<uint16_t>(word);
            // The source follows the disassembly after a tab (gplink lets a long disassembly run
            // past its column).
            size_t tab = line.find('\t', 13);
            // The disassembly ends at the tab, the line's end or the source column, whichever
            // comes first; with no tab, tab is npos and the other two decide.
            size_t end = std::min(tab, std::min(line.size(), kSourceColumn));
            l.disassembly = Trim(line.substr(13, end - 13));
            // The source is kept from the tab itself, so it begins with white space.
            if (tab != std::string::npos) l.source = line.substr(tab);
            out.push_back(std::move(l));
            continue;
        } else if (line.find_first_not_of(' ') < kSourceColumn && line.find_first_not_of(' ') != std::string::npos) {
            continue;  // a line of gplink's own
        }
        // A line indented to the source column is source with no code, such as a label or comment,
        // kept in order with the instructions.
        if (line.size() > kSourceColumn) l.source = line.substr(kSourceColumn);
        out.push_back(std::move(l));
    }
    return out;
}

// Rows after "Section Info" are sections and rows after "Symbols - Sorted by Name" are symbols;
// the address-sorted symbols and memory usage tables are skipped, and the "program addresses used"
// count is taken from whichever line holds it.
GpMap ReadGplinkMap(std::string_view text) {
    GpMap map;
    enum { None, Sections, Symbols, Skip } part = None;
    for (std::string line : SplitLines(text)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = Trim(line);
        if (t == "Section Info") { part = Sections; continue; }
        if (t == "Symbols - Sorted by Name") { part = Symbols; continue; }
        // No continue here: the heading line itself is then dropped by the skip test below.
        if (t == "Symbols - Sorted by Address" || t == "Program Memory Usage") { part = Skip; }
        if (t.find("program addresses used") != std::string::npos) map.programUsed = static_cast<uint32_t>(ParseNumber(t));
        if (t.empty() || t[0] == '-' || part == None || part == Skip) continue;
        std::istringstream in(t);
        if (part == Sections) {
            GpSection s;
            std::string address, location, bytes;
            // A section row is name, type, address, location and size; the column-heading row,
            // whose first word is "Section", is skipped.
            if (!(in >> s.name >> s.type >> address >> location >> bytes) || s.name == "Section") continue;
            // Address and size carry a two-character prefix such as "0x", dropped before Hex; e.g.
            // "0x000004" gives 4.
            if (!Hex(address.substr(2), s.address) || !Hex(bytes.substr(2), s.bytes)) continue;
            s.program = location == "program";
            map.sections.push_back(std::move(s));
        } else {
            GpSymbol s;
            std::string address, location, storage;
            if (!(in >> s.name >> address >> location >> storage) || s.name == "Name") continue;
            // The rest of the row after the four fields, less leading blanks, is the defining
            // file, which may contain spaces.
            std::getline(in >> std::ws, s.file);
            // An address of fewer than three characters has no digits after its prefix, so the row
            // is skipped.
            if (address.size() < 3 || !Hex(address.substr(2), s.address)) continue;
            s.program = location == "program";
            s.global = storage == "extern";
            map.symbols.push_back(std::move(s));
        }
    }
    return map;
}

}  // namespace qx::cc
