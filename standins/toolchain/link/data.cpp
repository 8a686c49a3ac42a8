// Placement of the data sections of the family linker.
#include "common/text/text.h"
#include "standins/toolchain/link/data.h"

#include <algorithm>
#include <map>

#include "standins/toolchain/support/messages.h"

namespace qx::tc {
namespace {

// A taken stretch of data memory. It is recorded so that later absolute sections are checked
// against it and FirstFit keeps relocatable ones out of it; the module is kept only to name it in
// overlap messages.
struct Used {
    uint32_t start, end;  // inclusive data addresses
    const Module* module;
};

// One place in data memory: a data section, or all UDATA_OVR sections of one name, which
// share a place as large as the largest of them.
struct Placement {
    std::string name;
    // Becomes true when any member has a fixed address, and start then holds that address.
    bool absolute = false;
    uint32_t start = 0;
    uint32_t size = 0;
    // Once PlaceData has placed this entry, every member's base is set to start.
    std::vector<std::pair<Module*, size_t>> members;  // module, section index
};

// Keeps module order, then section order. A plain data section gets its own entry, while an
// overlay name gets the entry of its first section and later sections of that name merge into it.
// For example, UDATA_OVR sections of 4 and 10 bytes become one entry of 10 bytes.
std::vector<Placement> Placements(LinkState& st, Diagnostics& diag) {
    std::vector<Placement> out;
    std::map<std::string, size_t> overlays;  // name -> placement
    for (auto& m : st.modules) {
        for (size_t s = 0; s < m->obj.sections.size(); ++s) {
            const ObjSection& sec = m->obj.sections[s];
            if (!sec.IsData()) continue;
            if (sec.overlay) {
                // The index recorded is out.size(), which is the index the push_back at the bottom
                // of the loop gives the new entry when the name is fresh.
                auto [it, fresh] = overlays.emplace(sec.name, out.size());
                if (!fresh) {
                    Placement& p = out[it->second];
                    // Two different fixed addresses are an error, and the entry keeps the first
                    // one.
                    if (sec.absolute && p.absolute && sec.start != p.start)
                        diag.Error(m->path, 0, msg::kOverlap,
                                   "overlay section '" + sec.name + "' at " + Format("0x%X", sec.start) + " lies at " +
                                       Format("0x%X", p.start) + " in " + p.members.front().first->path);
                    // A relocatable overlay joined by an absolute one takes that address for the
                    // whole group.
                    if (sec.absolute && !p.absolute) {
                        p.absolute = true;
                        p.start = sec.start;
                    }
                    p.size = std::max(p.size, sec.size);
                    p.members.push_back({m.get(), s});
                    continue;
                }
            }
            out.push_back({sec.name, sec.absolute, sec.start, sec.size, {{m.get(), s}}});
        }
    }
    return out;
}

// A place at a fixed data address: inside one DATABANK range (protected ones too), apart
// from the others.
void CheckAbsolute(const LinkState& st, const Placement& p, std::vector<Used>& used, Diagnostics& diag) {
    // The first member names the place in messages and in the used record.
    const Module& m = *p.members.front().first;
    // Callers only pass sizes above zero, so end never wraps below start.
    const uint32_t end = p.start + p.size - 1;
    if (std::none_of(st.script.data.begin(), st.script.data.end(),
                     [&](const ScriptRange& r) { return p.start >= r.start && end <= r.end; }))
        diag.Error(m.path, 0, msg::kOutsideScript,
                   "data section '" + p.name + "' at " + Format("0x%X", p.start) + "-" + Format("0x%X", end) +
                       " lies outside the DATABANK ranges of the linker script");
    for (const Used& u : used) {
        // Inclusive ranges overlap when each starts no later than the other ends; for example,
        // 0x20-0x2F and 0x2F-0x35 share 0x2F.
        if (u.start <= end && p.start <= u.end)
            diag.Error(m.path, 0, msg::kOverlap,
                       "data section '" + p.name + "' at " + Format("0x%X", p.start) + " overlaps data of " + u.module->path);
    }
    // Recorded even after an error, so relocatable data is not put on top of it.
    used.push_back({p.start, end, &m});
}

}  // namespace

void PlaceData(LinkState& st, Diagnostics& diag) {
    // Every section, code too, starts with base 0; PlaceSections overwrites the code bases later.
    for (auto& m : st.modules) m->base.assign(m->obj.sections.size(), 0);
    std::vector<Placement> places = Placements(st, diag);
    std::vector<Used> used;
    // Absolute places go into used first, so the first-fit pass below never hands out their
    // addresses.
    for (const Placement& p : places) {
        if (p.absolute && p.size) CheckAbsolute(st, p, used, diag);
    }
    for (Placement& p : places) {
        // Empty relocatable places take no memory and keep the start they were built with.
        if (p.absolute || p.size == 0) continue;
        const Module& m = *p.members.front().first;
        if (auto at = FirstFit(st.script.data, p.size, used)) {
            p.start = *at;
            used.push_back({*at, *at + p.size - 1, &m});
            continue;
        }
        // With no room the entry keeps its start, so its members still get a base written below,
        // but the error stops Link before encoding.
        diag.Error(m.path, 0, msg::kOutsideScript,
                   "no room for " + std::to_string(p.size) + " bytes of data section '" + p.name +
                       "' in the DATABANK ranges of the linker script");
    }
    for (const Placement& p : places) {
        for (const auto& [m, s] : p.members) m->base[s] = p.start;
    }
}

}  // namespace qx::tc
