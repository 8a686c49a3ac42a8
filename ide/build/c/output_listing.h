// The layout of the listing a C build writes into output\: each source under its banner with
// numbered lines, the code of a C line under it, then the code no C line owns. The PIC18 rewrite
// and the PIC14 translation both write it; the debugger shows it for code without a source line.
#pragma once

#include <string>
#include <string_view>

namespace qx::build {

inline void AppendListingBanner(std::string& listing, std::string_view title) {
    listing += "---- ";
    listing += title;
    listing += " ----------------------------------------------------------------------\n";
}

inline void AppendListingSourceLine(std::string& listing, int number, std::string_view text) {
    listing += std::to_string(number);
    listing += ":\t\t\t\t";
    listing += text;
    listing += '\n';
}

// The banner of the code that belongs to no C line (library routines, start-up code).
inline constexpr std::string_view kLibraryCodeBanner = "library_code";

}  // namespace qx::build
