#include "ide/build/c/oldc_fixup.h"

#include "common/platform/files.h"
#include "common/platform/text_lines.h"
#include "ide/build/build_names.h"

namespace qx::build {
namespace {

// The first `count` blank-separated fields and the rest of the line after them.
std::vector<std::string> Fields(std::string_view line, std::size_t count, std::string& rest) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (out.size() < count) {
        std::size_t start = line.find_first_not_of(" \t", i);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = line.size();
        out.emplace_back(line.substr(start, end - start));
        i = end;
    }
    rest = TrimBlanks(line.substr(std::min(i, line.size())));
    return out;
}

std::optional<uint32_t> ReadHex(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : text) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::vector<MapSymbol>> ReadMapSymbols(std::string_view map) {
    std::vector<std::string> lines = SplitLines(map);
    std::size_t i = 0;
    while (i < lines.size() && !EqualsNoCase(TrimBlanks(lines[i]), "Symbols")) ++i;
    if (i == lines.size()) return std::nullopt;
    std::vector<MapSymbol> symbols;
    for (i += 3; i < lines.size(); ++i) {
        std::string line = TrimBlanks(lines[i]);
        if (line.empty()) break;
        // name, address, location, storage, file: the file is the rest of the line, so that a
        // path with blanks stays whole
        std::string file;
        auto fields = Fields(line, 4, file);
        if (fields.size() < 3) continue;
        auto value = ReadHex(fields[1]);
        if (!value) continue;
        if (file.empty() && fields.size() == 4) file = fields[3];
        symbols.push_back({fields[0], *value, fields[2], file});
    }
    return symbols;
}

bool InSecondBank(const MapSymbol& symbol) { return symbol.type == "data" && (symbol.value & 0xFF00) == 0x0100; }

std::string RemoveFirstRadixDec(std::string text) {
    if (auto at = text.find("\tradix dec"); at != std::string::npos) text.erase(at, 10);
    return text;
}

int RemoveBankSelects(std::string& text, std::string_view name) {
    const std::string needle = "BANKBSR0\t" + std::string(name);
    int removed = 0;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(needle, from);
        if (at == std::string::npos) break;
        std::size_t end = at + needle.size();
        if (end < text.size() && !IsLineEnd(text[end])) {
            from = at + 1;
            continue;
        }
        std::size_t lineStart = text.find_last_of("\r\n", at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        // the line's own end: "\r\n", "\n" or "\r"
        if (end < text.size()) end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        text.erase(lineStart, end - lineStart);
        ++removed;
        from = lineStart;
    }
    return removed;
}

}  // namespace qx::build
