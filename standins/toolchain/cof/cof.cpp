// Debug object text and its dump.
#include "standins/toolchain/cof/cof.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "standins/toolchain/objfile/object.h"

namespace qx::tc {
namespace {

// Writes, reads and dumps the line-oriented debug object. SerializeDebugObject emits a "QXCOF 1"
// header and a CORE record, then the FILE, LINE, SYMBOL and SECTION records, and finally END.
// ParseDebugObject reads them back line by line through ParseCofLine, which checks each field's
// range and rejects any extra word; it stops at END. A LINE record may name only a file index
// already read, so FILE records must come before the LINE records that use them. DumpDebugObject
// formats the records as a report with section, line-number and symbol tables.
bool Num(const std::string& s, int64_t lo, int64_t hi, int64_t& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v >= lo && v <= hi;
}

bool ParseCofLine(const std::string& line, DebugObject& cof) {
    std::istringstream in(line);
    std::string tag, a, b, c;
    in >> tag >> a >> b >> c;
    std::string extra;
    // A record has at most three fields after its tag; a fourth word marks the line damaged.
    if (in >> extra) return false;
    int64_t x = 0, y = 0, z = 0;
    // Only cores 14, 16 and 18 are accepted.
    if (tag == "CORE" && b.empty() && Num(a, 14, 18, x) && x != 15 && x != 17) {
        cof.core = static_cast<int>(x);
    } else if (tag == "FILE" && !a.empty() && b.empty()) {
        cof.files.push_back(UnescapeField(a));
    } else if (tag == "LINE" && Num(a, 0, static_cast<int64_t>(cof.files.size()) - 1, x) &&
               Num(b, 0, 1 << 30, y) && Num(c, 0, 0x1FFFFF, z)) {
        cof.lines.push_back({static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z)});
    } else if (tag == "SYMBOL" && !a.empty() && Num(b, INT64_MIN / 2, INT64_MAX / 2, x) &&
               (c == "L" || c == "C")) {
        cof.symbols.push_back({a, x, c == "L"});
    } else if (tag == "SECTION" && Num(a, 0, 0x1FFFFF, x) && Num(b, 0, 0x100000, y) && !c.empty()) {
        cof.sections.push_back({static_cast<uint32_t>(x), static_cast<uint32_t>(y), UnescapeField(c)});
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string SerializeDebugObject(const DebugObject& cof) {
    std::string out = "QXCOF 1\nCORE " + std::to_string(cof.core) + "\n";
    for (const std::string& f : cof.files) out += "FILE " + EscapeField(f) + "\n";
    for (const auto& l : cof.lines)
        out += "LINE " + std::to_string(l.file) + " " + std::to_string(l.line) + " " + std::to_string(l.address) + "\n";
    for (const auto& s : cof.symbols)
        out += "SYMBOL " + s.name + " " + std::to_string(s.value) + (s.label ? " L\n" : " C\n");
    for (const auto& s : cof.sections)
        out += "SECTION " + std::to_string(s.start) + " " + std::to_string(s.size) + " " + EscapeField(s.object) + "\n";
    out += "END\n";
    return out;
}

Result<DebugObject> ParseDebugObject(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string line;
    // The header must be exactly the first line; a line kept with a trailing CR, as from CRLF
    // text, fails this and every later match.
    if (!std::getline(in, line) || line != "QXCOF 1") return Result<DebugObject>::Fail("not a debug object");
    DebugObject cof;
    int lineno = 1;
    while (std::getline(in, line)) {
        ++lineno;
        // Anything after END is ignored; text that runs out before END is an error.
        if (line == "END") return cof;
        if (!ParseCofLine(line, cof))
            return Result<DebugObject>::Fail("damaged record at line " + std::to_string(lineno));
    }
    return Result<DebugObject>::Fail("debug object ends early");
}

std::string DumpDebugObject(const DebugObject& cof, std::string_view path) {
    std::string out = "COFF File and Optional Headers\n\n";
    char buf[160];
    out += "File: " + std::string(path) + "\n";
    // Core 18 is the PIC18-like core: 16-bit words, byte addresses.
    std::snprintf(buf, sizeof buf, "Core: %d-bit program words%s\nSections: %zu\nSymbols: %zu\n\n",
                  cof.core == 18 ? 16 : cof.core, cof.core == 18 ? ", byte addresses" : "",
                  cof.sections.size(), cof.symbols.size());
    out += buf;
    out += "Section Headers\nStart    Words    Object\n";
    for (const auto& s : cof.sections) {
        std::snprintf(buf, sizeof buf, "0x%06x %-8u ", s.start, s.size);
        out += buf + s.object + "\n";
    }
    out += "\nLine Number Table\nLine     Address  Symbol\n";
    for (const auto& l : cof.lines) {
        std::snprintf(buf, sizeof buf, "%-8u 0x%-6x ", l.line, l.address);
        // l.file indexes files without a check; ParseDebugObject accepts only indexes of FILE
        // records read earlier.
        out += buf + cof.files[l.file] + "\n";
    }
    out += "\nSymbol Table\nName                             Value      Kind\n";
    for (const auto& s : cof.symbols) {
        std::snprintf(buf, sizeof buf, "%-32s 0x%08llx %s\n", s.name.c_str(),
                      static_cast<unsigned long long>(s.value) & 0xFFFFFFFFull, s.label ? "label" : "constant");
        out += buf;
    }
    out += "\n";
    return out;
}

}  // namespace qx::tc
