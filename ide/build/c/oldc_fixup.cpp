/*
 * Edits the compiler's assembly text and never touches files. InSecondBank picks the symbols whose
 * bank selections must go, and RemoveBankSelects drops those lines.
 */
#include "ide/build/c/oldc_fixup.h"

namespace qx::build {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// Example: value 0x0134 masks to 0x0100 and counts, while 0x0234 masks to 0x0200 and does not.
bool InSecondBank(const MapSymbol& symbol) { return symbol.type == "data" && (symbol.value & 0xFF00) == 0x0100; }

std::string RemoveFirstRadixDec(std::string text) {
    // 10 is the length of "\tradix dec". Text without it comes back unchanged.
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
        // A longer name that merely starts with this one is skipped by restarting one past the
        // match.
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
        // The search restarts at lineStart because the erase moved the following text onto it.
        from = lineStart;
    }
    return removed;
}

}  // namespace qx::build
