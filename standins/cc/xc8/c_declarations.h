// The file-scope variables and the functions a C source defines, with their types in XC8's
// debug-file notation ("uc", "VEuc", "[8]uc", "C[8]uc", "*.4uc", function "(v"). SDCC's PIC
// ports write no type records, so the first pass reads them from the source itself: plain
// declarations of the basic types and the <stdint.h> names, typedef names of those, and
// structures and unions (tagged, anonymous or through a typedef) whose members are all of
// types this reader knows; anything else is left out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::cc {

// A variable, a function or (inside `members`) a structure or union member.
struct CDeclaration {
    int line = 0;
    std::string name;
    // XC8 notation; a function's starts with "("; a structure or union ends in "S", the place
    // where the debug file puts its record's name ("S", "VES", "[2]S").
    std::string type;
    unsigned bytes = 0;
    // Structures and unions: 's' or 'u', the tag ("." when there is none) and the members.
    char kind = 0;
    std::string tag;
    std::vector<CDeclaration> members;
    // Members only: the byte offset in the enclosing structure and, for a bit-field, its width
    // and lowest bit (width 0: no bit-field).
    unsigned offset = 0;
    int bitWidth = 0;
    int bitPosition = 0;
};

// The text of a header that a source names with `#include "name"`; nullopt when there is none.
using IncludeReader = std::function<std::optional<std::string>(const std::string& name)>;

// The declarations of `source`. The structure tags and typedef names of its quoted includes
// (read through `readInclude`, nested ones too) are known to it; their variables are not
// described.
std::vector<CDeclaration> ScanDeclarations(std::string_view source, const IncludeReader& readInclude = {});

}  // namespace qx::cc
