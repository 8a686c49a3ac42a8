// The list records a project keeps besides its files, and their one-line forms in the
// project file:
//  - `_LINEFLAG` (a breakpoint): "%d %d %d" = file index, 1-based line, 1 enabled / 0 disabled;
//  - `_WATCH` (a watched expression): "%s %d" = expression, number;
//  - OpenWindowRecord (an open editor window): "%d %d %d %d %d|path" = window state, then the
//    left, right, top and bottom of its normal rectangle, then the stored path.
// Parse functions return nullopt for a value that cannot be taken (the entry is dropped);
// they never throw.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qx {

inline constexpr int kBreakpointEnabled = 1;
inline constexpr int kBreakpointDisabled = 2;

struct _LINEFLAG {
    int line = 0;       // 0-based
    int fileIndex = 0;  // index in the project's file list
    int state = kBreakpointEnabled;
    bool operator==(const _LINEFLAG&) const = default;
};

struct _WATCH {
    std::string expression;
    int number = 0;  // kept for the watch view
    bool operator==(const _WATCH&) const = default;
};

inline constexpr int kWindowNormal = 1;
inline constexpr int kWindowMinimised = 2;
inline constexpr int kWindowMaximised = 3;

struct OpenWindowRecord {
    int state = kWindowNormal;
    int left = 0, right = 0, top = 0, bottom = 0;
    std::string path;  // full path in the model, stored form in the file
    bool operator==(const OpenWindowRecord&) const = default;
};

// At most the first 63 characters count. Taken only with three tokens, a file index >= 0 and
// a line >= 1; state 1 when the third token starts with "1", else 2. fileIndex is the value
// as written (the caller checks it against the file count).
std::optional<_LINEFLAG> ParseBreakpoint(std::string_view value);
std::string FormatBreakpoint(const _LINEFLAG& bp);

// The number is the last blank-separated token when it is an integer, else 0 (the whole value
// is the expression). Empty values give nullopt.
std::optional<_WATCH> ParseWatch(std::string_view value);
std::string FormatWatch(const _WATCH& watch);

// Needs "|" and a non-empty path; numbers that are missing or malformed read as 0 (state 1).
std::optional<OpenWindowRecord> ParseOpenWindow(std::string_view value);
std::string FormatOpenWindow(const OpenWindowRecord& window);

}  // namespace qx
