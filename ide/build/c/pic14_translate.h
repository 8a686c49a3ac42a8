// The PIC14 translation of an XC8 build: XC8's PIC14 listing becomes the family assembly
// source lnk/{N}.asm, block by block (a block runs from a code label to the next), with
// computed jumps, code-table reads and the string table rewritten for the family core. A pure
// function over texts; the build writes the source and runs the family tools on it.
#pragma once

#include <string>
#include <string_view>

#include "common/platform/result.h"
#include "ide/build/c/pic14_word.h"

namespace qx::build {

struct Pic14Translation {
    std::string source;      // lnk/{N}.asm
    Pic14Diagnostics diag;   // errors stop the build before assembly; warnings after it
};

// Fails for a listing that ends before its data-size summary (cut short). `target` brings the
// chip's RAM map and banks; the data symbols are read from the listing.
Result<Pic14Translation> TranslatePic14Listing(std::string_view listing, Pic14Target target);

}  // namespace qx::build
