// The function index behind Go To Definition: the C functions of the last build with the file
// and first line of each, read afresh from the build's outputs every time it is asked. It knows
// nothing of C syntax.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/platform/result.h"
#include "ide/debuginfo/debug_records.h"

namespace qx::debuginfo {

// The functions of the project's last build, in the order they are found, names unique (a name
// met again is dropped; in an older compiler's assembly output it also ends that file). Fails
// with "<dump path> Open Failed." when output/{N}.cofv cannot be opened. An assembly project has
// an empty index.
//   XC8 PIC18 mode: functions of output/{N}.map, their lines from the dump's line tables;
//   XC8 PIC14 mode: the function lines of the dump;
//   older compiler: the sections of obj/<C file>.asm with their ";\t.line\t" comments.
Result<std::vector<stru_FunctionInfo>> BuildFunctionIndex(const DebugProject& project);

struct Definition {
    int file = -1;  // index in the project's file list
    int line = 0;   // 1-based first line of the function
};

// The entry named "_" + name (compared without regard to case) whose source is in the project.
std::optional<Definition> FindDefinition(const std::vector<stru_FunctionInfo>& index, std::string_view name);

// The name Go To Definition takes from a selection: the selected text when it lies within the
// caret's line, else empty.
std::string_view DefinitionName(std::string_view selection);

}  // namespace qx::debuginfo
