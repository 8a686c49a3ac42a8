// SDCC's PIC14 assembly (what `sdcc -mpic14 -S` writes) rewritten into the family's assembly
// for the family assembler: PIC14 mnemonics to the family's, BANKSEL to BANKBSR0/BANKBSR1 lines,
// PAGESEL dropped, the shared bank's registers (STK00.., WSAVE, ...) to EXTERNs that the run-time
// library defines, absolute registers (`__at`) to EQUs, the interrupt vector moved to word 8.
// Comments are kept as SDCC wrote them (the IDE reads the `.line` comments, the function
// sections and the exit-point lines).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx::cc {

struct Pic14Rewrite {
    std::string text;
    std::vector<std::string> errors;  // instructions without a family form ("line N: ...")
    unsigned codeWords = 0;           // program words of the instructions written
};

Pic14Rewrite RewritePic14Assembly(std::string_view sdccAssembly);

}  // namespace qx::cc
