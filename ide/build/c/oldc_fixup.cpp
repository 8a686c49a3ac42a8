#include "ide/build/c/oldc_fixup.h"

#include "common/platform/files.h"
#include "common/platform/text_lines.h"
#include "ide/build/build_names.h"
#include "ide/debuginfo/debug_text.h"

namespace qx::build {
namespace {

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
        auto fields = debuginfo::Fields(line);
        if (fields.size() < 3) continue;
        auto value = debuginfo::ParseHex(fields[1]);
        if (!value) continue;
        std::string file;
        if (fields.size() >= 5) file = line.substr(static_cast<std::size_t>(fields[4].data() - line.data()));
        else if (fields.size() == 4) file = fields[3];
        symbols.push_back({std::string(fields[0]), *value, std::string(fields[2]), file});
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
