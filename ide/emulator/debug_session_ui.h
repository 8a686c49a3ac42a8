// What the debug session asks of the window that hosts it: editor markers and positions, the
// two window timers, the debug views, the window layout and the status bar. The IDE's main
// window implements it with its editors and docking panes; qxcli's console debugger and the
// tests implement it in memory (HeadlessEditors). Nothing here fails: a request the window
// cannot carry out (a file it cannot open) is simply not shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx {

// Editor marker kinds (mask bits of the editor's markers 0 to 3).
inline constexpr int kMarkBreakpoint = 1;  // enabled breakpoint
inline constexpr int kMarkDisabled = 2;    // disabled breakpoint
inline constexpr int kMarkCurrent = 4;     // the current line of the halted program
inline constexpr int kMarkPosition = 8;    // a line reached from an output list
inline constexpr int kMarkBreakpoints = kMarkBreakpoint | kMarkDisabled;

// A refresh request is a bit set of views: 0x1 memory, 0x2 registers, 0x4 stack, 0x100 watch;
// 0x10000 means all four. The status bar is refreshed with every request.
inline constexpr uint32_t kRefreshAllViews = 0x10000;

// Timer ids and periods (milliseconds).
inline constexpr int kPollTimer = 1;     // polls the target while it runs
inline constexpr int kRefreshTimer = 2;  // one-shot: refreshes the views after a stop
inline constexpr int kPollAfterStepMs = 10;
inline constexpr int kPollAfterRunMs = 100;
inline constexpr int kPollAfterRunToMs = 1000;
inline constexpr int kRefreshDelayMs = 10;

// The name under which the window layout of debugging is saved and applied.
inline constexpr const char* kDebugLayoutName = "DEBUG";

// Which of the four debug views are shown.
struct DebugViewSet {
    bool memory = false;
    bool registers = false;
    bool watch = false;
    bool stack = false;
    bool operator==(const DebugViewSet&) const = default;
};

// An editor position: a file's full path and a 0-based line.
struct EditorLine {
    std::string path;
    int line = -1;
    bool operator==(const EditorLine&) const = default;
};

class DebugSessionUi {
public:
    virtual ~DebugSessionUi() = default;

    // Window timers 1 and 2: (re)start with a period, or stop. The owner calls
    // DebugSession::OnTimer(id) on each tick until the timer is stopped.
    virtual void StartTimer(int id, int periodMs) = 0;
    virtual void StopTimer(int id) = 0;

    // Editors. Paths are full paths; lines are 0-based.
    // The files of the open editor documents.
    virtual std::vector<std::string> OpenFiles() const = 0;
    // The marker bits of a line of an open document (0 when the file is not open).
    virtual int MarkersAt(const std::string& path, int line) const = 0;
    // The lines of an open document that carry any of the `kinds` bits, in order.
    virtual std::vector<int> MarkedLines(const std::string& path, int kinds) const = 0;
    virtual void AddMarker(const std::string& path, int line, int kind) = 0;
    virtual void RemoveMarker(const std::string& path, int line, int kind) = 0;
    // Removes markers of the `kinds` bits from every open editor.
    virtual void ClearMarkers(int kinds) = 0;
    // The active window when it is an editor: its file and caret line; nullopt otherwise.
    virtual std::optional<EditorLine> ActiveEditor() const = 0;
    // The current line: the file's editor (the active one, or the file opened or activated)
    // gets marker 4 on the line and is redrawn.
    virtual void ShowCurrentLine(const EditorLine& at) = 0;
    // A listing: opened or activated, its caret moved to the line (no marker).
    virtual void ShowListingLine(const EditorLine& at) = 0;
    // Closes every open document of `path`.
    virtual void CloseDocuments(const std::string& path) = 0;
    // Redraws every open document.
    virtual void RefreshDocuments() = 0;

    // Debug views, window layout and status bar.
    virtual void RefreshViews(uint32_t views) = 0;
    // The target has just halted and its PC is read next: the views may read ahead what they
    // will show, the PC with it, so that both travel together (nothing by default).
    virtual void ReadViewsAhead() {}
    virtual void RefreshStatusBar() = 0;
    virtual DebugViewSet DebugViewsShown() const = 0;
    virtual void ShowDebugViews(const DebugViewSet& views) = 0;
    virtual void SaveLayout(const std::string& name) = 0;
    virtual void ApplyLayout(const std::string& name) = 0;
};

}  // namespace qx
