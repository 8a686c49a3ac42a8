// The real XC8 PIC18 builds of ../shared/fixtures/real/ and their rewrite into the family's
// encoding, shared by the static check of the rewrite and the run against gpsim.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "common/platform/files.h"
#include "common/platform/result.h"
#include "ide/build/c/rewrite_listing.h"

namespace qx::test {

struct RealPic18Build {
    const char* folder;     // under the real fixtures folder
    const char* stem;       // of the .lst/.hex/.sym files
    const char* source;     // the C file the listing's markers name
    const char* processor;  // gpsim's name of the chip
    int minWords;           // code words the image holds at least
};

inline void PrintTo(const RealPic18Build& b, std::ostream* os) { *os << b.folder; }

inline std::vector<RealPic18Build> RealPic18Builds() {
    return {
        {"xc8-v1.21-pic18f2550-template", "template_ad_usart_pic18f2550.X.production", "main.c", "p18f2550", 400},
        {"xc8-v1.37-pic18f4550-rtc", "RTC_HC05_PIC18F4550.X.production", "Main.c", "p18f4550", 1500},
    };
}

inline fs::path RealPic18Folder(const RealPic18Build& b) { return fs::path(QX_REAL_FIXTURES) / b.folder; }

// `main`'s byte address from the build's symbol file ("_main 7ECC 0 CODE 0").
inline std::optional<uint32_t> RealPic18Main(const RealPic18Build& b) {
    auto sym = ReadFileBytes(RealPic18Folder(b) / (std::string(b.stem) + ".sym"));
    if (!sym.ok()) return std::nullopt;
    std::istringstream lines(*sym);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream cells(line);
        std::string name, value;
        if (cells >> name >> value && name == "_main") return static_cast<uint32_t>(std::stoul(value, nullptr, 16));
    }
    return std::nullopt;
}

struct RealPic18Rewrite {
    std::string listing;  // XC8's
    std::string hex;      // XC8's
    Result<build::RewrittenBuild> rewritten = Error{"the build was not read", 0};
};

// Reads the build and rewrites it. The C sources are not part of the outputs: a source of
// empty lines long enough to carry every marker stands in.
inline RealPic18Rewrite RewriteRealPic18(const RealPic18Build& b) {
    RealPic18Rewrite r;
    fs::path dir = RealPic18Folder(b);
    auto listing = ReadFileBytes(dir / (std::string(b.stem) + ".lst"));
    auto hex = ReadFileBytes(dir / (std::string(b.stem) + ".hex"));
    if (!listing.ok() || !hex.ok()) return r;
    r.listing = *listing;
    r.hex = *hex;
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "//\n";
    r.rewritten = build::RewriteListing(r.listing, r.hex, {{std::string("C:/project/") + b.source, text}});
    return r;
}

}  // namespace qx::test
