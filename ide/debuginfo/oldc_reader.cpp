/*
 * Reads what the older C compiler leaves: the "Symbols" section of its map, the ";\t.line\t"
 * comments, the local-variable allocation blocks and the per-function code sections of its
 * assembly output. OldCMap holds the map's entries and tags register names with their file index.
 * AddGlobals fills the symbol table from the map, ReadOldCLocals resolves each local of an
 * allocation block through it, and ReadOldCFunctions turns each code section into a function with
 * its line range.
 */
#include "ide/debuginfo/oldc_reader.h"

#include <boost/regex.hpp>

#include "common/platform/files.h"
#include "ide/debuginfo/debug_text.h"

namespace qx::debuginfo {
namespace {

constexpr std::size_t kMaxRegisters = 4;  // one per byte of a local of at most 4 bytes

// The section title: "Symbols", also as "Symbols - Sorted by Name".
bool IsSymbolsTitle(std::string_view line) {
    std::vector<std::string_view> f = Fields(line);
    return !f.empty() && EqualsNoCase(f[0], "Symbols") && (f.size() == 1 || f[1] == "-");
}

// The index of the C file of an object path: its file name with the extension ".c".
int CFileOfObject(std::string_view object, const std::vector<std::string>& sources) {
    // The object name gets the extension ".c", so "obj/main.o" becomes "main.c"; only file names
    // are compared.
    std::string name = fs::path(NativeSeparators(object)).filename().replace_extension(".c").string();
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (EqualsNoCase(fs::path(NativeSeparators(sources[i])).filename().string(), name)) return static_cast<int>(i);
    return -1;
}

std::string StripAllocationWords(std::string_view line) {
    std::string text(line);
    // Every occurrence is removed, then the ';' and '@' signs, so that only names, registers and
    // the size field remain as blank-separated fields.
    for (std::size_t at; (at = text.find("Allocated to registers")) != std::string::npos;)
        text.erase(at, sizeof("Allocated to registers") - 1);
    std::string out;
    for (char c : text)
        if (c != ';' && c != '@') out += c;
    return out;
}

// One local of an allocation block into the symbol table (or nothing when it cannot be placed).
void AddLocal(const std::vector<std::string_view>& f, int fileIndex, const OldCMap& map, SymbolTable& symbols) {
    // A usable line holds at least the owner, the variable and a final "size:N".
    if (f.size() < 3 || f.back().rfind("size:", 0) != 0) return;
    auto size = ParseDecimal(f.back().substr(5));
    if (!size) return;
    std::string owner(f[0]), variable(f[1]);
    _SYMBOL s;
    s.owner = owner;
    s.size = *size;
    if (f.size() > 3) {
        for (std::size_t k = 2; k + 1 < f.size() && s.registers.size() < kMaxRegisters; ++k) {
            std::string reg(f[k]);
            auto address = map.Find(reg + "@" + std::to_string(fileIndex));
            if (!address) return;  // a register the map does not know: the local is dropped
            s.registers.push_back({reg, *address});
        }
        s.name = owner + "@" + variable;
        s.address = s.registers.front().address;
    } else if (auto global = map.Find("_" + variable)) {
        s.name = variable;
        s.address = *global;
    } else if (auto local = map.FindMatching("_" + RegexEscape(owner) + "_" + RegexEscape(variable) + "_" +
                                             "[0-9a-fA-F]+" + "_[0-9a-fA-F]+")) {
        s.name = owner + "@" + variable;
        s.address = local->second;
    } else {
        return;
    }
    symbols.Add(std::move(s));
}

bool SearchSection(const std::string& line, boost::smatch& m, const boost::regex& section) {
    try {
        return boost::regex_search(line, m, section);
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace

std::optional<std::pair<int, std::string>> ParseLineComment(std::string_view line) {
    // The third tab-separated field holds "number; file". For example, ";\t.line\t27; "main.c""
    // gives (27, main.c).
    if (line.find(";\t.line\t") == std::string_view::npos) return std::nullopt;
    std::size_t first = line.find('\t');
    std::size_t second = line.find('\t', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::string_view field = line.substr(second + 1);
    field = field.substr(0, field.find('\t'));
    std::size_t semi = field.find(';');
    if (semi == std::string_view::npos) return std::nullopt;
    auto number = ParseDecimal(Trim(field.substr(0, semi)));
    std::string name(Trim(field.substr(semi + 1)));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (!number || name.empty()) return std::nullopt;
    return std::make_pair(static_cast<int>(*number), name);
}

std::optional<std::vector<MapSymbol>> ReadMapSymbols(std::string_view map) {
    std::vector<std::string> lines = Lines(map);
    std::size_t i = 0;
    while (i < lines.size() && !IsSymbolsTitle(lines[i])) ++i;
    if (i == lines.size()) return std::nullopt;
    std::vector<MapSymbol> symbols;
    // The title and the two lines after it are skipped; the entries end at the first blank line.
    for (i += 3; i < lines.size(); ++i) {
        std::string line(Trim(lines[i]));
        if (line.empty()) break;
        std::vector<std::string_view> f = Fields(line);
        if (f.size() < 3) continue;
        auto value = ParseHex(f[1]);
        if (!value) continue;
        std::string file;
        // With five or more fields, the file is the rest of the line from the fifth field on, so
        // blanks inside it are kept.
        if (f.size() >= 5) file = line.substr(static_cast<std::size_t>(f[4].data() - line.data()));
        else if (f.size() == 4) file = f[3];
        symbols.push_back({std::string(f[0]), *value, std::string(f[2]), std::move(file)});
    }
    return symbols;
}

OldCMap::OldCMap(std::string_view map, const std::vector<std::string>& sources) {
    for (MapSymbol& m : ReadMapSymbols(map).value_or(std::vector<MapSymbol>{})) {
        Entry e{std::move(m.name), m.value, EqualsNoCase(m.type, "program")};
        if (!e.program && e.name.rfind("r0x", 0) == 0 && !m.file.empty()) {
            int index = CFileOfObject(m.file, sources);
            if (index >= 0) e.name += "@" + std::to_string(index);
        }
        // On a duplicate name, emplace keeps the first address, while entries_ keeps every entry
        // for FindMatching and AddGlobals.
        byName_.emplace(e.name, e.address);
        entries_.push_back(std::move(e));
    }
}

std::optional<uint32_t> OldCMap::Find(const std::string& name) const {
    auto it = byName_.find(name);
    if (it == byName_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::pair<std::string, uint32_t>> OldCMap::FindMatching(const std::string& pattern) const {
    try {
        boost::regex re(pattern);
        // Entries are tried in map order and the first full match wins; a pattern that fails to
        // compile gives nullopt.
        for (const Entry& e : entries_)
            if (boost::regex_match(e.name, re)) return std::make_pair(e.name, e.address);
    } catch (const std::runtime_error&) {
    }
    return std::nullopt;
}

void OldCMap::AddGlobals(SymbolTable& symbols) const {
    for (const Entry& e : entries_) {
        // Program entries and register entries are skipped; every other entry becomes a symbol
        // with the default type and size.
        if (e.program || e.name.rfind("r0x", 0) == 0) continue;
        _SYMBOL s;
        s.name = e.name;
        s.address = e.address;
        symbols.Add(std::move(s));
    }
}

void ReadOldCLocals(std::string_view asmText, int fileIndex, const OldCMap& map, SymbolTable& symbols) {
    bool inBlock = false;
    for (std::string_view line : Lines(asmText)) {
        // Only lines between the start and end markers are parsed as allocation lines.
        if (line.find(";@end Allocation info for local variables in function") != std::string_view::npos) {
            inBlock = false;
        } else if (line.find(";@Allocation info for local variables in function") != std::string_view::npos) {
            inBlock = true;
        } else if (inBlock) {
            std::string text = StripAllocationWords(line);
            AddLocal(Fields(text), fileIndex, map, symbols);
        }
    }
}

std::vector<stru_FunctionInfo> ReadOldCFunctions(std::string_view asmText, const std::string& stem, int fileIndex,
                                                 const OldCMap& map) {
    std::vector<stru_FunctionInfo> functions;
    std::vector<std::string> lines = Lines(asmText);
    // Matches a line that ends in "S_<stem>__<function>\tcode". For example, "S_main__init\tcode"
    // gives the function "_init".
    boost::regex section("S_" + RegexEscape(stem) + R"(__([\S]+)\t(code)$)");
    boost::smatch m;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!SearchSection(lines[i], m, section)) continue;
        stru_FunctionInfo f;
        f.name = "_" + m[1].str();
        // Start and end are both the map's address for the name, or 0 when the map lacks it.
        f.start = f.end = map.Find(f.name).value_or(0);
        std::string exit = "; exit point of " + f.name;
        // The scan stops on the function's exit comment, and the outer ++i moves past it before
        // the next section search.
        for (++i; i < lines.size() && lines[i].find(exit) == std::string_view::npos; ++i) {
            auto cLine = ParseLineComment(lines[i]);
            if (!cLine) continue;
            if (!f.hasLines) {
                f.hasLines = true;
                f.firstLine = f.lastLine = cLine->first;
                f.file = fileIndex;
            }
            f.lastLine = std::max(f.lastLine, cLine->first);
        }
        // A section without line comments is still listed, with hasLines false and file -1.
        functions.push_back(std::move(f));
    }
    return functions;
}

}  // namespace qx::debuginfo
