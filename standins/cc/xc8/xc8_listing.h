// XC8 1.x's assembler listing, written from gplink's whole-program listing of SDCC's modules:
// numbered lines with the address and code-word columns, psect lines, the function headers
// (";; *************** function _main ****" with "line N in file"), the C-line markers
// (";main.c: 12: text"), data psects with a label and a "ds" line per object, btemp, the
// "Data Sizes:" summary and the symbol table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "standins/cc/xc8/gplink_output.h"

namespace qx::cc {

struct ListedModule {
    std::string asmName;  // the assembly file gplink names in its map ("m0.asm")
    std::string source;   // the C source's full path
};

struct ListingInput {
    int core = 14;
    std::string chip;  // the family chip the program was built for
    std::vector<GpLine> lines;
    GpMap map;
    std::vector<ListedModule> modules;
    std::map<uint32_t, uint16_t> words;  // PIC14: the linked image by word address
    std::map<uint32_t, uint8_t> bytes;   // PIC18: the linked image by byte address (below 64 KiB)
};

// A code function of the program as the listing found it (also used for the map).
struct ListedFunction {
    std::string name;  // with its leading "_"
    uint32_t start = 0;
    uint32_t end = 0;  // address after its last code word
    std::string source;
    int firstLine = 0;
};

struct ListingOutput {
    std::string text;
    std::vector<ListedFunction> functions;
    uint32_t btemp = 0;
};

ListingOutput WriteXc8Listing(const ListingInput& in);

}  // namespace qx::cc
