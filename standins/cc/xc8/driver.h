// The XC8 stand-in program: the first pass compiles one C source with SDCC into a ".p1"; the
// link assembles the modules with gpasm, links them with gplink and SDCC's run-time library,
// and writes XC8's products (.hex, .cof, .lst, .map, .sdb) and its memory summary; the library
// run bundles modules into a ".lpp". Messages use the formats of the command line; the exit
// status is 0 on success, 1 when errors were reported.
#pragma once

#include <string>
#include <vector>

namespace qx::cc {

int Xc8Main(const std::vector<std::string>& args);

}  // namespace qx::cc
