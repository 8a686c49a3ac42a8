// Names the build makes for sources, objects and tools, and the object list of the link and
// library runs. Pure functions over paths; they never fail (a name that cannot stand on a
// command line is refused before the build starts, see CCodeGenerator).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/files.h"
#include "ide/build/build_inputs.h"

namespace qx {

// The file name: the text after the last separator.
std::string FileNameOf(std::string_view path);
// The extension from the last dot of the file name, upper-cased ("" when there is none).
std::string SourceExtension(std::string_view path);
// "obj/" + the file name without its extension: the stem of the files a build makes for a
// source ("src/main.c" gives "obj/main").
std::string ObjectStem(std::string_view source);
// The source relative to the project folder when it lies in it or below it, else as given.
std::string CommandLinePath(const std::string& source, const fs::path& projectDir);
// A file of the tool chain, its name resolved without regard to case.
std::string ToolPath(const fs::path& toolDir, std::string_view relative);
// BatchText / BatchArg for names already checked to be safe.
std::string BatchTextOf(std::string_view text);
std::string BatchArgOf(std::string_view text);
// The text without blanks, tabs, line ends, vertical tabs and form feeds at both ends.
std::string TrimBlanks(std::string_view text);

// One entry per source that the linker takes (objects, libraries), each followed by a blank.
std::string MakeObjectList(const std::vector<std::string>& sources, const fs::path& projectDir, ToolChain chain);
int CountObjectEntries(const std::vector<std::string>& sources, ToolChain chain);

}  // namespace qx
