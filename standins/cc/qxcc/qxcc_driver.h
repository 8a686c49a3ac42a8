// qxcc.dll (and its variants qxcc_a.dll, qxcc_b.dll, qxcc_840.dll): the old family C compiler
// stand-in. Takes the build's compile command line
//   -V --verbose --use-non-free -mmc8x -p<device> -Wa -I<dir> -I<dir> -o obj\main.o
//   --std-c99 --i-code-in-asm -c main.c
// compiles with SDCC's PIC14 port, rewrites the assembly into family assembly (obj/main.asm)
// and assembles it with the family assembler beside it (obj/main.o). Messages go to standard
// output as "file:line: error N: text" / "file:line: warning N: text"; the exit status is 0 on
// success, 1 when anything failed (and then no object is left).
#pragma once

#include <string>
#include <vector>

namespace qx::cc {

struct QxccInvocation {
    std::string device;                 // -p
    std::vector<std::string> includes;  // -I, separators made '/'
    std::vector<std::string> defines;   // -D
    std::string output;                 // -o (the object)
    std::string source;
    std::vector<std::string> errors;    // bad command line
};

QxccInvocation ParseQxccCommandLine(const std::vector<std::string>& args);

int QxccMain(const std::vector<std::string>& args);

}  // namespace qx::cc
