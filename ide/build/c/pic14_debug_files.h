// The debugger's files of a PIC14-mode XC8 build, made from the family listing of the
// translated program: the project listing (each C line followed by its family instructions,
// then every other code word of the image) and the dump with one line table per C source and
// the function table. A pure function over texts; the caller writes both files only when it
// succeeded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/result.h"
#include "ide/build/c/rewrite_listing.h"

namespace qx::build {

struct Pic14DebugFiles {
    std::string listing;  // output/{N}.lst
    std::string dump;     // output/{N}.cofv
};

// Fails, naming the fault, for an image that is not a well-formed Intel HEX text.
Result<Pic14DebugFiles> WritePic14DebugFiles(std::string_view familyListing, std::string_view hex,
                                             const std::vector<CSource>& sources);

}  // namespace qx::build
