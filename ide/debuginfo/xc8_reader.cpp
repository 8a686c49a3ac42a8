/*
 * Turns XC8 build texts into symbol and function records. Xc8MapIndex keys the map's lines by
 * name. ReadSdbSymbols uses it to place .sdb variables, and ReadXc8Functions builds one from the
 * same map to complete cut names and to move interrupt functions onto their body's range.
 * ReadPic14Functions takes its function list from the dump instead, and AssignFunctionLines then
 * fills either list's lines and file from the dump's line tables, matching by address. Errors of
 * the regular-expression engine are caught and count as no match.
 */
#include "ide/debuginfo/xc8_reader.h"

#include <unordered_set>

#include <boost/regex.hpp>

#include "ide/debuginfo/line_table.h"
#include "ide/debuginfo/xc8_types.h"

namespace qx::debuginfo {
namespace {

using SvMatch = boost::match_results<std::string_view::const_iterator>;
using SvIterator = boost::regex_iterator<std::string_view::const_iterator>;

// Runs `each` on every match of `re` in `text`; a match that exceeds the regular-expression
// engine's limits ends the scan.
template <class Each>
void ForEachMatch(std::string_view text, const boost::regex& re, Each each) {
    // Matches already handed to `each` stay in effect when the engine throws, so the caller keeps
    // a partial list rather than none.
    try {
        for (SvIterator it(text.begin(), text.end(), re), end; it != end; ++it) each(*it);
    } catch (const std::runtime_error&) {
    }
}

// The caller reuses `m` across lines, and it holds a usable match only when this returns true; an
// engine error gives false, so the line is skipped.
bool SearchLine(std::string_view line, SvMatch& m, const boost::regex& re) {
    try {
        return boost::regex_search(line.begin(), line.end(), m, re);
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Adds a function unless its name was seen before; "_main" sets the main address.
void AddFunction(std::vector<stru_FunctionInfo>& functions, std::unordered_set<std::string>& seen,
                 stru_FunctionInfo f, std::optional<uint32_t>& mainAddress) {
    // The first record of a name wins even when a later one has another address, and only that
    // first "_main" sets mainAddress.
    if (!seen.insert(f.name).second) return;
    if (f.name == "_main") mainAddress = f.start;
    functions.push_back(std::move(f));
}

// A function's type is "(" and its return type, after qualifier letters ("II(" for an interrupt
// function); a pointer to a function starts with "*" and stays a variable.
bool IsFunctionType(std::string_view type) {
    // Examples: "II(v" skips the two qualifier letters and reaches "(", so it is a function;
    // "*.39(uc" stops at "*" and is not; an empty text is not.
    std::size_t i = 0;
    while (i < type.size() && type[i] >= 'A' && type[i] <= 'Z') ++i;
    return i < type.size() && type[i] == '(';
}

// XC8 up to 1.34 cuts the names of the map's function list to this width.
constexpr std::size_t kMapNameWidth = 15;

// A name exactly kMapNameWidth long is completed first, because the "__end_of" lookup uses the
// full name. Since end = start + size - 2, an end symbol just after the last word lies at end + 2,
// and that still counts as in range. Example: start 0x08, end 0x0C, "__end_of" at 0x2A4, and the
// section's "__p" symbol at 0x200 give start 0x200 and end 0x2A2.
void MendFromSymbols(stru_FunctionInfo& f, const Xc8MapIndex& index) {
    if (f.name.size() == kMapNameWidth) {
        std::string full = index.Complete(f.name, f.start);
        if (!full.empty()) f.name = std::move(full);
    }
    const Xc8MapIndex::Entry* end = index.FindEntry("__end_of" + f.name);
    if (!end || (end->address >= f.start && end->address <= f.end + 2)) return;
    auto body = index.Find("__p" + end->section);
    if (!body || *body >= end->address) return;
    f.start = *body;
    f.end = end->address >= *body + 2 ? end->address - 2 : *body;
}

}  // namespace

// Only the leading hexadecimal digits of the third field are parsed, so characters that trail the
// address are ignored; emplace keeps the first entry of a repeated name.
Xc8MapIndex::Xc8MapIndex(std::string_view map) {
    for (std::string_view line : Lines(map)) {
        if (line.empty() || line[0] == ' ' || line[0] == '\t') continue;  // the name starts the line
        std::vector<std::string_view> f = Fields(line);
        if (f.size() < 3) continue;
        std::size_t digits = f[2].find_first_not_of("0123456789abcdefABCDEF");
        auto address = ParseHex(f[2].substr(0, digits));
        if (address) entries_.emplace(std::string(f[0]), Entry{*address, std::string(f[1])});
    }
}

const Xc8MapIndex::Entry* Xc8MapIndex::FindEntry(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

std::optional<uint32_t> Xc8MapIndex::Find(const std::string& name) const {
    const Entry* e = FindEntry(name);
    if (!e) return std::nullopt;
    return e->address;
}

std::string Xc8MapIndex::Complete(const std::string& prefix, uint32_t address) const {
    std::string best;
    for (const auto& [name, e] : entries_) {
        if (e.address != address || name.compare(0, prefix.size(), prefix) != 0) continue;
        // A tie in length goes to the smaller name, so the result does not depend on the hash
        // map's iteration order.
        if (best.empty() || name.size() < best.size() || (name.size() == best.size() && name < best)) best = name;
    }
    return best;
}

// Regex groups are 1 name, 3 type after the backquote, 6 size and 7 placement. A name already in
// the table is not added again, and a variable whose type records make ReduceXc8Type throw is
// dropped. The owner is the text before "@", so "f@x" gives "f".
void ReadSdbSymbols(std::string_view sdb, const Xc8MapIndex& map, SymbolTable& symbols) {
    static const boost::regex kVariable(
        R"(\[v\s+(\S+)\s+(\S+)\s+`(\S+)\s+(\S+)\s+(\S+)\s+(\S+)+\s+(\S+)+\s+\])");
    SvMatch m;
    for (std::string_view line : Lines(sdb)) {
        if (line.find("[v") == std::string_view::npos || !SearchLine(line, m, kVariable)) continue;
        std::string name = m[1].str(), type = m[3].str(), placement = m[7].str();
        if (type.empty() || IsFunctionType(type) || type.rfind("C[", 0) == 0) continue;
        auto size = ParseDecimal(m[6].str());
        auto address = map.Find(name);
        // The placement is read as decimal, so "@24" gives address 24; a lone "@" is not used.
        if (!address && placement.size() > 1 && placement[0] == '@') address = ParseDecimal(placement.substr(1));
        if (!size || !address || symbols.Find(name)) continue;
        Xc8Type reduced;
        try {
            reduced = ReduceXc8Type(type, sdb);
        } catch (const std::runtime_error&) {
            continue;
        }
        _SYMBOL s;
        s.name = name;
        s.typeCode = reduced.typeCode;
        s.shape = reduced.shape;
        s.aggregate = reduced.aggregate;
        s.members = std::move(reduced.members);
        s.address = *address;
        s.size = *size;
        if (std::size_t at = name.find('@'); at != std::string::npos && at > 0) s.owner = name.substr(0, at);
        symbols.Add(std::move(s));
    }
}

// Each match gives a range that ends at the last two-byte word: start 0x100 with size 10 gives end
// 0x108, and a size below 2 gives end = start. Mending runs before AddFunction, so duplicates are
// judged by the completed name.
std::vector<stru_FunctionInfo> ReadXc8Functions(std::string_view map, std::optional<uint32_t>& mainAddress) {
    static const boost::regex kCode(R"(\s+(\S+)\s+(CODE)\s+([0-9a-fA-F]{4})\s+[a-f0-9A-F]{4}\s+([0-9]+))");
    std::vector<stru_FunctionInfo> functions;
    std::unordered_set<std::string> seen;
    const Xc8MapIndex index(map);
    ForEachMatch(map, kCode, [&](const SvMatch& m) {
        auto start = ParseHex(m[3].str());
        auto size = ParseDecimal(m[4].str());
        if (!start || !size) return;
        stru_FunctionInfo f;
        f.name = m[1].str();
        f.start = *start;
        f.end = *size >= 2 ? *start + *size - 2 : *start;
        MendFromSymbols(f, index);
        AddFunction(functions, seen, std::move(f), mainAddress);
    });
    return functions;
}

void AssignFunctionLines(std::vector<stru_FunctionInfo>& functions, std::string_view dump,
                         const fs::path& projectDir, const SourceIndex& sources) {
    static const boost::regex kEntry(R"([0-9]+\s+0x[0-9a-fA-F]+\s+[\d\D]+)");
    std::vector<std::string> lines = Lines(dump);
    SvMatch m;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!EqualsNoCase(Trim(lines[i]), "Line Number Table")) continue;
        // Starting two lines after the title skips the line that follows it. The table ends at the
        // first blank line, and the outer loop then looks for further tables.
        for (i += 2; i < lines.size() && !Trim(lines[i]).empty(); ++i) {
            if (!SearchLine(lines[i], m, kEntry)) continue;
            auto entry = ParseDumpEntry(lines[i]);
            if (!entry) continue;
            // An entry goes to every function whose range holds its address. lastLine follows dump
            // order, so it is the last entry seen, not the largest line.
            for (stru_FunctionInfo& f : functions) {
                if (entry->address < f.start || entry->address > f.end) continue;
                if (!f.hasLines) {
                    f.hasLines = true;
                    f.firstLine = entry->line;
                    f.file = sources.IndexOf(AbsoluteToolPath(projectDir, entry->path));
                }
                f.lastLine = entry->line;
            }
        }
    }
}

std::vector<stru_FunctionInfo> ReadPic14Functions(std::string_view dump, const SourceIndex& sources,
                                                  std::optional<uint32_t>& mainAddress) {
    static const boost::regex kCode(
        R"(\s+(\S+)\s+(CODE)\s+([0-9a-fA-F]{4})\s+([a-f0-9A-F]{4})\s+([0-9]+)\s+(\S+))");
    std::vector<stru_FunctionInfo> functions;
    std::unordered_set<std::string> seen;
    ForEachMatch(dump, kCode, [&](const SvMatch& m) {
        auto first = ParseHex(m[3].str());
        auto start = ParseHex(m[4].str());
        auto count = ParseDecimal(m[5].str());
        if (!first || !start || !count) return;
        stru_FunctionInfo f;
        f.name = m[1].str();
        f.firstLine = static_cast<int>(*first);
        f.lastLine = static_cast<int>(*first + *count) - 1;
        f.start = f.end = *start;
        f.file = sources.IndexOf(m[6].str());
        AddFunction(functions, seen, std::move(f), mainAddress);
    });
    return functions;
}

}  // namespace qx::debuginfo
