/*
 * Parses and formats the one-line record forms; each Format writes what its Parse reads back.
 * WholeInt reads the numbers, and Trimmed strips outer blanks and tabs.
 */
#include "ide/project/project_records.h"

#include <charconv>
#include <vector>

#include "common/platform/text_lines.h"
#include "common/text/text.h"

namespace qx {
namespace {

// The whole token as a decimal int (an optional sign, then digits only).
std::optional<int> WholeInt(std::string_view token) {
    // from_chars takes "-" but not "+", so a plus is dropped first. A lone "+" is then empty and
    // refused.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    int v = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    // Trailing characters such as "12a", or a value outside int range, give nullopt.
    if (ec != std::errc() || end != token.data() + token.size() || token.empty()) return std::nullopt;
    return v;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<_LINEFLAG> ParseBreakpoint(std::string_view value) {
    auto tokens = SplitTokens(value.substr(0, 63));
    if (tokens.size() < 3) return std::nullopt;
    auto file = WholeInt(tokens[0]);
    auto line = WholeInt(tokens[1]);
    if (!file || !line || *file < 0 || *line < 1) return std::nullopt;
    int state = tokens[2].front() == '1' ? kBreakpointEnabled : kBreakpointDisabled;
    return _LINEFLAG{*line - 1, *file, state};
}

std::string FormatBreakpoint(const _LINEFLAG& bp) {
    return Format("%d %d %d", bp.fileIndex, bp.line + 1, bp.state == kBreakpointEnabled ? 1 : 0);
}

std::optional<_WATCH> ParseWatch(std::string_view value) {
    value = Trimmed(value);
    if (value.empty()) return std::nullopt;
    auto blank = value.find_last_of(" \t");
    if (blank != std::string_view::npos) {
        // "count 3" gives expression "count" with number 3. "a + b" ends in a non-number, so the
        // whole text is the expression, with 0.
        if (auto n = WholeInt(value.substr(blank + 1)))
            return _WATCH{std::string(Trimmed(value.substr(0, blank))), *n};
    }
    return _WATCH{std::string(value), 0};
}

std::string FormatWatch(const _WATCH& watch) { return watch.expression + " " + std::to_string(watch.number); }

std::optional<OpenWindowRecord> ParseOpenWindow(std::string_view value) {
    auto bar = value.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    std::string_view path = Trimmed(value.substr(bar + 1));
    if (path.empty()) return std::nullopt;
    auto tokens = SplitTokens(value.substr(0, bar));
    int numbers[5] = {kWindowNormal, 0, 0, 0, 0};
    // Tokens past the fifth are ignored; a missing or malformed one keeps its default.
    for (std::size_t i = 0; i < tokens.size() && i < 5; ++i) numbers[i] = WholeInt(tokens[i]).value_or(numbers[i]);
    OpenWindowRecord w{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], std::string(path)};
    // A state outside 1..3 is read as normal.
    if (w.state < kWindowNormal || w.state > kWindowMaximised) w.state = kWindowNormal;
    return w;
}

std::string FormatOpenWindow(const OpenWindowRecord& w) {
    // The path follows the bar directly, with no blank.
    return Format("%d %d %d %d %d|", w.state, w.left, w.right, w.top, w.bottom) + w.path;
}

}  // namespace qx
