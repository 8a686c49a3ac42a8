// Listing text of the assembler and the linker.
#include "standins/toolchain/listing/listing.h"

#include <cstdio>

#include "standins/toolchain/isa/isa.h"

namespace qx::tc {

// Prints one row per program item with address, first word and disassembly; the source text goes
// only on the row of the line's first program item.
void AppendListingLines(const ObjectFile& obj, const std::vector<uint32_t>& base,
                        const std::vector<std::array<uint16_t, 2>>& words, int core,
                        std::string& out) {
    const isa::Core c = isa::CoreFromNumber(core);
    const uint32_t scale = isa::AddressScale(c);  // the PIC18-like core shows byte addresses
    char buf[96];
    for (const ObjLine& line : obj.lines) {
        bool text_shown = false;
        for (uint32_t i = line.first_item; i < line.first_item + line.item_count; ++i) {
            const ObjItem& it = obj.items[i];
            // Reserved space and data memory (IDATA bytes) have no program address: their
            // lines are carried through as text, so no reader takes them for code.
            if (it.kind == ObjItem::kReserve || obj.sections[it.section].IsData()) continue;
            // at is a word address; Disassemble receives it unscaled, only the printed column is
            // scaled.
            const uint32_t at = base[it.section] + it.offset;
            const auto& w = words[i];
            std::string dis = it.kind == ObjItem::kInsn ? isa::Disassemble(c, w[0], w[1], at) : "";
            // Data words are shown as a dw pseudo-op in place of a disassembly.
            if (it.kind == ObjItem::kData) {
                std::snprintf(buf, sizeof buf, "dw 0x%04x", w[0]);
                dis = buf;
            }
            std::snprintf(buf, sizeof buf, "%06X   %04X     %-22s ", at * scale, w[0], dis.c_str());
            out += buf;
            if (!text_shown) out += line.text;
            text_shown = true;
            out += '\n';
            // The second word of a two-word instruction gets its own row at the next word address,
            // without source text.
            if (it.kind == ObjItem::kInsn && it.words == 2) {
                std::snprintf(buf, sizeof buf, "%06X   %04X\n", (at + 1) * scale, w[1]);
                out += buf;
            }
        }
        // Lines with no program item, such as comments, directives or reserved space, are carried
        // through indented by one space.
        if (!text_shown) {
            out += ' ';
            out += line.text;
            out += '\n';
        }
    }
}

void AppendSymbolTable(const std::vector<std::pair<std::string, int64_t>>& symbols,
                       std::string& out) {
    out += "\nSYMBOL TABLE\n  LABEL                             VALUE\n";
    char buf[48];
    for (const auto& [name, value] : symbols) {
        // Masked to 32 bits, so a constant of -1 prints as FFFFFFFF.
        std::snprintf(buf, sizeof buf, "  %08llX\n", static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
        out += name;
        // Names are padded to 32 columns; a longer name is not cut and pushes its value to the
        // right.
        if (name.size() < 32) out.append(32 - name.size(), ' ');
        out += buf;
    }
    out += '\n';
}

std::string SourceListing(const ObjectFile& obj, const std::vector<uint32_t>& base,
                          const std::vector<std::array<uint16_t, 2>>& words,
                          const std::vector<std::pair<std::string, int64_t>>& symbols) {
    // The title names the object's first source file, or nothing when it lists none; the core used
    // below is the object's own.
    std::string out = "QX family assembler listing: " + (obj.files.empty() ? std::string() : obj.files[0]) + "\n\n";
    AppendListingLines(obj, base, words, obj.core, out);
    AppendSymbolTable(symbols, out);
    return out;
}

}  // namespace qx::tc

