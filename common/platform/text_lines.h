// Splitting a text into lines: at LF, with a CR before the LF dropped (CR LF and LF texts read
// the same); a last line without a line end counts, an empty text has no lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx {

// Views into `text`; valid while `text` lives.
std::vector<std::string_view> SplitLineViews(std::string_view text);
std::vector<std::string> SplitLines(std::string_view text);

// The non-empty runs of `text` between any of the `separators` (" \t" splits at blanks and
// tabs; runs of separators count as one).
std::vector<std::string_view> SplitTokens(std::string_view text, std::string_view separators = " \t");

}  // namespace qx
