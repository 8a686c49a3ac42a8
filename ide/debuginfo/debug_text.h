// Small text helpers shared by the debug-information readers. Number parsers return nullopt for
// text that is not a number of the stated kind (or does not fit in 32 bits); they never throw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/platform/files.h"

namespace qx::debuginfo {

std::string_view Trim(std::string_view text);
// Fields separated by blanks or tabs.
std::vector<std::string_view> Fields(std::string_view text);
// The lines of a text; a carriage return before a line feed is dropped.
std::vector<std::string> Lines(std::string_view text);

// Hexadecimal with an optional "0x"/"0X" prefix, 1 to 8 digits.
std::optional<uint32_t> ParseHex(std::string_view text);
// Unsigned decimal, 1 to 9 digits.
std::optional<uint32_t> ParseDecimal(std::string_view text);

// `text` with every regular-expression metacharacter escaped.
std::string RegexEscape(std::string_view text);

// A path as the tools write it, made absolute: a path whose second character is ':' (or that
// starts with '/') stays as it is, anything else is taken against `projectDir`.
std::string AbsoluteToolPath(const fs::path& projectDir, std::string_view path);
// A build product in the project's "output" folder, its name matched without regard to case.
fs::path BuildProduct(const fs::path& projectDir, const std::string& name);
// The whole text of a file (its name matched without regard to case), or nullopt.
std::optional<std::string> ReadProductText(const fs::path& path);

// Positions of paths in the project's file list, compared without regard to case and
// separator style; IndexOf gives -1 for a path that is not in the list (an empty path never is).
class SourceIndex {
public:
    SourceIndex() = default;
    explicit SourceIndex(const std::vector<std::string>& sources);
    int IndexOf(std::string_view path) const;

private:
    std::unordered_map<std::string, int> index_;
};

}  // namespace qx::debuginfo
