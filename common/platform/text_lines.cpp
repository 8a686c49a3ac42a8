#include "common/platform/text_lines.h"

namespace qx {

std::vector<std::string_view> SplitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Only one CR is dropped, so "a\r\r\n" yields "a\r".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // After a final LF, pos equals the size, so "a\n" yields one line rather than a trailing
        // empty one.
        pos = end + 1;
    }
    return lines;
}

// The separators are single characters, any of which ends a token.
std::vector<std::string_view> SplitTokens(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of(separators, pos);
        if (end == std::string_view::npos) end = text.size();
        // Empty runs are skipped, so "a  b\t" yields only "a" and "b".
        if (end > pos) tokens.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return tokens;
}

// Copies each view into its own string, so the lines outlive `text`.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string_view line : SplitLineViews(text)) lines.emplace_back(line);
    return lines;
}

}  // namespace qx
