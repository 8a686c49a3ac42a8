// Loading, symbol resolution, placement and encoding of the family linker.
#include "common/text/text.h"
#include "standins/toolchain/link/linker.h"

#include <algorithm>

#include "common/platform/files.h"
#include "standins/toolchain/link/banks.h"
#include "standins/toolchain/link/data.h"
#include "standins/toolchain/link/encode.h"
#include "standins/toolchain/support/messages.h"
#include "standins/toolchain/support/paths.h"

namespace qx::tc {
namespace {

// A library input whose members become modules only when library search needs them. taken marks
// the members already added, each of which has had its object moved out.
struct Library {
    std::string path;
    std::vector<LibraryMember> members;
    std::vector<bool> taken;
};

// The name as given is tried first, then each -I folder in command-line order; the first file
// found wins.
std::optional<fs::path> LocateInput(const std::string& name, const LinkOptions& opt) {
    if (auto f = FindFile(name)) return f;
    for (const std::string& dir : opt.lib_dirs) {
        if (auto f = FindFile(fs::path(dir) / name)) return f;
    }
    return std::nullopt;
}

// The symbol index is built only after the object is moved into the module, from the module's own
// copy.
void AddModule(LinkState& st, std::string path, bool from_library, ObjectFile obj) {
    auto m = std::make_unique<Module>();
    m->path = std::move(path);
    m->from_library = from_library;
    m->obj = std::move(obj);
    m->symbols = std::make_unique<ObjectSymbols>(m->obj);
    st.modules.push_back(std::move(m));
}

// Libraries and objects are told apart by their contents, not their names, and libraries are only
// collected here for SearchLibraries. A bad input is reported and the rest are still read; the
// result is false whenever diag holds any error.
bool LoadInputs(const LinkOptions& opt, LinkState& st, std::vector<Library>& libs, Diagnostics& diag) {
    for (const std::string& input : opt.inputs) {
        const auto path = LocateInput(input, opt);
        auto text = path ? ReadFileBytes(*path) : Result<std::string>::Fail("missing");
        if (!text) {
            diag.Error(input, 0, msg::kBadObject, "cannot open input file");
            continue;
        }
        if (LooksLikeLibrary(*text)) {
            auto members = ParseLibrary(*text);
            if (!members) diag.Error(input, 0, msg::kBadObject, "damaged library: " + members.message());
            else {
                const size_t count = members->size();
                libs.push_back({input, std::move(*members), std::vector<bool>(count)});
            }
        } else {
            auto obj = ParseObject(*text);
            if (!obj) diag.Error(input, 0, msg::kBadObject, "damaged object file: " + obj.message());
            else AddModule(st, input, false, std::move(*obj));
        }
    }
    return diag.errors() == 0;
}

// Enters the globals of modules [from, end) into the table.
void EnterGlobals(LinkState& st, size_t from, Diagnostics& diag) {
    // Only global definitions are entered. On a duplicate the first module keeps the name, and the
    // later one gets an error naming both.
    for (size_t i = from; i < st.modules.size(); ++i) {
        for (const ObjSymbol& s : st.modules[i]->obj.symbols) {
            if (!s.global || s.kind == ObjSymbol::kExtern) continue;
            auto [it, fresh] = st.globals.emplace(s.name, i);
            if (!fresh)
                diag.Error(st.modules[i]->path, 0, msg::kMultiple,
                           "symbol '" + s.name + "' is also defined in " + st.modules[it->second]->path);
        }
    }
}

// A name is needed while no module defines it as a global and some module still declares it
// EXTERN.
bool Needed(const LinkState& st, const std::string& name) {
    if (st.globals.count(name)) return false;
    for (const auto& m : st.modules) {
        const ObjSymbol* s = m->symbols->Find(name);
        if (s && s->kind == ObjSymbol::kExtern) return true;
    }
    return false;
}

// Takes library members that define a symbol still needed, until nothing changes.
void SearchLibraries(LinkState& st, std::vector<Library>& libs, Diagnostics& diag) {
    // Passes repeat until one adds nothing, since a taken member can declare new EXTERNs that only
    // members of a library already passed define.
    for (bool changed = true; changed;) {
        changed = false;
        for (Library& lib : libs) {
            for (size_t i = 0; i < lib.members.size(); ++i) {
                if (lib.taken[i]) continue;
                // One needed global is enough to take the whole member.
                const bool wanted = std::any_of(
                    lib.members[i].object.symbols.begin(), lib.members[i].object.symbols.end(),
                    [&](const ObjSymbol& s) { return s.global && s.kind != ObjSymbol::kExtern && Needed(st, s.name); });
                if (!wanted) continue;
                lib.taken[i] = true;
                const size_t first = st.modules.size();
                // The module is named "library(member)" for messages.
                AddModule(st, lib.path + "(" + lib.members[i].name + ")", true,
                          std::move(lib.members[i].object));
                // Its globals are entered at once, so another member defining the same symbol is
                // not taken for it, and any duplicates it brings are reported as usual.
                EnterGlobals(st, first, diag);
                changed = true;
            }
        }
    }
}

// The source position of the first item that names `symbol`, for messages.
std::pair<std::string, unsigned> UseSite(const Module& m, const std::string& symbol) {
    // Finds the first item in file order whose operand tokens name the symbol.
    for (const ObjItem& it : m.obj.items) {
        for (const Expr& e : it.operands) {
            for (const ExprToken& t : e) {
                if (t.kind == ExprToken::kSymbol && t.name == symbol)
                    return {m.obj.files.at(it.file), it.line};
            }
        }
    }
    return {m.path, 0};
}

void CheckUnresolved(const LinkState& st, Diagnostics& diag) {
    for (const auto& m : st.modules) {
        for (const ObjSymbol& s : m->obj.symbols) {
            // Each module that declares an undefined EXTERN gets its own error.
            if (s.kind != ObjSymbol::kExtern || st.globals.count(s.name)) continue;
            const auto [file, line] = UseSite(*m, s.name);
            diag.Error(file, line, msg::kUnresolved, "unresolved symbol '" + s.name + "'");
        }
    }
}

struct Span {
    uint32_t start, end;  // inclusive
    Module* module;
};

// Walks from start through the code ranges: while `at` lies in a range that ends before `end`, it
// jumps to just past that range and looks again, so adjacent ranges count as one. With ranges
// 0x000-0x7FF and 0x800-0xFFF, a span 0x700-0x900 moves from 0x700 to 0x800, which lies in a range
// reaching past 0x900, so the span fits. A gap leaves a pass without a move, and the answer is
// false.
bool InsideScript(const LinkerScript& sc, uint32_t start, uint32_t end) {
    // Consecutive pages count as one range.
    uint32_t at = start;
    for (bool moved = true; moved && at <= end;) {
        moved = false;
        for (const ScriptRange& r : sc.code) {
            if (at >= r.start && at <= r.end) {
                if (r.end >= end) return true;
                at = r.end + 1;
                moved = true;
            }
        }
    }
    return false;
}

// Code sections; the data sections have their bases from PlaceData already.
void PlaceSections(LinkState& st, Diagnostics& diag) {
    std::vector<Span> used;
    for (auto& m : st.modules) {
        for (size_t s = 0; s < m->obj.sections.size(); ++s) {
            const ObjSection& sec = m->obj.sections[s];
            if (sec.IsData()) continue;
            // Each code section starts with its own start field as base; the relocatable section 0
            // gets its real base below.
            m->base[s] = sec.start;
            // Only absolute sections with contents are checked and recorded.
            if (!sec.absolute || sec.size == 0) continue;
            const uint32_t end = sec.start + sec.size - 1;
            if (!InsideScript(st.script, sec.start, end))
                diag.Error(m->path, 0, msg::kOutsideScript,
                           "code at " + Format("0x%X", sec.start) + "-" + Format("0x%X", end) + " lies outside the program memory of the linker script");
            // Recorded even when outside the script, so relocatable code keeps out of it.
            used.push_back({sec.start, end, m.get()});
        }
    }
    // After sorting by start, any overlap shows up between neighbours, such as 0x100-0x1FF
    // followed by 0x180-0x200; each is reported against the span before it.
    std::sort(used.begin(), used.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    for (size_t i = 1; i < used.size(); ++i) {
        if (used[i].start <= used[i - 1].end)
            diag.Error(used[i].module->path, 0, msg::kOverlap,
                       "code at " + Format("0x%X", used[i].start) + " overlaps code of " + used[i - 1].module->path);
    }
    // Section 0 of each module is placed first fit as its relocatable code, around the absolute
    // code and the code placed before it, in module order, __cinit included.
    for (auto& m : st.modules) {
        const uint32_t size = m->obj.sections[0].size;
        if (size == 0) continue;
        if (auto at = FirstFit(st.script.code, size, used)) {
            m->base[0] = *at;
            used.push_back({*at, *at + size - 1, m.get()});
        } else {
            diag.Error(m->path, 0, msg::kOutsideScript,
                       "no room for " + std::to_string(size) + " words of relocatable code");
        }
    }
}

// Each non-reserve item in a code section is encoded at base plus offset, its words kept per item
// in m.words and written into the image. Items with errors are reported and skipped, so the rest
// are still checked.
void EncodeModule(LinkState& st, Module& m, Diagnostics& diag) {
    const isa::Core core = isa::CoreFromNumber(st.core());
    // Local symbols resolve with the module's bases, and all others through the global table.
    const SymbolLookup lookup = m.symbols->Lookup(m.base, st.GlobalLookup());
    m.words.assign(m.obj.items.size(), {0, 0});
    for (size_t i = 0; i < m.obj.items.size(); ++i) {
        const ObjItem& it = m.obj.items[i];
        // Items of data sections are not encoded; IDATA values reach memory through __cinit.
        if (it.kind == ObjItem::kReserve || m.obj.sections[it.section].IsData()) continue;
        const uint32_t at = m.base[it.section] + it.offset;
        const std::string& file = it.file < m.obj.files.size() ? m.obj.files[it.file] : m.path;  // __cinit has none
        EncodeNote note;
        auto w = EncodeItem(it, core, at, lookup, note);
        if (!w) {
            diag.Error(file, it.line, msg::kLinkRange, w.message());
            continue;
        }
        if (note.cross_page)
            diag.Warning(file, it.line, msg::kCrossPage,
                         "GOTO/CALL at " + Format("0x%X", at) + " jumps out of its page; use AGOTO/ACALL");
        m.words[i] = *w;
        // A data item fills one word, and an instruction fills as many as its words count.
        const uint32_t n = it.kind == ObjItem::kInsn ? it.words : 1;
        for (uint32_t k = 0; k < n; ++k) st.image[at + k] = (*w)[k];
    }
}

}  // namespace

std::string CoreName(int core) {
    return core == 18 ? std::string("PIC18-like core") : std::to_string(core) + "-bit core";
}

// Asks the defining module for the value, passing that module's bases and this same look-up for
// further globals. depth caps chains of globals at 64 levels, so symbols defined through each
// other give no value instead of recursing without end.
std::optional<int64_t> LinkState::Global(const std::string& name) const {
    auto it = globals.find(name);
    if (it == globals.end() || depth > 64) return std::nullopt;
    const Module& m = *modules[it->second];
    ++depth;
    auto v = m.symbols->Value(name, m.base, [this](const std::string& n) { return Global(n); });
    --depth;
    return v;
}

SymbolLookup LinkState::GlobalLookup() const {
    // The look-up keeps a pointer to this state, so the state must outlive it.
    return [this](const std::string& n) { return Global(n); };
}

bool Link(const LinkOptions& opt, LinkState& st, Diagnostics& diag) {
    // Only errors raised during this call stop it, counted from `before`.
    const int before = diag.errors();
    std::vector<Library> libs;
    if (!LoadInputs(opt, st, libs, diag)) return false;
    // Reached when only libraries were given.
    if (st.modules.empty()) {
        diag.Error(opt.out, 0, msg::kLinkUsage, "no object files to link");
        return false;
    }
    EnterGlobals(st, 0, diag);
    SearchLibraries(st, libs, diag);
    // Added only after library search, so a library's __cinit is preferred; AddCinitModule enters
    // its global itself.
    if (Needed(st, kCinitName)) AddCinitModule(st);
    CheckUnresolved(st, diag);
    for (const auto& m : st.modules) {
        // Objects with core 0 link for any chip.
        if (m->obj.core != 0 && m->obj.core != st.core())
            diag.Error(m->path, 0, msg::kCoreMismatch,
                       "object was assembled for the " + CoreName(m->obj.core) + ", the chip has the " +
                           CoreName(st.core()));
    }
    // Placement starts only once all inputs resolve and match the core.
    if (diag.errors() != before) return false;
    // Data comes first because BuildCinit needs the data addresses, and BuildCinit runs before
    // PlaceSections because __cinit's size must be known to place it. The values are filled last,
    // once code addresses exist.
    PlaceData(st, diag);
    BuildCinit(st);
    PlaceSections(st, diag);
    if (diag.errors() != before) return false;
    FillCinitValues(st, diag);
    // Every module is encoded even after an error, so all range errors are reported in one run.
    for (auto& m : st.modules) EncodeModule(st, *m, diag);
    if (diag.errors() != before) return false;
    // Bank selections are checked last, on the final data addresses, and only warn, so the result
    // stays true.
    CheckBankSelections(st, diag);
    return true;
}

}  // namespace qx::tc
