// Kinds of project files: which icon a file gets in the project tree and which group it is
// shown under. Both are decided by finding fixed texts in the upper-cased path (kind) or file
// name (group), first match wins; see the tables in file_kinds.cpp. Used by the project tree,
// the build and the debugger. Pure functions; they never fail.
#pragma once

#include <string_view>

namespace qx {

// The images of the project tree's strip, in strip order.
enum class TreeIcon { ClosedFolder = 0, OpenFolder = 1, CSource = 2, AsmSource = 3, Header = 4, Library = 5 };

enum class FileKind { None, CSource, AsmSource, Header, Library };
enum class FileGroup { None, Source, Include, Lib };

// Decided on the whole path in upper case: ".H", ".INC" header; ".ASM", ".S" assembly;
// ".C" C source; ".A", ".O", ".LPP" library. None: the file gets no tree item.
FileKind FileKindOf(std::string_view path);
// The tree image of a kind; ClosedFolder for None (callers skip such files).
TreeIcon IconOf(FileKind kind);
// Decided on the file name in upper case: ".S", ".ASM", ".C" Source Files; ".H", ".INC"
// Include Files; ".A", ".O", ".LPP" Lib Files. None: shown at the top level of the tree.
FileGroup FileGroupOf(std::string_view path);

// The text key of a group ("Source Files", "Include Files", "Lib Files"); "" for None.
const char* GroupTextKey(FileGroup group);

}  // namespace qx
