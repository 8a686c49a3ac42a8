/*
 * Builds the list of archive entries that a build leaves packed. Each skipped part becomes a
 * "mcu/"-prefixed entry, and the switch on the project's tool chain picks which parts to add.
 */
#include "ide/build/toolchain_parts.h"

#include "ide/build/c/oldc_command.h"

namespace qx {

ArchiveEntryFilter ToolChainEntryFilter(const BuildInputs& in) {
    ArchiveEntryFilter filter;
    // Prefixes are appended in call order; nothing removes them or merges duplicates.
    auto skip = [&](std::string_view part) { filter.skippedPrefixes.push_back("mcu/" + std::string(part)); };
    // Every old compiler but `used` ("" for none).
    auto skipOldCompilersBut = [&](const std::string& used) {
        // With "", every listed compiler differs from `used` and is skipped.
        for (const std::string& program : build::OldCCompilerPrograms())
            if (program != used) skip(program);
    };
    switch (ToolChainOf(in)) {
        case ToolChain::Assembly:
            skip("sdcc/");
            skip("bin/");
            skipOldCompilersBut("");
            break;
        case ToolChain::OldC:
            skip("bin/");
            // Only the compiler of the chip's C_Type is left packed... rather, left unpacked, and
            // all the other old compilers are skipped.
            skipOldCompilersBut(build::OldCCompiler(in.cType));
            skip("sdcc/share/sdcc/lib/");  // it only translates C into assembly (-S), with the PIC14 port
            skip("sdcc/share/sdcc/include/pic16/");
            break;
        case ToolChain::Xc8Pic14:
            skipOldCompilersBut("");
            skip("sdcc/share/sdcc/lib/pic16/");
            skip("sdcc/share/sdcc/include/pic16/");
            break;
        case ToolChain::Xc8Pic18:
            skipOldCompilersBut("");
            skip("sdcc/share/sdcc/lib/pic14/");
            skip("sdcc/share/sdcc/include/pic14/");
            break;
    }
    return filter;
}

}  // namespace qx
