#include "ide/build/c/pic14_debug_files.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>

#include "common/hex/intel_hex.h"
#include "common/platform/text_lines.h"
#include "common/text/text.h"
#include "ide/build/c/listing_cursor.h"
#include "ide/build/c/output_listing.h"

namespace qx::build {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// "000010   1234     movia 0x5 ..." : address, word and the instruction text the listing shows.
struct FamilyLine {
    uint32_t address = 0;
    uint16_t word = 0;
    std::string text;
};

bool ReadFamilyLine(std::string_view line, FamilyLine& out) {
    Cursor c{line};
    std::string_view address = c.HexRun();
    if (address.size() != 6 || !c.Blanks()) return false;
    std::string_view word = c.HexRun();
    if (word.size() != 4 || !c.Blanks()) return false;
    std::size_t textStart = c.i;
    std::string_view mnemonic = c.Word();
    if (mnemonic.empty() || !c.Blanks() || c.AtEnd()) return false;
    out.address = HexValue(address);
    out.word = static_cast<uint16_t>(HexValue(word));
    out.text = std::string(mnemonic);
    // "movr 0x20, 1": the mnemonic with its register and, when there is one, its second operand.
    if (!c.Literal("0x") || c.HexRun().empty()) return true;
    std::size_t afterRegister = c.i;
    if (c.Blanks() && !c.AtEnd()) out.text = std::string(line.substr(textStart, afterRegister - textStart));
    c.i = afterRegister;
    if (c.Literal(",") && c.Blanks() && !c.Word().empty()) {
        std::size_t end = c.i;
        if (c.Blanks() && !c.AtEnd()) out.text = std::string(line.substr(textStart, end - textStart));
    }
    return true;
}

// " ;main.c:12:text": the line number of a C-line marker of file `name`, or -1.
int MarkerLine(std::string_view line, std::string_view name) {
    Cursor c{line};
    if (!c.Blanks() || !c.Literal(";") || !c.Literal(name) || !c.Literal(":")) return -1;
    std::string_view digits = c.Digits();
    if (digits.empty() || digits.size() > 9 || !c.Literal(":") || c.AtEnd()) return -1;
    int n = 0;
    for (char d : digits) n = n * 10 + (d - '0');
    return n;
}

// " ;anything:12:text", the number after the last ":digits:" that has text behind it.
int AnyMarkerLine(std::string_view line, std::string_view& file) {
    Cursor c{line};
    if (!c.Blanks() || c.AtEnd() || line[c.i] != ';') return -1;
    std::size_t body = c.i;
    for (std::size_t end = line.size(); end > body;) {
        std::size_t colon = line.rfind(':', end - 1);
        if (colon == std::string_view::npos || colon <= body) return -1;
        std::size_t start = colon;
        while (start > body && IsDigit(line[start - 1])) --start;
        if (start < colon && start > body + 1 && line[start - 1] == ':' && colon + 1 < line.size() && colon - start <= 9) {
            int n = 0;
            for (std::size_t k = start; k < colon; ++k) n = n * 10 + (line[k] - '0');
            file = line.substr(body + 1, start - 1 - (body + 1));
            return n;
        }
        end = colon;
    }
    return -1;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The function table of one source: ";function:" opens a function, its first C-line marker
// gives its first line and its first instruction its entry. Its last line is the highest line
// of the file's markers that lies below the next function's first line: a function's code need
// not be in one piece (the PIC14 C compiler puts a static function called once inside its
// caller, entered by falling through), so position in the listing cannot tell where it ends.
std::string FunctionLines(const std::vector<std::string_view>& lines, const CSource& source) {
    std::string name = FileNameOfPath(source.path);
    struct Found {
        std::string function;
        int first = -1;
        bool entry = false, other = false;  // entry seen; defined in another file
        uint32_t address = 0;
    };
    std::vector<Found> found;
    std::vector<int> markers;  // the line of every C-line marker of this file
    for (std::string_view l : lines) {
        std::string_view t = Trim(l);
        if (t == "END" && !l.empty() && IsBlank(l[0])) break;
        if (t.substr(0, 10) == ";function:" && !l.empty() && IsBlank(l[0])) {
            found.push_back({std::string(t.substr(10))});
            continue;
        }
        if (found.empty()) continue;
        Found& f = found.back();
        if (t.substr(0, 6) == ";file:") {
            if (!EqualsNoCaseAscii(FileNameOfPath(t.substr(6)), name)) f.other = true;
            continue;
        }
        std::string_view file;
        if (int n = AnyMarkerLine(l, file); n >= 0) {
            bool here = EqualsNoCaseAscii(file, name);
            if (here) markers.push_back(n);
            if (f.first < 0 && !here) f.other = true;
            if (f.first < 0 && here) f.first = n;
            continue;
        }
        FamilyLine line;
        if (!f.entry && ReadFamilyLine(l, line)) {
            f.entry = true;
            f.address = line.address;
        }
    }
    std::string out;
    for (const Found& f : found) {
        if (f.other || f.first < 0) continue;
        int next = std::numeric_limits<int>::max();
        for (const Found& g : found)
            if (!g.other && g.first > f.first) next = std::min(next, g.first);
        int last = f.first;
        for (int m : markers)
            if (m > last && m < next) last = m;
        out += Format("\t\t%s       \t\tCODE           \t%04x\t%04x\t%d\t%s\n", f.function.c_str(), f.first, f.address,
                      last - f.first + 1, source.path.c_str());
    }
    return out;
}

}  // namespace

Result<Pic14DebugFiles> WritePic14DebugFiles(std::string_view familyListing, std::string_view hex,
                                             const std::vector<CSource>& sources) {
    auto image = ReadIntelHex(hex);
    if (!image) return Result<Pic14DebugFiles>::Fail(image.message());
    std::vector<std::string_view> lines = SplitLineViews(familyListing);
    Pic14DebugFiles out;
    out.dump = "COFF File and Optional Headers\n\n";
    std::set<uint32_t> listed;
    for (const CSource& source : sources) {
        std::string name = FileNameOfPath(source.path);
        // The line after the first marker of each C line.
        std::unordered_map<int, std::size_t> after;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (int n = MarkerLine(lines[i], name); n >= 0) after.emplace(n, i + 1);  // the first one counts
        AppendListingBanner(out.listing, source.path);
        out.dump += "Line Number Table\nLine     Address  Symbol\n";
        int number = 0;
        for (std::string_view text : SplitLineViews(source.text)) {
            ++number;
            AppendListingSourceLine(out.listing, number, text);
            auto marker = after.find(number);
            if (marker == after.end()) continue;
            bool first = true;
            for (std::size_t i = marker->second; i < lines.size(); ++i) {
                if (Trim(lines[i]).empty() || MarkerLine(lines[i], name) >= 0) break;
                FamilyLine f;
                if (!ReadFamilyLine(Trim(lines[i]), f)) continue;
                listed.insert(f.address);
                out.listing += Format("  %06X  %04X\t\t\t\t%s\n", f.address, f.word, f.text.c_str());
                if (first) out.dump += Format("%d       0x%x     %s\n", number, f.address, source.path.c_str());
                first = false;
            }
        }
        out.dump += "\n";
    }
    for (const CSource& source : sources) out.dump += FunctionLines(lines, source);
    AppendListingBanner(out.listing, kLibraryCodeBanner);
    for (const auto& [start, bytes] : image->segments()) {
        for (std::size_t k = 0; k + 1 < bytes.size(); ++k) {
            uint32_t byte = start + static_cast<uint32_t>(k);
            if (byte >= 0x10000) break;
            if (byte % 2 != 0) continue;
            uint32_t word = byte / 2;
            if (!listed.count(word))
                out.listing += Format("  %06X  %04X\t\t\t\tNOP\n", word, static_cast<unsigned>(bytes[k] | bytes[k + 1] << 8));
        }
    }
    return out;
}

}  // namespace qx::build
