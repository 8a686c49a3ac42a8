// Build command lines: making them and taking them apart.
//
// Every tool run of a build is one command line, written into obj/Build.bat for the user to
// read and then run by the build itself, without a command interpreter. The line follows the
// batch interpreter's rules, so what the record shows is what runs:
//  - blanks and tabs separate arguments; double quotes group and are removed; outside quotes a
//    caret takes the next character literally;
//  - a doubled percent sign stands for one percent sign;
//  - ">file", ">>file", "1>file" and "2>&1" redirect the output streams;
//  - pipes, command separators and input redirection are refused: one line runs one program.
// Names are put on a line with BatchArg/BatchText, which quote what needs quoting and double
// percent signs; a name that holds a double quote or a control character cannot be written
// safely, and these functions fail for it. ParseBatchLine fails with a message for a line it
// refuses to run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/result.h"

namespace qx {

struct BatchCommand {
    std::vector<std::string> argv;  // argv[0]: the program (or the built-in "copy")
    std::string outputFile;         // target of ">" ("" when stdout is not redirected)
    bool appendOutput = false;      // ">>"
    bool errorsToOutput = false;    // "2>&1"
};

Result<BatchCommand> ParseBatchLine(std::string_view line);

// The text with its percent signs doubled, for use inside quotes the caller writes.
Result<std::string> BatchText(std::string_view text);
// One argument: BatchText, enclosed in double quotes when it holds a blank or a character the
// interpreter would treat specially.
Result<std::string> BatchArg(std::string_view text);
// True when BatchText accepts the text.
bool IsBatchSafe(std::string_view text);

}  // namespace qx
