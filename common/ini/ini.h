// INI text with the semantics of the Windows private-profile functions, used for every INI
// file of the system (settings, device descriptions, projects, per-user profiles):
//  - section and key names compare without regard to case; the first match wins;
//  - a missing key gives the caller's default;
//  - integers are decimal, or hexadecimal after "0x"/"0X";
//  - text values are read as at most 255 characters (the 256-byte buffers of the original).
// The document keeps every line it was given (comments, blank lines, the register-group blocks
// of device files), so a write changes only the line it concerns.
// Failures: Load/Save return a failed Result/Status with a message; lookups never fail.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/result.h"

namespace qx {

inline constexpr std::size_t kIniValueMax = 255;

// "123", "-5", "0x1F" -> number; text after the digits is ignored; no digits -> nullopt.
std::optional<long long> ParseProfileNumber(std::string_view text);

class IniDocument {
public:
    IniDocument() = default;
    static IniDocument Parse(std::string_view text);
    static Result<IniDocument> Load(const std::string& path);

    // Reading.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def = "") const;
    // Like GetString but without the 255-character limit (for callers that store long lists).
    std::optional<std::string> GetRaw(std::string_view section, std::string_view key) const;
    int GetInt(std::string_view section, std::string_view key, int def) const;
    bool HasSection(std::string_view section) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeysOf(std::string_view section) const;

    // Writing (the first matching key is replaced in place; new keys go to the end of their
    // section; new sections go to the end of the text).
    void SetString(std::string_view section, std::string_view key, std::string_view value);
    void SetInt(std::string_view section, std::string_view key, long long value);
    void DeleteKey(std::string_view section, std::string_view key);
    void DeleteSection(std::string_view section);

    // The whole text; line ends are those of the parsed text (CR LF for a new document).
    std::string ToText() const;
    Status Save(const std::string& path) const;  // atomic: temporary file, then rename

    const std::string& LineEnd() const { return eol_; }
    void SetLineEnd(std::string eol) { eol_ = std::move(eol); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    struct KeyPos {
        std::size_t line;
        std::size_t eq;  // position of '=' in the line
    };
    struct SectionIndex {
        std::size_t header;        // line of "[name]"
        std::size_t end;           // the next section's header line (or the end of the text)
        std::size_t lastLine = 0;  // last non-blank line of the section (its header when empty)
        bool keysBuilt = false;    // keys are indexed on first use: most readers ask few sections
        std::map<std::string, KeyPos, std::less<>> keys;  // lower-cased key -> first occurrence
    };

    void Reindex() const;
    void IndexKeys(SectionIndex& s) const;
    const SectionIndex* FindSection(std::string_view section) const;
    const KeyPos* FindKey(std::string_view section, std::string_view key) const;

    std::vector<std::string> lines_;
    std::string eol_ = "\r\n";
    mutable bool indexed_ = false;
    mutable std::map<std::string, SectionIndex, std::less<>> sections_;  // lower-cased name -> first
};

}  // namespace qx
