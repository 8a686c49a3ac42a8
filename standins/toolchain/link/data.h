// Data memory of a link: the modules' UDATA / IDATA sections placed into the script's DATABANK
// ranges, and the generated routine `__cinit` that stores the IDATA sections' initial values.
#pragma once

#include "standins/toolchain/link/linker.h"

namespace qx::tc {

// The name of the generated initialisation routine.
inline constexpr const char* kCinitName = "__cinit";

// Adds the module of `__cinit` (a global label, code filled in by BuildCinit). The linker calls
// it after the library search when some module names `__cinit` as EXTERN and none defines it.
void AddCinitModule(LinkState& st);

// Places every data section first fit into the unprotected DATABANK ranges, never across two
// ranges; a section that finds no room is Error[2004] naming it and its module.
void PlaceData(LinkState& st, Diagnostics& diag);

// After PlaceData: the code of `__cinit` (one store per IDATA byte, bank selection where the
// address needs another bank, RETURN), with the values still to come from FillCinitValues.
void BuildCinit(LinkState& st);

// After the code is placed: evaluates every IDATA byte in its own module and puts the values
// into `__cinit`'s literal operands. Values that cannot be evaluated are Error[2008].
void FillCinitValues(LinkState& st, Diagnostics& diag);

}  // namespace qx::tc
