// CDebugFrame: the main window's debugging and chip programming. It owns the emulator, the
// debug tables, the debug session and the views' data, implements the session's window side
// (DebugSessionUi: the two window timers, the markers of the editors, the current line, the four
// debug panes, the "DEBUG" layout and the status panes 3 to 6), and serves the commands of the
// "Debug" and "Programmer" menus, the View menu's debug views, the watch and memory menus, the
// breakpoint margin and the hover values.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <memory>

#include "ide/debuginfo/cdebugger_format.h"
#include "ide/emulator/chip_operation_runner.h"
#include "ide/emulator/debug_session.h"
#include "ide/emulator/views/view_refresh.h"
#include "ide/shell/debug/debug_panes.h"

class QDockWidget;

namespace qx {

class CMainFrame;
class CIDEView;

class CDebugFrame : public QObject, public DebugSessionUi {
    Q_OBJECT
public:
    explicit CDebugFrame(CMainFrame& frame);
    ~CDebugFrame() override;

    DebugSession& session() { return *session_; }
    DebugViews& views() { return *views_; }
    CEmulator& emulator() { return *emu_; }
    CRegisterPane* registerPane() const { return registerPane_; }
    CStackPane* stackPane() const { return stackPane_; }
    CMemoryPane* memoryPane() const { return memoryPane_; }
    CWatchPane* watchPane() const { return watchPane_; }
    bool timerActive(int id) const { return timers_[Index(id)].isActive(); }

    // The enable state and check marks of every command served here.
    void UpdateCommandUI();
    // A click in an editor's breakpoint margin.
    void OnMarginClick(CIDEView* view, int line);
    // Closing the window: refused (with its box) while a program is debugged.
    bool RefuseClose();
    // Build while debugging: the poll stops, the target halts and debugging ends first.
    void LeaveForBuild();
    // After a project was opened or closed, or its chip changed (the status bar is refreshed
    // then): debugging ends and the panes follow the device.
    void DeviceMaybeChanged();

    // The chip operations of the Programmer menu and Download (true on success).
    bool RunChipOperation(ChipOperation op);
    void ClearMemory();
    void AddWatchFromEditor();
    // The hover tip's text for a word while the program is halted: a register's hex value or a
    // symbol's value as the watch view shows it ("" for anything else).
    std::string HoverValue(const std::string& word);
    // The memory data menu's EEPROM data files (after their file dialogs); 0 when done.
    int SaveEepromData(const fs::path& path);
    int OpenEepromData(const fs::path& path);

    // --- DebugSessionUi ---
    void StartTimer(int id, int periodMs) override;
    void StopTimer(int id) override;
    std::vector<std::string> OpenFiles() const override;
    int MarkersAt(const std::string& path, int line) const override;
    std::vector<int> MarkedLines(const std::string& path, int kinds) const override;
    void AddMarker(const std::string& path, int line, int kind) override;
    void RemoveMarker(const std::string& path, int line, int kind) override;
    void ClearMarkers(int kinds) override;
    std::optional<EditorLine> ActiveEditor() const override;
    void ShowCurrentLine(const EditorLine& at) override;
    void ShowListingLine(const EditorLine& at) override;
    void CloseDocuments(const std::string& path) override;
    void RefreshDocuments() override;
    void RefreshViews(uint32_t views) override;
    void ReadViewsAhead() override;
    void RefreshStatusBar() override;
    DebugViewSet DebugViewsShown() const override;
    void ShowDebugViews(const DebugViewSet& views) override;
    void SaveLayout(const std::string& name) override;
    void ApplyLayout(const std::string& name) override;

private:
    void FirstDebugLayout();
    static std::size_t Index(int id) { return id == kRefreshTimer ? 1 : 0; }
    CIDEView* ViewOf(const std::string& path) const;
    void CreatePanes();
    void EnsurePanes();
    // The four debug docks (memory, registers, stack, watch), made hidden the first time one is
    // needed: most runs never debug. Until then none shows.
    void MakeDocks();
    QDockWidget* Dock(int which);
    bool DockShown(int which) const;
    void ConnectCommands();
    void Download();
    void BreakpointDialog();
    void FillPanes();
    void ShowMemoryMenu(const QPoint& global);
    void ShowWatchMenu(const QPoint& global);
    void UpdateHover();
    int BuildProject();

    CMainFrame& frame_;
    std::unique_ptr<CEmulator> emu_;
    std::unique_ptr<CDebuggerFormat> tables_;
    std::unique_ptr<DebugSession> session_;
    std::unique_ptr<DebugViews> views_;
    std::unique_ptr<WatchView> hoverWatch_;
    void Tick(int id);
    std::array<QTimer, 2> timers_;
    std::array<int, 2> timerStarts_{};
    CRegisterPane* registerPane_ = nullptr;
    CStackPane* stackPane_ = nullptr;
    CMemoryPane* memoryPane_ = nullptr;
    CWatchPane* watchPane_ = nullptr;
    bool hovering_ = false;
    std::string deviceKey_;  // the project and chip the panes were built for  // the hover provider is set (the program is halted)
};

}  // namespace qx
