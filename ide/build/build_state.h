// Whether the products of the last build still describe the project's files: the test of the
// incremental build, also asked by commands that read the last build's outputs.
#pragma once

#include <string>

#include "ide/build/build_inputs.h"
#include "ide/project/cproject.h"

namespace qx {

// A project file counts as changed when its time cannot be read, it has no recorded time or it
// is newer than the recorded one.
bool SourceChanged(const std::string& file, const FileTimes& recordedFileTimes);

// The last build succeeded, no project file changed since and output/{N}.hex exists. Reads the
// recorded times only; it never changes them.
bool IsBuildCurrent(const BuildInputs& in, bool lastBuildOk, const FileTimes& recordedFileTimes);

}  // namespace qx
