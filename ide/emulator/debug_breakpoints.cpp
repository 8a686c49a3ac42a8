// Breakpoints: the emulator's list of at most 32, toggling and clearing, the breakpoint
// dialog, and re-synchronising the list with the stored breakpoints and the editors' markers.
#include <algorithm>
#include <map>

#include "common/text/text.h"
#include "ide/emulator/debug_session.h"

namespace qx {
namespace {

// Converts an enabled flag into the state value stored in the project's breakpoint list.
int KindOf(bool enabled) { return enabled ? kBreakpointEnabled : kBreakpointDisabled; }

}  // namespace

// Returns -1 for a path that is not one of the project's files; every caller skips such paths.
int DebugSession::FileIndexOf(const std::string& path) const {
    std::optional<std::size_t> index = project_.Files().Find(path);
    return index ? static_cast<int>(*index) : -1;
}

std::string DebugSession::FilePath(int fileIndex) const {
    // Returns an empty path for an index outside the file list, and ApplyBreakpointDialog drops
    // entries with an empty path.
    if (fileIndex < 0 || static_cast<std::size_t>(fileIndex) >= project_.FileCount()) return {};
    return project_.Files()[static_cast<std::size_t>(fileIndex)];
}

bool DebugSession::ValidLine(const EditorLine& at, uint32_t* address) const {
    int file = FileIndexOf(at.path);
    if (file < 0 || at.line < 0) return false;
    // Editor lines are 0-based and the line tables are 1-based, hence the +1. A line is valid only
    // when the tables map it to an address, and `address` is written only then.
    int64_t found = tables_.FindAddress(at.line + 1, file);
    if (found < 0) return false;
    if (address) *address = static_cast<uint32_t>(found);
    return true;
}

// The first valid 1-based line after `line` in the file, if any.
std::optional<int> DebugSession::NextValidLine(int fileIndex, int line) const {
    std::optional<int> next;
    // Scans the whole table for the smallest line strictly greater than `line`. With entries 3, 7
    // and 5 and `line` 4, the result is 5. Callers pass the current 1-based line, so the line
    // itself never counts.
    for (const _LINEINFO& entry : tables_.LineTable()) {
        if (entry.file == fileIndex && entry.line > line && (!next || entry.line < *next)) next = entry.line;
    }
    return next;
}

void DebugSession::AddToList(_BREAKPOINT bp) {
    // The list never grows past the emulator's limit. Once full, each new breakpoint overwrites
    // the last entry, so with a limit of 32 the 33rd replaces the 32nd.
    if (breakpoints_.size() >= kMaxEmulatorBreakpoints) {
        breakpoints_.back() = bp;  // the emulator holds no more: the last one gives way
    } else {
        breakpoints_.push_back(bp);
    }
}

void DebugSession::RemoveFromList(uint32_t address) {
    // Only the first entry at the address is removed.
    auto it = std::find_if(breakpoints_.begin(), breakpoints_.end(),
                           [&](const _BREAKPOINT& bp) { return bp.address == address; });
    if (it != breakpoints_.end()) breakpoints_.erase(it);
}

void DebugSession::ClearListedInEmulator() {
    for (const _BREAKPOINT& bp : breakpoints_) {
        // Stops at the first address the emulator refuses, so a failure shows one box instead of
        // one per breakpoint.
        if (emu_.ClearBreakpoint(bp.address) != 0) {
            host_.Error(Text("session.set_breakpoint_error"), Text("common.error_caption"));
            return;
        }
    }
}

void DebugSession::SetListedInEmulator() {
    for (const _BREAKPOINT& bp : breakpoints_) {
        // Disabled entries stay in the list but are never set in the emulator.
        if (bp.enabled && emu_.SetBreakpoint(bp.address) != 0) {
            host_.Error(Text("session.set_breakpoint_error"), Text("common.error_caption"));
            return;
        }
    }
}

bool DebugSession::AnyBreakpoint() const {
    // Counts the session list, the project's stored breakpoints and the markers of open project
    // files; any one of them is enough.
    if (!breakpoints_.empty() || !project_.Breakpoints().empty()) return true;
    for (const std::string& path : ui_.OpenFiles()) {
        if (FileIndexOf(path) >= 0 && !ui_.MarkedLines(path, kMarkBreakpoints).empty()) return true;
    }
    return false;
}

// --- Toggle and clear ---

void DebugSession::ToggleBreakpoint() {
    if (std::optional<EditorLine> at = ui_.ActiveEditor()) ToggleBreakpointAt(*at);
}

bool DebugSession::ToggleBreakpointAt(const EditorLine& at) {
    // Nothing changes while the program runs, and in Edit state only a notice is shown, since the
    // emulator is not in use.
    if (State() == DebugState::Running || FileIndexOf(at.path) < 0) return false;
    if (State() == DebugState::Edit) {
        host_.Info(Text("ide.10016"), Text("session.information_caption"));
        return false;
    }
    uint32_t address = 0;
    if (!ValidLine(at, &address)) return false;
    // Both enabled and disabled markers count as an existing breakpoint, and removal clears
    // whichever is there.
    int marks = ui_.MarkersAt(at.path, at.line) & kMarkBreakpoints;
    bool changed = true;
    if (marks == 0) {
        // The marker goes on first and is taken off again if the emulator refuses, so the editor
        // never shows a breakpoint the emulator lacks.
        ui_.AddMarker(at.path, at.line, kMarkBreakpoint);
        if (emu_.SetBreakpoint(address) != 0) {
            host_.Error(Text("ide.10009"), Text("common.error_caption"));
            ui_.RemoveMarker(at.path, at.line, kMarkBreakpoint);
            changed = false;
        } else {
            AddToList({address, 1});
        }
    } else {
        ui_.RemoveMarker(at.path, at.line, marks);
        // The list entry is removed even when the emulator fails to clear it, and the toggle still
        // returns true.
        if (emu_.ClearBreakpoint(address) != 0)
            host_.Error(Text("session.set_breakpoint_error"), Text("common.error_caption"));
        RemoveFromList(address);
    }
    ui_.RefreshStatusBar();
    return changed;
}

void DebugSession::ClearAllBreakpoints() {
    ui_.ClearMarkers(kMarkBreakpoints);
    project_.Breakpoints().clear();
    // In Edit state the emulator's breakpoints are not touched; otherwise each listed one is
    // cleared and then the emulator is told to clear all.
    if (State() != DebugState::Edit) {
        ClearListedInEmulator();
        breakpoints_.clear();
        emu_.ClearAllBreakpoints();
    }
    ui_.RefreshStatusBar();
}

// --- The breakpoint dialog ---

std::vector<BreakpointEntry> DebugSession::BreakpointDialogEntries() const {
    std::vector<BreakpointEntry> out;
    auto add = [&](int file, int line0, bool enabled) {
        // Kept whole: a file index cut to 7 bits would move breakpoints of files 128 and on.
        BreakpointEntry e{enabled, file, line0 + 1, {}};
        e.text = "'" + FilePath(file) + "'. " + std::to_string(e.line);
        out.push_back(std::move(e));
    };
    // Stored breakpoints come first, then the markers of open project files. A marker is enabled
    // when it carries the enabled kind.
    for (const _LINEFLAG& bp : project_.Breakpoints()) add(bp.fileIndex, bp.line, bp.state != kBreakpointDisabled);
    for (const std::string& path : ui_.OpenFiles()) {
        int file = FileIndexOf(path);
        if (file < 0) continue;
        for (int line : ui_.MarkedLines(path, kMarkBreakpoints))
            add(file, line, (ui_.MarkersAt(path, line) & kMarkBreakpoint) != 0);
    }
    return out;
}

void DebugSession::ApplyBreakpointDialog(const std::vector<BreakpointEntry>& entries) {
    // Markers and stored breakpoints are rebuilt from scratch out of `entries`. An entry with an
    // unknown file or a line below 1 is dropped, and paths are compared case-insensitively.
    ui_.ClearMarkers(kMarkBreakpoints);
    std::vector<_LINEFLAG>& stored = project_.Breakpoints();
    stored.clear();
    std::vector<std::string> open = ui_.OpenFiles();
    for (const BreakpointEntry& e : entries) {
        std::string path = FilePath(e.fileIndex);
        if (path.empty() || e.line < 1) continue;
        // An open file shows its breakpoints as markers; the project keeps the others.
        bool isOpen = std::any_of(open.begin(), open.end(), [&](const std::string& p) { return EqualsNoCase(p, path); });
        if (isOpen) {
            ui_.AddMarker(path, e.line - 1, e.enabled ? kMarkBreakpoint : kMarkDisabled);
        } else {
            stored.push_back({e.line - 1, e.fileIndex, KindOf(e.enabled)});
        }
    }
    if (State() != DebugState::Edit) ResynchroniseBreakpoints();
    ui_.RefreshStatusBar();
}

// --- Re-synchronisation ---

void DebugSession::OneTimeBox(bool& boxShown) {
    // The flag is shared by ResyncStored and ResyncMarkers, so one re-synchronisation shows at
    // most one notice.
    if (boxShown) return;
    boxShown = true;
    host_.Info(Text("session.breakpoints_moved"), Text("session.information_caption"));
}

void DebugSession::ResynchroniseBreakpoints() {
    // Outside debugging the emulator may be absent; the download clears all its breakpoints.
    if (State() != DebugState::Edit) ClearListedInEmulator();
    breakpoints_.clear();
    // Without line information no line is valid: keep everything as it is rather than drop it.
    if (tables_.LineTable().empty()) return;
    bool boxShown = false;
    ResyncStored(boxShown);
    ResyncMarkers(boxShown);
    // Breakpoints are set again only in Debug state, not while running or editing.
    if (State() == DebugState::Debug) SetListedInEmulator();
}

void DebugSession::ResyncStored(bool& boxShown) {
    std::vector<_LINEFLAG> kept;
    for (_LINEFLAG bp : project_.Breakpoints()) {
        if (tables_.FindAddress(bp.line + 1, bp.fileIndex) < 0) {
            OneTimeBox(boxShown);
            std::optional<int> next = NextValidLine(bp.fileIndex, bp.line + 1);
            if (!next) continue;
            bp.line = *next - 1;
        }
        bool twice = std::any_of(kept.begin(), kept.end(), [&](const _LINEFLAG& k) {
            return k.fileIndex == bp.fileIndex && k.line == bp.line;
        });
        // Two breakpoints that land on the same line after moving are kept once, with the first
        // one's state.
        if (twice) continue;
        kept.push_back(bp);
        AddToList({static_cast<uint32_t>(tables_.FindAddress(bp.line + 1, bp.fileIndex)),
                   static_cast<uint8_t>(bp.state != kBreakpointDisabled)});
    }
    project_.Breakpoints() = std::move(kept);
}

void DebugSession::ResyncMarkers(bool& boxShown) {
    for (const std::string& path : ui_.OpenFiles()) {
        int file = FileIndexOf(path);
        if (file < 0) continue;
        // The map keys each line once and keeps lines in ascending order, so breakpoints are
        // listed in that order.
        std::map<int, int> result;  // 0-based line -> marker kind, after moving
        for (int line : ui_.MarkedLines(path, kMarkBreakpoints)) {
            int kind = ui_.MarkersAt(path, line) & kMarkBreakpoints;
            int target = line;
            if (tables_.FindAddress(line + 1, file) < 0) {
                OneTimeBox(boxShown);
                ui_.RemoveMarker(path, line, kind);
                std::optional<int> next = NextValidLine(file, line + 1);
                if (!next) continue;
                target = *next - 1;
                // A moved marker is dropped when its new line already holds a breakpoint, either
                // kept earlier in this pass or marked in the editor.
                if (result.count(target) || (ui_.MarkersAt(path, target) & kMarkBreakpoints)) continue;
                ui_.AddMarker(path, target, kind);
            }
            result.emplace(target, kind);
        }
        for (const auto& [line, kind] : result) {
            // The list entry is enabled only when the marker carries the enabled kind.
            AddToList({static_cast<uint32_t>(tables_.FindAddress(line + 1, file)),
                       static_cast<uint8_t>((kind & kMarkBreakpoint) != 0)});
        }
    }
}

}  // namespace qx
