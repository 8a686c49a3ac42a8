/*
 * Implements the in-memory editor side of a debug session: open documents are a map from path to
 * line markers, searched case-insensitively so that paths differing only in case share one entry.
 * Opening a project file moves the project's stored breakpoints into marker bits and removes them
 * from the project, and CloseAllProjectFiles turns those bits back into stored breakpoints before
 * dropping the document. The active editor, the listing line and the timer periods are plain
 * fields that the marker and view calls update along the way.
 */
#include "ide/emulator/headless_editors.h"

#include <algorithm>

namespace qx {

std::map<std::string, HeadlessEditors::Markers>::iterator HeadlessEditors::Find(const std::string& path) {
    // A linear scan rather than files_.find, because the map itself orders and matches paths with
    // case.
    return std::find_if(files_.begin(), files_.end(), [&](const auto& f) { return EqualsNoCase(f.first, path); });
}

std::map<std::string, HeadlessEditors::Markers>::const_iterator HeadlessEditors::Find(const std::string& path) const {
    return std::find_if(files_.begin(), files_.end(), [&](const auto& f) { return EqualsNoCase(f.first, path); });
}

HeadlessEditors::Markers& HeadlessEditors::Open(const std::string& path) {
    auto it = Find(path);
    // An entry matching in any case is reused; otherwise the path is inserted exactly as given.
    return it != files_.end() ? it->second : files_[path];
}

void HeadlessEditors::OpenProjectFile(CProject& project, std::size_t index) {
    if (index >= project.FileCount()) return;
    const std::string& path = project.Files()[index];
    // A file that is already open keeps its markers and the project's list is left alone, so a
    // second call does not duplicate breakpoints.
    if (Find(path) != files_.end()) return;
    Markers& marks = Open(path);
    std::vector<_LINEFLAG>& stored = project.Breakpoints();
    auto mine = [&](const _LINEFLAG& bp) { return bp.fileIndex == static_cast<int>(index); };
    for (const _LINEFLAG& bp : stored) {
        // Disabled breakpoints become kMarkDisabled; every other state becomes kMarkBreakpoint.
        if (mine(bp)) marks[bp.line] |= bp.state == kBreakpointDisabled ? kMarkDisabled : kMarkBreakpoint;
    }
    // The same predicate removes exactly the entries just turned into markers.
    stored.erase(std::remove_if(stored.begin(), stored.end(), mine), stored.end());
}

void HeadlessEditors::OpenAllProjectFiles(CProject& project) {
    for (std::size_t i = 0; i < project.FileCount(); ++i) OpenProjectFile(project, i);
}

void HeadlessEditors::CloseAllProjectFiles(CProject& project) {
    for (std::size_t i = 0; i < project.FileCount(); ++i) {
        auto it = Find(project.Files()[i]);
        if (it == files_.end()) continue;
        for (const auto& [line, bits] : it->second) {
            if (bits & kMarkBreakpoints) {
                // A line carrying both bits is stored as enabled.
                int state = bits & kMarkBreakpoint ? kBreakpointEnabled : kBreakpointDisabled;
                project.Breakpoints().push_back({line, static_cast<int>(i), state});
            }
        }
        // Closing the active document also clears the active editor.
        if (active_ && EqualsNoCase(active_->path, it->first)) active_.reset();
        files_.erase(it);
    }
}

void HeadlessEditors::Activate(const std::string& path, int line) {
    Open(path);
    active_ = EditorLine{path, line};
}

std::optional<int> HeadlessEditors::TimerPeriod(int id) const {
    auto it = timers_.find(id);
    if (it == timers_.end()) return std::nullopt;
    return it->second;
}

std::optional<EditorLine> HeadlessEditors::CurrentLine() const {
    for (const auto& [path, marks] : files_) {
        for (const auto& [line, bits] : marks) {
            // The first match in map order is returned: paths in ascending order, then lines in
            // ascending order.
            if (bits & kMarkCurrent) return EditorLine{path, line};
        }
    }
    return std::nullopt;
}

std::vector<std::string> HeadlessEditors::OpenFiles() const {
    std::vector<std::string> out;
    for (const auto& f : files_) out.push_back(f.first);
    return out;
}

int HeadlessEditors::MarkersAt(const std::string& path, int line) const {
    auto it = Find(path);
    if (it == files_.end()) return 0;
    auto m = it->second.find(line);
    return m == it->second.end() ? 0 : m->second;
}

std::vector<int> HeadlessEditors::MarkedLines(const std::string& path, int kinds) const {
    std::vector<int> out;
    auto it = Find(path);
    if (it == files_.end()) return out;
    for (const auto& [line, bits] : it->second) {
        if (bits & kinds) out.push_back(line);
    }
    return out;
}

void HeadlessEditors::AddMarker(const std::string& path, int line, int kind) {
    // Negative lines are ignored; otherwise the file is opened if needed.
    if (line >= 0) Open(path)[line] |= kind;
}

void HeadlessEditors::RemoveMarker(const std::string& path, int line, int kind) {
    auto it = Find(path);
    if (it == files_.end()) return;
    auto m = it->second.find(line);
    if (m == it->second.end()) return;
    m->second &= ~kind;
    // Entries that drop to zero are removed, so MarkedLines and CurrentLine never see empty ones.
    if (m->second == 0) it->second.erase(m);
}

void HeadlessEditors::ClearMarkers(int kinds) {
    for (auto& [path, marks] : files_) {
        for (auto m = marks.begin(); m != marks.end();) {
            m->second &= ~kinds;
            m = m->second == 0 ? marks.erase(m) : std::next(m);
        }
    }
}

void HeadlessEditors::ShowCurrentLine(const EditorLine& at) {
    // A negative line sets no marker but still becomes the active editor.
    AddMarker(at.path, at.line, kMarkCurrent);
    active_ = at;
}

void HeadlessEditors::ShowListingLine(const EditorLine& at) {
    Open(at.path);
    active_ = at;
    // Opens the file without adding markers; only active_ and listing record the line.
    listing = at;
}

void HeadlessEditors::CloseDocuments(const std::string& path) {
    auto it = Find(path);
    if (it == files_.end()) return;
    if (active_ && EqualsNoCase(active_->path, path)) active_.reset();
    // Markers of a document closed here are dropped, not handed back to the project's breakpoint
    // list.
    files_.erase(it);
}

}  // namespace qx
