// Which parts of the tool-chain archive a build unpacks. The archive carries every tool of every
// project kind (the C compilers with their SDCC subset are most of its bytes); a build unpacks
// only what its tool chain runs, so an assembly build does not spend its time on C compilers.
#pragma once

#include "common/protect/protect.h"
#include "ide/build/build_inputs.h"

namespace qx {

// The entries (names inside the archive, below "mcu/") that a build of `in` leaves packed:
//  - assembly: the C compilers (bina/qxcc*), XC8 (bin/) and SDCC (sdcc/);
//  - old C compiler: XC8 (bin/), the old compilers other than the one of the chip's C_Type, and
//    SDCC's libraries and PIC18 headers (the old compiler runs SDCC's PIC14 port, without linking);
//  - XC8: the old C compilers, and SDCC's libraries and headers of the other PIC core.
// Library builds need the same parts as program builds of their kind.
ArchiveEntryFilter ToolChainEntryFilter(const BuildInputs& in);

}  // namespace qx
