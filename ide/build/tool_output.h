// The rules FilterToolOutput applies to each line a tool printed (pure functions):
//  - XC8's banner and closing advertisement lines, and its EEPROM, data stack, configuration
//    and ID memory lines, are dropped;
//  - XC8's "Program space" line is rewritten for the family chip's program memory;
//  - a shown line is counted as a warning, a message or an error, in that order of tests.
#pragma once

#include <string>
#include <string_view>

namespace qx {

enum class LineCount { None, Warning, Message, Error };

// True for a line that is neither shown nor counted.
bool IsDroppedToolLine(std::string_view line);
// The "Program space" summary with the total and percentage of a chip of `romWords` words;
// the line unchanged when it does not have XC8's layout (or the size is unknown).
std::string RewriteMemorySummary(const std::string& line, int romWords);
LineCount ClassifyToolLine(std::string_view line);

}  // namespace qx
