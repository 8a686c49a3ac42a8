/*
 * Builds the gplink script text for a PicPart from the --rom option. Program memory is cut to the
 * ranges given and clipped to the part's size, and on the 14-bit core each range is further split
 * at 2K-word page boundaries. The fixed protected areas and data banks for the core are then
 * appended. ParseRanges reads the option and Line formats one script line; LinkerScript returns
 * the whole script or fails on an option it cannot read.
 */
#include "standins/cc/xc8/linker_script.h"

#include <cstdio>
#include <vector>

namespace qx::cc {
namespace {

// An inclusive range of program addresses, both ends read as hex.
struct Range {
    unsigned start, end;
};

// Splits the option on commas; each piece must be "start-end" in hex with start not above end,
// e.g. "0-7FF" gives {0, 0x7FF}. Empty pieces and "default" are passed over, so an option of only
// those leaves out empty. A piece starting with '-' or '+', or with no dash, fails the whole
// option.
bool ParseRanges(const std::string& text, std::vector<Range>& out) {
    for (size_t at = 0; at < text.size();) {
        size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        std::string piece = text.substr(at, comma - at);
        // Past the last piece comma is text.size(), so at goes beyond the end and the loop stops.
        at = comma + 1;
        if (piece.empty() || piece == "default" || piece[0] == '-' || piece[0] == '+') {
            if (piece == "default" || piece.empty()) continue;
            return false;  // XC8's remove/add forms are not supported by the stand-in
        }
        size_t dash = piece.find('-');
        if (dash == std::string::npos) return false;
        char* end = nullptr;
        unsigned long a = std::strtoul(piece.c_str(), &end, 16);
        // The first number must end exactly at the dash, so stray characters before it fail the
        // piece.
        if (end != piece.c_str() + dash) return false;
        unsigned long b = std::strtoul(piece.c_str() + dash + 1, &end, 16);
        // The second number must run to the end of the piece.
        if (*end != '\0' || b < a) return false;
        out.push_back({static_cast<unsigned>(a), static_cast<unsigned>(b)});
    }
    return true;
}

// Formats one script line from up to three unsigned values; a format using fewer leaves the rest
// unused.
std::string Line(const char* format, unsigned a, unsigned b, unsigned c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

}  // namespace

Result<std::string> LinkerScript(const PicPart& part, const std::string& romOption) {
    std::vector<Range> rom;
    if (!ParseRanges(romOption, rom)) return Result<std::string>::Fail("bad --rom range \"" + romOption + "\"");
    // On the 16-bit core addresses count bytes, two per word: romWords 0x4000 gives top 0x7FFF,
    // while on PIC14 romWords 0x2000 gives top 0x1FFF.
    unsigned step = part.core == 16 ? 2 : 1;  // program addresses: words (PIC14) or bytes (PIC18)
    unsigned top = part.romWords * step - 1;
    // No range given means the whole program memory from address 0.
    if (rom.empty()) rom.push_back({0, top});
    std::string s = "LIBPATH .\n";
    // n numbers the code pages across all ranges, so every page name is unique.
    int n = 0;
    for (const Range& r : rom) {
        // Each range is clipped to the part's top.
        unsigned end = r.end > top ? top : r.end;
        if (part.core == 14) {
            // Code pages of 2K words: a section never crosses one.
            for (unsigned a = r.start; a <= end; a = (a / 0x800 + 1) * 0x800) {
                unsigned e = std::min(end, (a / 0x800 + 1) * 0x800 - 1);
                s += Line("CODEPAGE NAME=page%u START=0x%X END=0x%X\n", static_cast<unsigned>(n++), a, e);
            }
        } else {
            s += Line("CODEPAGE NAME=page%u START=0x%X END=0x%X\n", static_cast<unsigned>(n++), r.start, end);
        }
    }
    // PROTECTED keeps gplink from placing unassigned sections in these areas; of the four
    // shared-bank copies only 0x70-0x7F is open to sections.
    if (part.core == 14) {
        s += "CODEPAGE NAME=.idlocs START=0x2000 END=0x2003 PROTECTED\n"
             "CODEPAGE NAME=.config START=0x2007 END=0x2008 PROTECTED\n"
             "DATABANK NAME=sfr0 START=0x0 END=0x1F PROTECTED\n"
             "DATABANK NAME=sfr1 START=0x80 END=0x9F PROTECTED\n"
             "DATABANK NAME=sfr2 START=0x100 END=0x10F PROTECTED\n"
             "DATABANK NAME=sfr3 START=0x180 END=0x18F PROTECTED\n"
             "DATABANK NAME=gpr0 START=0x20 END=0x6F\n"
             "DATABANK NAME=gpr1 START=0xA0 END=0xBF\n"
             "SHAREBANK NAME=gprnobnk START=0x70 END=0x7F\n"
             "SHAREBANK NAME=gprnobnk START=0xF0 END=0xFF PROTECTED\n"
             "SHAREBANK NAME=gprnobnk START=0x170 END=0x17F PROTECTED\n"
             "SHAREBANK NAME=gprnobnk START=0x1F0 END=0x1FF PROTECTED\n";
    } else {
        // PIC18 ID locations, configuration, device ID and EEPROM data sit at fixed addresses, and
        // the CONFIG section is bound to the config page.
        s += "CODEPAGE NAME=idlocs START=0x200000 END=0x200007 PROTECTED\n"
             "CODEPAGE NAME=config START=0x300000 END=0x30000D PROTECTED\n"
             "CODEPAGE NAME=devid START=0x3FFFFE END=0x3FFFFF PROTECTED\n"
             "CODEPAGE NAME=eedata START=0xF00000 END=0xF000FF PROTECTED\n"
             "ACCESSBANK NAME=accessram START=0x0 END=0x5F\n"
             "DATABANK NAME=gpr0 START=0x60 END=0xFF\n"
             "DATABANK NAME=gpr1 START=0x100 END=0x1FF\n"
             "DATABANK NAME=gpr2 START=0x200 END=0x2FF\n"
             "DATABANK NAME=gpr3 START=0x300 END=0x3FF\n"
             "ACCESSBANK NAME=accesssfr START=0xF60 END=0xFFF PROTECTED\n"
             "SECTION NAME=CONFIG ROM=config\n";
    }
    return s;
}

}  // namespace qx::cc
