// The rewrite of an XC8 PIC18-mode build into the family's encoding: XC8's listing and HEX
// image (lnk/) become the project's listing and image (output/). Every code word goes through
// TranslateInstruction; db/dw data bytes pass unchanged. A pure function over texts: the
// caller reads the inputs and writes both outputs only when the rewrite succeeded, so a bad
// input never leaves half a product behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/result.h"

namespace qx::build {

struct CSource {
    std::string path;  // full path, as the listing's section header and the dump show it
    std::string text;  // the source's contents
};

// A C line and the byte address of its first instruction (for the dump's line table).
struct CLineAddress {
    int line = 0;
    uint32_t address = 0;
    std::string path;
};

struct RewrittenBuild {
    std::string listing;  // output/{N}.lst
    std::string hex;      // output/{N}.hex
    std::vector<CLineAddress> lines;
};

// Fails, naming the fault, for a listing without its closing symbol table (cut short), a HEX
// line that is not a well-formed record (bad digits, short, wrong checksum) and an image
// without its end record.
Result<RewrittenBuild> RewriteListing(std::string_view listing, std::string_view hex, const std::vector<CSource>& sources);

// The dump the debugger reads for such a build: its header and one line-number table.
std::string Pic18DumpText(const std::vector<CLineAddress>& lines);

}  // namespace qx::build
