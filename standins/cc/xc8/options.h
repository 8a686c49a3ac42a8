// The XC8 1.x command line as the build writes it: the first pass (--pass1 -o<obj>.p1 <source>),
// the link (-m<map> -o<out>.cof <objects>) and the library run (--OUTPUT=lpp -o<lib>.lpp
// <objects>). Options are XC8's documented ones; an option XC8 does not know is an error, as it
// is for XC8. Long options are compared without regard to case, as XC8 does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx::cc {

enum class Xc8Run { Pass1, Link, Library };

struct Xc8Invocation {
    Xc8Run run = Xc8Run::Link;
    int core = 0;                       // 14 (--chip=16...) or 16 (--chip=18...); 0 when missing
    std::string chip;                   // the name after the "16"/"18" of --chip
    std::string output;                 // -o
    std::string map;                    // -m
    std::vector<std::string> inputs;    // sources, .p1 objects, .lpp libraries, in order
    std::vector<std::string> defines;   // -D (as given, "NAME" or "NAME=value")
    std::vector<std::string> includes;  // -I
    std::vector<std::string> romRanges; // --rom (the value as given)
    std::string errFormat = "%f:%l: error: (%n) %s";
    std::string warnFormat = "%f:%l: warning: (%n) %s";
    std::string msgFormat = "%f:%l: message: (%n) %s";
    int warnLevel = 0;                  // --warn
    bool summaryMemory = true;          // --summary: +mem
    bool quiet = false;                 // -Q
    std::vector<int> disabledMessages;  // --msgdisable
    std::vector<std::string> errors;    // command-line problems, one text each
};

// Reads argv without the program name. Problems go to `errors`; the caller reports them.
Xc8Invocation ParseXc8CommandLine(const std::vector<std::string>& args);

// '\' becomes '/' (the build writes Windows-style relative paths).
std::string PortablePath(std::string_view path);

}  // namespace qx::cc
