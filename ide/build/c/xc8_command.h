// The XC8 command lines of a C build: the first pass per source, the link and the library run.
// Pure functions of the build's inputs; the program is the resolved XC8 (ResolveXc8Compiler),
// which comes first on every line, quoted. Names are assumed to have passed the build's
// name check (they are written with BatchArgOf).
#pragma once

#include <string>

#include "ide/build/build_inputs.h"

namespace qx::build {

// The option string shared by the three runs: `leading` first, `outputTail` last (after the
// output part).
std::string Xc8Options(const BuildInputs& in, const std::string& leading, const std::string& outputTail);
// " --chip=18<device>" (PIC18 mode) or " --chip=16<device>".
std::string Xc8ChipOption(const BuildInputs& in);
// The first pass of one .C source: `path` is the source as it stands on the command line,
// `object` its "obj/<name>.p1", `errorFile` its "obj/<name>.err".
std::string Xc8Pass1Line(const BuildInputs& in, const std::string& program, const std::string& path,
                         const std::string& object, const std::string& errorFile);
// The link into lnk/ and the library run into output/; `objects` is the object list. The
// output redirection is added by the caller.
std::string Xc8LinkLine(const BuildInputs& in, const std::string& program, const std::string& objects);
std::string Xc8LibraryLine(const BuildInputs& in, const std::string& program, const std::string& objects);

}  // namespace qx::build
