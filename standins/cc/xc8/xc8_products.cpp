/*
 * Turns the facts of a linked program into three XC8-style text products: the map, the .sdb debug
 * records and the memory summary. Each writer reads one ProgramFacts. The map dereferences map and
 * listing, the .sdb dereferences modules, and the summary dereferences map, so those pointers must
 * be set before the matching call. Data addresses are given XC8-like bss psect names by bank, and
 * general-purpose RAM is counted once per distinct address. Structure layouts in the .sdb are
 * numbered S1, S2, ... in the order they are first met, and that numbering is shared by all
 * modules written in one call.
 */
#include "standins/cc/xc8/xc8_products.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>

#include "common/platform/files.h"
#include "standins/cc/xc8/text_util.h"

namespace qx::cc {
namespace {

std::string Upper(std::string_view s) { return ToUpperAscii(s); }

// The psect a data address lies in, named as XC8 names its bss psects.
std::string DataPsect(int core, uint32_t a) {
    // On the 16 core the area below 0x60 is the access bank, and banks are 256 bytes wide, so
    // 0x1A5 gives bssBANK1.
    if (core == 16) return a < 0x60 ? "bssCOMRAM" : "bssBANK" + std::to_string(a >> 8);
    // On the 14 core banks are 128 bytes wide, and offsets 0x70-0x7F of every bank are shared:
    // 0xF5 has offset 0x75 and is bssCOMMON, while 0xA0 has offset 0x20 and gives bssBANK1.
    return (a & 0x7F) >= 0x70 ? "bssCOMMON" : "bssBANK" + std::to_string(a >> 7);
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    // Output longer than 511 characters is cut by vsnprintf, which still ends the buffer with a
    // terminator.
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// General-purpose RAM bytes the program's data sections occupy (register definitions and the
// overlaid sections counted once per address).
uint32_t DataBytesUsed(const GpMap& map, int core) {
    // Held in a set so that an address covered by more than one overlaid section counts only once.
    std::set<uint32_t> used;
    for (const auto& s : map.sections) {
        if (s.program) continue;
        for (uint32_t i = 0; i < s.bytes; ++i) {
            uint32_t a = s.address + i;
            // Special-function registers are left out: on the 16 core everything from 0xF60 up,
            // and on the 14 core the first 0x20 bytes of each bank, so 0x1C is skipped and 0xA0
            // counts.
            bool general = core == 16 ? a < 0xF60 : (a & 0x7F) >= 0x20;
            if (general) used.insert(a);
        }
    }
    return static_cast<uint32_t>(used.size());
}

// Writes the records of a structure or union (those of its members' types first) and returns
// the record's name ("S1"); a layout written before keeps its name.
std::string AggregateRecord(const CDeclaration& d, std::map<std::string, std::string>& names, std::string& out) {
    std::string body;
    unsigned size = 0;
    for (const CDeclaration& m : d.members) {
        std::string type = m.type;
        // For a member that is itself an aggregate, the last character of its type is replaced by
        // the nested record's name, so inner records reach out before the record that contains
        // them.
        if (m.kind && !type.empty()) type = type.substr(0, type.size() - 1) + AggregateRecord(m, names, out);
        body += " `" + type + " 1 " + m.name + " " + std::to_string(m.bytes) + " " + std::to_string(m.offset);
        if (m.bitWidth) body += " :" + std::to_string(m.bitWidth) + ":" + std::to_string(m.bitPosition);
        // The size is the furthest member end rather than the sum of the members, so union members
        // that all sit at offset 0 give the size of the largest one.
        size = std::max(size, m.offset + m.bytes);
    }
    std::string layout = std::string(1, d.kind) + " " + d.tag + " " + std::to_string(size) + body;
    // The whole layout, kind included, is the key; a new layout takes the next number from the
    // count of known layouts, and a repeated layout returns its existing name without being
    // written again.
    auto [at, added] = names.emplace(layout, "S" + std::to_string(names.size() + 1));
    // The name goes after the kind character: for kind s, the layout "s point 4 ..." is written as
    // "[s S1 point 4 ... ]".
    if (added) out += "[" + std::string(1, d.kind) + " " + at->second + layout.substr(1) + " ]\n";
    return at->second;
}

}  // namespace

std::string WriteXc8Map(const ProgramFacts& f) {
    const GpMap& map = *f.map;
    std::string out = "QX XC8 stand-in (SDCC 4.2.0 + gputils)\n\nLinker command line:\n\n" + f.linkCommand +
                      "\n\nObject code version is 3.11\n\nMachine type is " + Upper(f.part) + "\n\n\n\n";
    out += Printf("%16s%-35s%-9s%-9s%-9s%-9s%-8s%s\n", "", "Name", "Link", "Load", "Length", "Selector", "Space", "Scale");
    for (const auto& s : map.sections) {
        // On the 14 core a program section's byte count is shown in words: 0x40 bytes are listed
        // as length 20 (hex). Data sections, and every section on the 16 core, keep their byte
        // count.
        uint32_t length = s.program && f.core == 14 ? s.bytes / 2 : s.bytes;
        // Link and Load both show the section's address, Selector is always 0, and Space is 0 for
        // program sections and 1 for data.
        out += Printf("%-16s%-35s%-9X%-9X%-9X%-9X%-8d\n", "", s.name.c_str(), s.address, s.address, length, 0u, s.program ? 0 : 1);
    }
    out += "\n\n                                  Symbol Table\n\n";
    std::vector<const GpSymbol*> symbols;
    for (const auto& s : map.symbols) symbols.push_back(&s);
    // The seen set below keeps one entry per name, so a symbol listed twice in the map appears
    // once.
    std::sort(symbols.begin(), symbols.end(), [](auto* a, auto* b) { return a->name < b->name; });
    std::set<std::string> seen;
    for (const GpSymbol* s : symbols) {
        if (!seen.insert(s->name).second) continue;
        // Every program symbol is placed in text; a data symbol gets the bss psect of its address.
        std::string psect = s->program ? "text" : DataPsect(f.core, s->address);
        out += Printf(f.core == 16 ? "%-28s %-12s %06X\n" : "%-24s %-12s %05X\n", s->name.c_str(), psect.c_str(), s->address);
    }
    out += "\n\nMODULE INFORMATION\n\nModule\t\tFunction\t\tClass\t\tLink\tLoad\tSize\n";
    std::map<std::string, std::vector<const ListedFunction*>> bySource;
    // Functions are grouped by source path; std::map orders the modules by path, and within a
    // module the functions keep the listing's order.
    for (const auto& fn : f.listing->functions) bySource[fn.source].push_back(&fn);
    for (const auto& [source, functions] : bySource) {
        out += Basename(source) + "\n";
        uint32_t total = 0;
        for (const ListedFunction* fn : functions) {
            // end is the address after the last code word, so no +1 is needed.
            uint32_t size = fn->end - fn->start;
            total += size;
            out += Printf("\t\t%-15s\t\tCODE           \t%04X\t0000\t%u\n", fn->name.c_str(), fn->start, size);
        }
        out += "\n" + Basename(source) + " estimated size: " + std::to_string(total) + "\n\n";
    }
    return out;
}

std::string WriteXc8Sdb(const ProgramFacts& f) {
    std::string out = Printf("[p LITE_MODE AUTOSTATIC %s PICREGULAR %s ]\n", f.core == 16 ? "PIC18" : "PIC14",
                             f.core == 16 ? "PIC18" : "PICMID");
    out += "[d version 1.1 ]\n[d edition pro ]\n[d chip " + Upper(f.part) + " ]\n[d frameptr 6 ]\n";
    std::map<std::string, std::string> records;  // the names of the structure records written, by layout
    for (const P1Module& m : *f.modules) {
        bool first = true;
        for (const CDeclaration& d : m.declarations) {
            // Each declaration gets a line marker; only the module's first marker also names the
            // source file.
            out += "\"" + std::to_string(d.line) + (first ? " " + m.source : "") + "\n";
            first = false;
            // A type starting with '(' marks a function, whose size field is written as 1 instead
            // of its bytes. A type starting with "C[" marks a code-space object, written with
            // class s and its own name; every other declaration is written with e and 0.
            bool function = !d.type.empty() && d.type[0] == '(';
            bool code = d.type.rfind("C[", 0) == 0;
            std::string type = d.type;
            // records persists across modules, so a structure layout used in several modules is
            // written only once.
            if (d.kind && !type.empty()) type = type.substr(0, type.size() - 1) + AggregateRecord(d, records, out);
            out += "[v _" + d.name + " " + d.name + " `" + type + "  1 " + (code ? "s" : "e") + " " +
                   std::to_string(function ? 1 : d.bytes) + " " + (code ? d.name : "0") + " ]\n";
        }
    }
    return out;
}

std::string WriteMemorySummary(const ProgramFacts& f) {
    uint32_t program = f.core == 16 ? f.map->programUsed : f.map->programUsed;
    // The total is in words on the 14 core and in bytes (twice the words) on the 16 core, matching
    // the unit printed on the line.
    uint32_t programTotal = f.core == 16 ? f.romWords * 2 : f.romWords;
    uint32_t data = DataBytesUsed(*f.map, f.core);
    auto line = [](const char* what, uint32_t used, uint32_t total, const char* unit) {
        // A total of 0, as on the data stack line, prints 0.0% instead of dividing by zero.
        double percent = total ? 100.0 * used / total : 0.0;
        return Printf("    %-20s used %5Xh (%6u) of %5Xh %-5s  (%5.1f%%)\n", what, used, used, total, unit, percent);
    };
    std::string out = "\nMemory Summary:\n";
    out += line("Program space", program, programTotal, f.core == 16 ? "bytes" : "words");
    out += line("Data space", data, f.ramBytes, "bytes");
    out += line("EEPROM space", 0, 256, "bytes");
    if (f.core == 14) out += line("Data stack space", 0, 0, "bytes");
    out += line("Configuration bits", 0, f.core == 16 ? 14 : 1, f.core == 16 ? "bytes" : "word");
    out += line("ID Location space", 0, f.core == 16 ? 8 : 4, "bytes");
    return out;
}

}  // namespace qx::cc
