// The linker's output files: HEX image, debug object, program listing, map, object listings.
#include <algorithm>
#include <cstdio>

#include "common/hex/intel_hex.h"
#include "common/platform/files.h"
#include "standins/toolchain/cof/cof.h"
#include "standins/toolchain/isa/isa.h"
#include "standins/toolchain/link/linker.h"
#include "standins/toolchain/listing/listing.h"
#include "standins/toolchain/support/messages.h"

namespace qx::tc {
namespace {

bool IsDataLabel(const ObjectFile& obj, const ObjSymbol& s) {
    return s.kind == ObjSymbol::kLabel && obj.sections.at(static_cast<size_t>(s.section)).IsData();
}

// Turns the word-addressed image into bytes: each word goes to byte address 2 × address, low byte
// first, so word 0x1234 at word 0x10 becomes 0x34 at byte 0x20 and 0x12 at byte 0x21.
HexImage MakeImage(const LinkState& st) {
    HexImage image;
    for (const auto& [address, word] : st.image) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
        image.SetBytes(address * 2, bytes, 2);
    }
    return image;
}

// Symbols of a module with their final values; externs only when asked for (the object's
// listing names them too, so that the jump check finds every target there).
std::vector<std::pair<std::string, int64_t>> ModuleSymbols(const LinkState& st, const Module& m,
                                                           bool with_externs = false) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const ObjSymbol& s : m.obj.symbols) {
        if (s.kind == ObjSymbol::kExtern && !with_externs) continue;
        // A symbol that cannot be resolved is still listed, with value 0, so the listing names
        // every symbol of the object.
        out.emplace_back(s.name, m.symbols->Value(s.name, m.base, st.GlobalLookup()).value_or(0));
    }
    return out;
}

DebugObject MakeDebugObject(const LinkState& st) {
    DebugObject cof;
    cof.core = st.core();
    const uint32_t scale = isa::AddressScale(isa::CoreFromNumber(st.core()));  // byte addresses on the PIC18-like core
    for (const auto& m : st.modules) {
        // file_map turns this module's file indexes into indexes of the shared, de-duplicated
        // cof.files; the index is taken before a new name is appended, so with cof.files {a.asm}
        // and module files {b.asm, a.asm} the map is {1, 0}.
        std::vector<uint32_t> file_map;
        for (const std::string& f : m->obj.files) {
            auto it = std::find(cof.files.begin(), cof.files.end(), f);
            file_map.push_back(static_cast<uint32_t>(it - cof.files.begin()));
            if (it == cof.files.end()) cof.files.push_back(f);
        }
        // Each source line gets at most one debug entry, at its first program item; lines holding
        // only reserved space or IDATA bytes get none.
        for (const ObjLine& l : m->obj.lines) {
            for (uint32_t i = l.first_item; i < l.first_item + l.item_count; ++i) {
                const ObjItem& it = m->obj.items[i];
                if (it.kind == ObjItem::kReserve || m->obj.sections[it.section].IsData()) continue;
                // Section base plus offset is a word address; scale turns it into the address the
                // debug object uses.
                cof.lines.push_back({file_map[l.file], l.line, (m->base[it.section] + it.offset) * scale});
                break;  // the first word of a line is where it starts
            }
        }
        for (const auto& [name, value] : ModuleSymbols(st, *m)) {
            // Data symbols count as constants, so that code views do not take them for labels.
            const ObjSymbol* s = m->symbols->Find(name);
            // The flag is true only for code labels; constants and labels in data sections get
            // false.
            cof.symbols.push_back({name, value, s && s->kind == ObjSymbol::kLabel && !IsDataLabel(m->obj, *s)});
        }
        for (size_t s = 0; s < m->obj.sections.size(); ++s) {
            const ObjSection& sec = m->obj.sections[s];
            // Only non-empty code sections are recorded; data sections appear in the map through
            // AppendDataSections instead.
            if (sec.size && !sec.IsData()) cof.sections.push_back({m->base[s] * scale, sec.size, m->path});
        }
    }
    // Stable, so entries that share an address keep module and source order.
    std::stable_sort(cof.lines.begin(), cof.lines.end(),
                     [](const auto& a, const auto& b) { return a.address < b.address; });
    return cof;
}

// Module order is kept; each module contributes its lines with final addresses and the words
// encoded during the link.
std::string ProgramListing(const LinkState& st, const std::string& out) {
    std::string text = "QX family linker listing: " + out + "\n\n";
    for (const auto& m : st.modules) AppendListingLines(m->obj, m->base, m->words, st.core(), text);
    return text;
}

// The data sections with their data addresses.
void AppendDataSections(const LinkState& st, std::string& text) {
    char buf[96];
    uint32_t used = 0;
    text += "\nData sections\n  Start    End      Bytes  Section / Object\n";
    for (const auto& m : st.modules) {
        for (size_t s = 0; s < m->obj.sections.size(); ++s) {
            const ObjSection& sec = m->obj.sections[s];
            // Empty sections are skipped, which also keeps base + size - 1 from falling below the
            // start; data addresses are printed unscaled.
            if (!sec.IsData() || sec.size == 0) continue;
            std::snprintf(buf, sizeof buf, "  %06X   %06X   %-6u ", m->base[s], m->base[s] + sec.size - 1, sec.size);
            text += buf + sec.name + " " + m->path + "\n";
            used += sec.size;
        }
    }
    std::snprintf(buf, sizeof buf, "\nData memory used: %u bytes\n", used);
    text += buf;
}

// Every label with its place: name, address, "program" or "data", "extern" (GLOBAL) or
// "static", and the source the object was assembled from. Ends with an empty line.
void AppendSymbols(const LinkState& st, std::string& text) {
    struct Row {
        std::string name;
        int64_t value;
        bool data, global;
        const std::string* file;
    };
    std::vector<Row> rows;
    for (const auto& m : st.modules) {
        for (const ObjSymbol& s : m->obj.symbols) {
            // Only labels are listed; externs and constants are left out, so each label appears
            // once, under the module that defines it.
            if (s.kind != ObjSymbol::kLabel) continue;
            const int64_t value = m->symbols->Value(s.name, m->base, st.GlobalLookup()).value_or(0);
            rows.push_back({s.name, value, IsDataLabel(m->obj, s), s.global,
                            m->obj.files.empty() ? &m->path : &m->obj.files[0]});
        }
    }
    // Stable, so equal names (static labels of several modules) keep module order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    text += "\n                                  Symbols\n"
            "                         Name    Address    Location    Storage File\n"
            "                    ---------  ---------   ---------   -------- ---------\n";
    char buf[160];
    for (const Row& r : rows) {
        // The value is masked to 24 bits to fit the six-digit address column.
        std::snprintf(buf, sizeof buf, "%29s   0x%06llx %11s %10s ", r.name.c_str(),
                      static_cast<unsigned long long>(r.value) & 0xFFFFFFull, r.data ? "data" : "program",
                      r.global ? "extern" : "static");
        text += buf + *r.file + "\n";
    }
    text += "\n";
}

std::string MapText(const LinkState& st, const DebugObject& cof) {
    std::string text = "QX family linker map\n\nSections\n  Start    End      Words  Object\n";
    char buf[96];
    uint32_t used = 0;
    const uint32_t scale = isa::AddressScale(isa::CoreFromNumber(st.core()));
    for (const auto& s : cof.sections) {
        // Section starts in cof are already scaled while size counts words, so the last word
        // starts at start + (size - 1) × scale: 4 words at 0x100 with scale 2 end at 0x106.
        std::snprintf(buf, sizeof buf, "  %06X   %06X   %-6u ", s.start, s.start + (s.size - 1) * scale, s.size);
        text += buf + s.object + "\n";
        used += s.size;
    }
    std::snprintf(buf, sizeof buf, "\nProgram memory used: %u words (%s)\n\nLabels by address\n", used,
                  CoreName(st.core()).c_str());
    text += buf;
    // cof is const, so a copy is sorted by value; stable keeps module order among labels at the
    // same address.
    auto symbols = cof.symbols;
    std::stable_sort(symbols.begin(), symbols.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
    for (const auto& s : symbols) {
        if (!s.label) continue;  // constants of the include files would repeat in every module
        std::snprintf(buf, sizeof buf, "  %08llX  ", static_cast<unsigned long long>(s.value) & 0xFFFFFFFFull);
        text += buf + s.name + "\n";
    }
    AppendDataSections(st, text);
    AppendSymbols(st, text);
    return text;
}

// The assembler left obj/<stem>.lst with section offsets; once placed, the listing shows the
// final addresses and symbol values.
void RefreshObjectListing(const LinkState& st, const Module& m, Diagnostics& diag) {
    // Library members have no listing file of their own; their path has the form
    // "library(member)".
    if (m.from_library) return;
    fs::path listing = m.path;
    listing.replace_extension(".lst");
    std::error_code ec;
    // The listing is looked for beside the object, with the extension replaced; when none is there
    // nothing is written and nothing is reported.
    if (!fs::is_regular_file(listing, ec)) return;
    // Externs are included here so the refreshed listing names every target with its final value.
    Status s = WriteFileAtomic(listing, SourceListing(m.obj, m.base, m.words, ModuleSymbols(st, m, true)));
    if (!s) diag.Error(listing.string(), 0, msg::kLinkOutput, s.message());
}

}  // namespace

void WriteLinkOutputs(const LinkOptions& opt, const LinkState& st, Diagnostics& diag) {
    // Built once and shared: the .cof file and the map's sections and labels both come from it.
    const DebugObject cof = MakeDebugObject(st);
    // All four texts are produced before the first file is written.
    const std::pair<std::string, std::string> files[] = {
        {opt.out + ".hex", WriteIntelHex(MakeImage(st))},
        {opt.out + ".cof", SerializeDebugObject(cof)},
        {opt.out + ".lst", ProgramListing(st, opt.out)},
        {opt.out + ".map", MapText(st, cof)},
    };
    for (const auto& [path, text] : files) {
        Status s = WriteFileAtomic(path, text);
        if (!s) diag.Error(path, 0, msg::kLinkOutput, s.message());
    }
    for (const auto& m : st.modules) RefreshObjectListing(st, *m, diag);
}

}  // namespace qx::tc
