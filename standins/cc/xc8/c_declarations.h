// The file-scope variables and the functions a C source defines, with their types in XC8's
// debug-file notation ("uc", "VEuc", "[8]uc", "C[8]uc", "*.4uc", function "(v"). SDCC's PIC
// ports write no type records, so the first pass reads them from the source itself: plain
// declarations of the basic types and the <stdint.h> names; anything else is left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx::cc {

struct CDeclaration {
    int line = 0;
    std::string name;
    std::string type;  // XC8 notation; a function's starts with "("
    unsigned bytes = 0;
};

std::vector<CDeclaration> ScanDeclarations(std::string_view source);

}  // namespace qx::cc
