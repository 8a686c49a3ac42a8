// Before anything is sent to a chip: every byte the HEX image sets must lie in one of the
// chip's memories, or the image was built for another chip (or damaged) and the operation must
// not start. The memories, in the HEX file's byte addresses (word address x 2 for the family
// tool chain and XC8's PIC14 mode, the address itself in XC8's PIC18 mode):
//  - program memory, ROM Start .. ROM Start + Size;
//  - the EEPROM, when the chip has one;
//  - the option area, the option start and the 0x20 words above it (configuration words and
//    password);
//  - for the XC8 tool chains, the configuration, ID and EEPROM areas XC8 writes beside the
//    program of its parts (PIC14: words 0x2000-0x21FF and 0x8000-0x81FF, and 0xF000-0xF0FF;
//    PIC18: 0x200000-0x200007, 0x300000-0x30000F, 0xF00000-0xF003FF).
// The failure names the first ranges of data outside them.
#pragma once

#include "common/device/cdevice.h"
#include "common/hex/intel_hex.h"
#include "common/platform/result.h"
#include "ide/build/build_inputs.h"

namespace qx {

Status CheckImageFitsChip(const HexImage& image, const CDevice& device, ToolChain toolChain);

}  // namespace qx
