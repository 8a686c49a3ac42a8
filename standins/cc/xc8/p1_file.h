// The stand-in's intermediate files: a ".p1" holds one module compiled by the first pass (the
// chip it was compiled for, its source path and SDCC's assembly text); a ".lpp" library holds
// several such modules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/result.h"
#include "standins/cc/xc8/c_declarations.h"

namespace qx::cc {

struct P1Module {
    int core = 14;
    std::string chip;
    std::string source;    // the source path as the first pass was given it
    std::vector<CDeclaration> declarations;  // for the debug file
    std::string assembly;  // SDCC's output
};

std::string WriteP1(const P1Module& module);
std::string WriteLpp(const std::vector<P1Module>& modules);
// Reads a ".p1" or a ".lpp" (told apart by the first line); a text of another kind or a damaged
// one fails with a text that names what is wrong.
Result<std::vector<P1Module>> ReadModules(std::string_view text);

}  // namespace qx::cc
