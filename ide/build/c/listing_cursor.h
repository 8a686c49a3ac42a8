// Reading compiler listings column by column: a small cursor over one line whose steps fail
// when the line does not go on as asked, and the character classes the listing readers share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::build {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Cursor {
    std::string_view s;
    std::size_t i = 0;
    bool Blanks() {  // one or more
        std::size_t start = i;
        while (i < s.size() && IsBlank(s[i])) ++i;
        return i > start;
    }
    std::string_view Run(bool (*ok)(char)) {
        std::size_t start = i;
        while (i < s.size() && ok(s[i])) ++i;
        return s.substr(start, i - start);
    }
    std::string_view Digits() { return Run(IsDigit); }
    std::string_view HexRun() { return Run([](char c) { return HexDigit(c) >= 0; }); }
    std::string_view Word() { return Run(IsWordChar); }
    bool Literal(std::string_view text) {
        if (s.substr(i, text.size()) != text) return false;
        i += text.size();
        return true;
    }
    bool AtEnd() const { return i >= s.size(); }
    std::string_view Rest() const { return i < s.size() ? s.substr(i) : std::string_view(); }
};

inline uint32_t HexValue(std::string_view text) {
    uint32_t v = 0;
    for (char c : text) v = v * 16 + static_cast<uint32_t>(HexDigit(c));
    return v;
}

// The file name of a path written with either kind of slash (listings carry Windows paths).
inline std::string FileNameOfPath(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace qx::build
