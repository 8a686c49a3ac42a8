// HeadlessEditors: a DebugSessionUi without windows, for qxcli's console debugger and the
// tests. It keeps the markers of "open" files in memory, an active file with a caret line, the
// timers' periods (the owner drives the ticks), the views shown and the last refresh requests.
// Opening a project file moves its stored breakpoints into markers and closing hands them back,
// as an editor does. Nothing here fails.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ide/emulator/debug_session_ui.h"
#include "ide/project/cproject.h"

namespace qx {

class HeadlessEditors : public DebugSessionUi {
public:
    // Opens file `index` of the project unless it is open: its stored breakpoints become
    // markers and leave the project's list.
    void OpenProjectFile(CProject& project, std::size_t index);
    void OpenAllProjectFiles(CProject& project);
    // Closes every open project file: markers 1 and 2 go back into the project's list.
    void CloseAllProjectFiles(CProject& project);
    // Makes `path` (opened if needed, without breakpoints) the active editor at a 0-based line.
    void Activate(const std::string& path, int line);
    // No editor is active (another window has the focus).
    void Deactivate() { active_.reset(); }

    // The period of a running timer, nullopt when it is stopped.
    std::optional<int> TimerPeriod(int id) const;
    // The current-line marker, wherever it is.
    std::optional<EditorLine> CurrentLine() const;

    // --- DebugSessionUi ---
    void StartTimer(int id, int periodMs) override { timers_[id] = periodMs; }
    void StopTimer(int id) override { timers_.erase(id); }
    std::vector<std::string> OpenFiles() const override;
    int MarkersAt(const std::string& path, int line) const override;
    std::vector<int> MarkedLines(const std::string& path, int kinds) const override;
    void AddMarker(const std::string& path, int line, int kind) override;
    void RemoveMarker(const std::string& path, int line, int kind) override;
    void ClearMarkers(int kinds) override;
    std::optional<EditorLine> ActiveEditor() const override { return active_; }
    void ShowCurrentLine(const EditorLine& at) override;
    void ShowListingLine(const EditorLine& at) override;
    void CloseDocuments(const std::string& path) override;
    void RefreshDocuments() override {}
    void RefreshViews(uint32_t views) override { refreshes.push_back(views); }
    void RefreshStatusBar() override { ++statusRefreshes; }
    DebugViewSet DebugViewsShown() const override { return views_; }
    void ShowDebugViews(const DebugViewSet& views) override { views_ = views; }
    void SaveLayout(const std::string& name) override { savedLayouts.push_back(name); }
    void ApplyLayout(const std::string& name) override { appliedLayouts.push_back(name); }

    // What the session asked for (tests read these).
    std::vector<uint32_t> refreshes;
    int statusRefreshes = 0;
    std::vector<std::string> savedLayouts, appliedLayouts;
    std::optional<EditorLine> listing;  // the listing line shown last

private:
    using Markers = std::map<int, int>;  // 0-based line -> marker bits
    std::map<std::string, Markers>::iterator Find(const std::string& path);
    std::map<std::string, Markers>::const_iterator Find(const std::string& path) const;
    Markers& Open(const std::string& path);

    std::map<std::string, Markers> files_;  // the open documents
    std::optional<EditorLine> active_;
    std::map<int, int> timers_;
    DebugViewSet views_;
};

}  // namespace qx
