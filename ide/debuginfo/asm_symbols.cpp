/*
 * Reads the "name value" lines of an assembler listing's symbol table into a SymbolTable.
 */
#include "ide/debuginfo/asm_symbols.h"

#include "common/platform/files.h"
#include "ide/debuginfo/debug_text.h"

namespace qx::debuginfo {

void ReadAsmListingSymbols(std::string_view listing, SymbolTable& symbols) {
    std::vector<std::string> lines = Lines(listing);
    std::size_t i = 0;
    while (i < lines.size() && !EqualsNoCase(Trim(lines[i]), "SYMBOL TABLE")) ++i;
    // Adding 2 skips the title line and one header line. A listing without the title leaves `i`
    // past the end, and nothing is read.
    for (i += 2; i < lines.size() && !Trim(lines[i]).empty(); ++i) {
        std::string_view line = lines[i];
        // Lines that start with a blank or hold a comma are skipped, as are lines whose second
        // field is not hexadecimal.
        if (line[0] == ' ' || line[0] == '\t' || line.find(',') != std::string_view::npos) continue;
        std::vector<std::string_view> f = Fields(line);
        auto value = f.size() >= 2 ? ParseHex(f[1]) : std::nullopt;
        if (!value) continue;
        _SYMBOL s;
        s.name = std::string(f[0]);
        s.address = *value;
        symbols.Add(std::move(s));
    }
}

}  // namespace qx::debuginfo
