// Command line of qxasm.dll:
//   qxasm.dll [-p<device>] [-i] [-c] [-r dec|hex] [-I<folder> | -I <folder>]... -o <stem> <source>
// Writes <stem>.o (or the -o name itself when it already ends in ".o") and the source listing
// <stem>.lst. Prints nothing on success; messages otherwise. Returns the process exit code
// (0 success, 1 errors, 2 bad command line).
#pragma once

#include <string>
#include <vector>

namespace qx::tc {

int AssemblerMain(const std::vector<std::string>& args);

}  // namespace qx::tc
