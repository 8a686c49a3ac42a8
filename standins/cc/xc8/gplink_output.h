// What gplink leaves after linking SDCC's modules: the whole-program listing (address, word,
// disassembly, the assembly source line) and the map (sections and symbols). The XC8 products
// are written from these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::cc {

struct GpLine {
    bool code = false;
    uint32_t address = 0;  // word address (PIC14) or byte address (PIC18)
    uint16_t word = 0;
    std::string disassembly;  // gplink's, e.g. "bcf     0x03, 0x5"
    std::string source;       // the assembly line as written (may be empty)
};

struct GpSection {
    std::string name;
    std::string type;  // code, udata, idata, udata_shr, udata_ovr, udata_acs, ...
    uint32_t address = 0;
    uint32_t bytes = 0;
    bool program = false;
};

struct GpSymbol {
    std::string name;
    uint32_t address = 0;
    bool program = false;  // location program (else data)
    bool global = false;   // storage extern
    std::string file;      // the assembly file that defines it
};

struct GpMap {
    std::vector<GpSection> sections;
    std::vector<GpSymbol> symbols;
    uint32_t programUsed = 0;  // "N program addresses used" (words on PIC14, bytes on PIC18)
};

std::vector<GpLine> ReadGplinkListing(std::string_view text);
GpMap ReadGplinkMap(std::string_view text);

}  // namespace qx::cc
