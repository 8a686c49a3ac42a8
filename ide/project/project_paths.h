// Paths as a project file stores them, and the rules for the project folder.
//
// A project written on Windows must open here and the reverse:
//  - both "\" and "/" separate path components when a stored value is read;
//  - a stored value is a full path when it starts with "/" or "\" or with a drive letter
//    ("C:"); anything else is relative to the project folder;
//  - a file that lies in the project folder or below it is written relative to the folder with
//    "\" as separator (the form Windows writes), so the same file opens on both systems; any
//    other file is written as its full path, unchanged;
//  - a full path whose file name exists in the project folder takes that file (a project moved
//    together with its sources from another machine finds them again);
//  - names are resolved without regard to case where the exact name does not exist.
// None of these functions fail: a path that cannot be resolved is returned as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/platform/files.h"

namespace qx {

// True for "/x", "\x", "\\server\share" and "C:..." values.
bool IsFullStoredPath(std::string_view value);
// True for values of the form "C:..." (a Windows path, never a file of this system).
bool HasDriveLetter(std::string_view value);
// The part after the last "\" or "/".
std::string_view FileNameOf(std::string_view path);

// The full path of a stored `File%d` value of a project whose folder is `folder`.
// A foreign full path (drive letter, "\" root) that no file of the project folder replaces is
// kept exactly as written, so saving the project writes it back unchanged.
std::string ResolveStoredPath(const fs::path& folder, std::string_view value);

// The value to store for `fullPath`: relative with "\" separators when, compared without
// regard to case, it lies below `folder`; otherwise `fullPath` as it is.
std::string StoredPathFor(const fs::path& folder, std::string_view fullPath);

// The project folder rule. The build runs its tools without a shell, each argument quoted
// where needed (batch_line.h), so blanks, "(", "-", "." and non-ASCII names all pass; what a
// command line cannot carry is a double quote or a control character. Returns the first such
// character of `folder`, nullopt when there is none.
std::optional<char> IllegalProjectFolderChar(std::string_view folder);
bool IsLegalProjectFolder(std::string_view folder);

// The project name: the file name with every ".prj" (any case) removed.
std::string ProjectNameFromPath(const fs::path& projectFile);
// Appends ".prj" when the path does not contain it (any case).
fs::path WithProjectExtension(const fs::path& path);

// Compares two paths without regard to ASCII case, treating "\" and "/" alike:
// negative, zero or positive like strcmp.
int ComparePathsNoCase(std::string_view a, std::string_view b);

}  // namespace qx
