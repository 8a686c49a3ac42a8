// Command lines of the linker, librarian and dumper. Each returns the process exit code
// (0 success, 1 errors, 2 bad command line) and prints nothing on success.
//   qxlink.dll / qxlink_a.dll [-m] [-c] <inputs>... -o <out> -s <script> [-I<folder>|-I <folder>]...
//   qxlib.exe -c <library> <objects>...      (also -t <library>: list the members)
//   qxvo.dll <debug object>                  (the dump goes to standard output)
#pragma once

#include <string>
#include <vector>

namespace qx::tc {

int LinkerMain(const std::vector<std::string>& args);
int LibrarianMain(const std::vector<std::string>& args);
int DumperMain(const std::vector<std::string>& args);

}  // namespace qx::tc
