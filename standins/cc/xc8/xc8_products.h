// XC8 1.x's map (linker command line, psect table, "Symbol Table" of name / psect / address,
// and the "MODULE INFORMATION" lines "name CODE start 0000 size"), its debug file (.sdb: "[v"
// records of variables and functions) and its memory summary, written for a program linked
// by gplink.
#pragma once

#include <string>
#include <vector>

#include "standins/cc/xc8/gplink_output.h"
#include "standins/cc/xc8/p1_file.h"
#include "standins/cc/xc8/xc8_listing.h"

namespace qx::cc {

struct ProgramFacts {
    int core = 14;
    std::string chip;          // family chip name
    std::string part;          // PIC part name ("16f887")
    std::string linkCommand;   // for the map's header
    const GpMap* map = nullptr;
    const std::vector<P1Module>* modules = nullptr;
    const std::vector<ListedModule>* listed = nullptr;
    const ListingOutput* listing = nullptr;
    unsigned romWords = 0;
    unsigned ramBytes = 0;
};

std::string WriteXc8Map(const ProgramFacts& f);
std::string WriteXc8Sdb(const ProgramFacts& f);
// "Memory Summary:" and its lines.
std::string WriteMemorySummary(const ProgramFacts& f);

}  // namespace qx::cc
