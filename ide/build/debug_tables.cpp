/*
 * Reads debug data that the build's tools write. ReadDumpLineTable collects address-to-source-line
 * entries from the "Line Number Table" sections of a COFF dump, resolving each path to an index
 * into the project's sources. ReadListingSymbols takes name/value pairs from a listing's "SYMBOL
 * TABLE". Both parse through the shared Trim and ParseHex helpers.
 */
#include "ide/build/debug_tables.h"

#include <sstream>

#include "ide/build/codepage.h"

namespace qx {
namespace {

// Only spaces and tabs are stripped; an all-blank line becomes empty.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// At most eight hex digits after an optional 0x, so the value fits uint32_t and stoul cannot
// throw. For example, "0x1A2" gives 418, while a bare "0x" fails on its 'x'.
std::optional<uint32_t> ParseHex(std::string text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

// One "line address path" entry; nullopt for a line of another shape (such as a header).
std::optional<BuildLineEntry> ParseEntry(const std::string& text, const std::vector<std::string>& sources,
                                         const fs::path& projectDir) {
    std::istringstream in(text);
    std::string lineText, addressText;
    if (!(in >> lineText >> addressText)) return std::nullopt;
    // Up to nine digits keep stoi within int range.
    if (lineText.find_first_not_of("0123456789") != std::string::npos || lineText.size() > 9) return std::nullopt;
    auto address = ParseHex(addressText);
    if (!address) return std::nullopt;
    std::string rest;
    std::getline(in, rest);
    std::string path = NativeSeparators(Trim(rest));
    bool absolute = (path.size() > 1 && path[1] == ':') || (!path.empty() && path[0] == '/');
    if (!absolute && !path.empty()) path = (projectDir / path).string();
    return BuildLineEntry{*address, std::stoi(lineText), SourceIndexOf(sources, path)};
}

void Merge(std::vector<BuildLineEntry>& table, const BuildLineEntry& e) {
    for (auto& old : table)
        if (old.address == e.address) {
            old.line = e.line;
            old.file = e.file;
            return;
        }
    for (const auto& old : table)
        if (old.line == e.line && old.file == e.file) return;  // the first address of a line wins
    table.push_back(e);
}

}  // namespace

int SourceIndexOf(const std::vector<std::string>& sources, const std::string& path) {
    // Paths are compared whole and without case; no match or an empty path gives -1.
    if (path.empty()) return -1;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (EqualsNoCase(sources[i], path)) return static_cast<int>(i);
    return -1;
}

std::optional<std::vector<BuildLineEntry>> ReadDumpLineTable(const fs::path& cofv,
                                                             const std::vector<std::string>& sources,
                                                             const fs::path& projectDir) {
    auto bytes = ReadFileBytes(cofv);
    if (!bytes) return std::nullopt;
    std::vector<BuildLineEntry> table;
    std::vector<std::string> lines = SplitLines(*bytes);
    // Only an unreadable file gives nullopt; a file whose first line does not start with "COFF"
    // yields an empty table.
    if (lines.empty() || lines[0].rfind("COFF", 0) != 0) return table;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!EqualsNoCase(Trim(lines[i]), "Line Number Table")) continue;
        // Entries are read up to the next blank line, and every such section of the dump merges
        // into one table.
        for (++i; i < lines.size() && !Trim(lines[i]).empty(); ++i)
            if (auto e = ParseEntry(lines[i], sources, projectDir)) Merge(table, *e);
    }
    return table;
}

bool ReadListingSymbols(const fs::path& listing, SymbolValues& symbols) {
    auto bytes = ReadFileBytes(listing);
    if (!bytes) return false;
    std::vector<std::string> lines = SplitLines(*bytes);
    std::size_t i = 0;
    while (i < lines.size() && !EqualsNoCase(Trim(lines[i]), "SYMBOL TABLE")) ++i;
    // The index skips the "SYMBOL TABLE" line and the line after it. If the heading is missing,
    // the index runs past the end and the call still returns true with no symbols added.
    i += 2;  // the header line
    while (i < lines.size() && Trim(lines[i]).empty()) ++i;  // a blank line under the header
    for (; i < lines.size() && !Trim(lines[i]).empty(); ++i) {
        const std::string& line = lines[i];
        // Lines that start indented or contain a comma are skipped. Names are upper-cased, and
        // emplace keeps the first value stored for a name.
        if (line[0] == ' ' || line[0] == '\t' || line.find(',') != std::string::npos) continue;
        std::istringstream in(line);
        std::string name, value;
        if (!(in >> name >> value)) continue;
        if (auto v = ParseHex(value)) symbols.emplace(ToUpperAscii(name), *v);
    }
    return true;
}

}  // namespace qx
