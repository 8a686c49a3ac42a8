/*
 * Helpers for reading a build's plain-text outputs: trimming lines and splitting them into fields,
 * parsing hex and decimal numbers without throwing, escaping names for regular expressions, and
 * turning the paths the tools write into absolute paths and project-file positions. SourceIndex
 * keys each project file by its trimmed, normalised, upper-cased path.
 */
#include "ide/debuginfo/debug_text.h"

#include "common/platform/files.h"
#include "ide/build/codepage.h"

namespace qx::debuginfo {

std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    std::size_t b = text.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    return text.substr(b, text.find_last_not_of(blanks) - b + 1);
}

std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // A line feed is not a separator here, so it stays inside a field.
        std::size_t b = text.find_first_not_of(" \t\r", i);
        if (b == std::string_view::npos) break;
        std::size_t e = text.find_first_of(" \t\r", b);
        if (e == std::string_view::npos) e = text.size();
        out.push_back(text.substr(b, e - b));
        i = e;
    }
    return out;
}

std::vector<std::string> Lines(std::string_view text) { return SplitLines(text); }

std::optional<uint32_t> ParseHex(std::string_view text) {
    // The prefix is removed only when a digit could follow it, so "0x" alone is read as digits and
    // fails on the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    // At most eight digits keep the value within 32 bits; "FFFFFFFF" is the largest.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

std::optional<uint32_t> ParseDecimal(std::string_view text) {
    // At most nine digits stay below 2^32: 999999999 fits, and a tenth digit could overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

std::string RegexEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string AbsoluteToolPath(const fs::path& projectDir, std::string_view path) {
    std::string native = NativeSeparators(Trim(path));
    if (native.empty()) return native;
    // A drive letter or a leading slash counts as absolute; for example, "src/a.c" under the
    // project folder /p becomes /p/src/a.c after normalising.
    bool absolute = (native.size() > 1 && native[1] == ':') || native[0] == '/';
    if (absolute) return native;
    return (projectDir / native).lexically_normal().string();
}

namespace {
// The same key is used for indexing and for look-ups, so both sides are trimmed, normalised and
// upper-cased the same way.
std::string IndexKey(std::string_view path) {
    return ToUpperAscii(fs::path(NativeSeparators(Trim(path))).lexically_normal().string());
}
}  // namespace

SourceIndex::SourceIndex(const std::vector<std::string>& sources) {
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (!Trim(sources[i]).empty()) index_.emplace(IndexKey(sources[i]), static_cast<int>(i));
}

int SourceIndex::IndexOf(std::string_view path) const {
    if (Trim(path).empty()) return -1;
    auto it = index_.find(IndexKey(path));
    return it == index_.end() ? -1 : it->second;
}

fs::path BuildProduct(const fs::path& projectDir, const std::string& name) {
    return ResolveCaseInsensitive(projectDir / "output" / name);
}

std::optional<std::string> ReadProductText(const fs::path& path) {
    auto bytes = ReadFileBytes(ResolveCaseInsensitive(path));
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace qx::debuginfo
