// CDebugFrame: the commands of the Debug and Programmer menus, the debug panes and their menus,
// the breakpoint margin, closing and building while debugging, and the hover values.
#include "ide/shell/debug/debug_frame.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenu>
#include <QStatusBar>

#include "common/hid/hid.h"
#include "common/platform/profile.h"
#include "common/ui/qt_text.h"
#include "ide/build/code_generator.h"
#include "ide/shell/main_frame.h"
#include "ide/shell/main_frame_firmware.h"

namespace qx {
namespace {

// Indexes into the main window's list of debug docks, in the order MakeDocks creates them.
// CreatePanes' pane array and kViewCommands both rely on this order.
enum DebugDock { kMemoryDock = 0, kRegisterDock = 1, kStackDock = 2, kWatchDock = 3 };

// The View menu's debug views with their docks and refresh bits.
struct ViewCommand {
    // The main-window action that the View menu triggers for this view.
    int id;
    // A DebugDock index into the main window's debug docks.
    int dock;
    // The bits passed to RefreshViews when this view comes into sight while the program is halted.
    uint32_t refresh;
};
// ConnectCommands, UpdateCommandUI and CreatePanes all loop over this table, so the View actions,
// their check marks and the read-on-show stay tied to the same docks.
constexpr ViewCommand kViewCommands[] = {{ID_VIEW_MEMORY, kMemoryDock, kRefreshMemory},
                                         {ID_VIEW_REGISTER, kRegisterDock, kRefreshRegisters},
                                         {ID_VIEW_STACK, kStackDock, kRefreshStack},
                                         {ID_VIEW_WATCH, kWatchDock, kRefreshWatch}};

}  // namespace

// Each object is made after the ones it takes references to. The session uses the emulator and the
// tables, and the views use the emulator. Members are destroyed in reverse declaration order, so
// the users go before what they use.
CDebugFrame::CDebugFrame(CMainFrame& frame) : frame_(frame) {
    setObjectName(QStringLiteral("debugFrame"));
    CProject& project = frame.project();
    emu_ = std::make_unique<CEmulator>(IdeDeviceTable(frame.app_.settings()), project.Device(), frame.host_);
    tables_ = std::make_unique<CDebuggerFormat>(frame.host_);
    session_ = std::make_unique<DebugSession>(*emu_, project, *tables_, frame.host_, *this);
    session_->SetProfileKey(std::string(kIdeProfileKey));
    // hoverWatch_ is a second WatchView, apart from the pane's. Evaluating a hovered word
    // refreshes only its rows and leaves the watch pane's rows as they are.
    views_ = std::make_unique<DebugViews>(*emu_, project.Device(), frame.host_, project.Watches());
    hoverWatch_ = std::make_unique<WatchView>(*emu_, project.Device());
    // Both timers call Tick with their own id, so the session learns which one fired. Index maps
    // kRefreshTimer to slot 1 and any other id to slot 0.
    for (int id : {kPollTimer, kRefreshTimer})
        connect(&timers_[Index(id)], &QTimer::timeout, this, [this, id] { Tick(id); });
    ConnectCommands();
}

// memoryPane_ stands for all four panes, since CreatePanes sets them together.
void CDebugFrame::EnsurePanes() {
    if (!memoryPane_) CreatePanes();
}

// The status bar and the command enables are updated only when the tick changed the debug state,
// so polls that change nothing cost no window work.
void CDebugFrame::Tick(int id) {
    DebugState before = session_->State();
    session_->OnTimer(id);
    if (session_->State() != before) {
        RefreshStatusBar();
        frame_.UpdateCommandUI();
    }
}

// The timers stop first so that no timeout reaches Tick while the members are being destroyed.
CDebugFrame::~CDebugFrame() {
    for (QTimer& t : timers_) t.stop();
    if (hovering_) frame_.SetHoverProvider({});  // the editors may outlive this object
    // The panes show this object's data: they go with it.
    delete registerPane_;
    delete stackPane_;
    delete memoryPane_;
    delete watchPane_;
}

// Each dock's placeholder widget is replaced by its pane. The loop pairs docks[i] with panes[i],
// which only holds while both follow the DebugDock order.
void CDebugFrame::CreatePanes() {
    MakeDocks();
    const auto& docks = frame_.debugDocks_;
    memoryPane_ = new CMemoryPane(*views_);
    registerPane_ = new CRegisterPane(*views_);
    stackPane_ = new CStackPane(*views_);
    watchPane_ = new CWatchPane(*views_);
    QWidget* panes[] = {memoryPane_, registerPane_, stackPane_, watchPane_};
    for (std::size_t i = 0; i < docks.size(); ++i) {
        delete docks[i]->widget();  // the placeholder
        docks[i]->setWidget(panes[i]);
    }
    // The stack pane has no edited callback. An edit in any of the other three panes refills every
    // shown pane through FillPanes.
    auto fill = [this] { FillPanes(); };
    registerPane_->edited = fill;
    memoryPane_->edited = fill;
    watchPane_->edited = fill;
    // Builds one predicate per dock. It is false while the program runs or is stopped, and false
    // while that dock is hidden.
    auto readable = [this](int dock) {
        return [this, dock] {
            return session_->State() == DebugState::Debug && DockShown(dock);
        };
    };
    memoryPane_->readable = readable(kMemoryDock);
    watchPane_->readable = readable(kWatchDock);
    memoryPane_->dataMenu = [this](const QPoint& at) { ShowMemoryMenu(at); };
    watchPane_->contextMenu = [this](const QPoint& at) { ShowWatchMenu(at); };
    // A view that comes into sight while the program is halted is read at once.
    for (const ViewCommand& v : kViewCommands) {
        // A read happens only when a dock becomes visible while the program is halted. The read
        // refreshes just that dock's view bits, not all views.
        connect(docks[static_cast<std::size_t>(v.dock)], &QDockWidget::visibilityChanged, this, [this, v](bool visible) {
            if (visible && session_->State() == DebugState::Debug) RefreshViews(v.refresh);
        });
    }
}

void CDebugFrame::ConnectCommands() {
    // Using this object as the connection context means Qt drops these connections when the object
    // is destroyed.
    auto on = [this](int id, auto fn) { connect(frame_.action(id), &QAction::triggered, this, fn); };
    using C = DebugCommand;
    // A run command: only when its rule allows it now (a key may come before the menus update).
    auto command = [this, on](int id, C rule, void (DebugSession::*handler)()) {
        on(id, [this, rule, handler] {
            if (!session_->IsEnabled(rule)) return;
            (session_.get()->*handler)();
            // After every allowed run command, the status panes and the menus follow the session's
            // new state.
            RefreshStatusBar();
            frame_.UpdateCommandUI();
        });
    };
    command(ID_RESET, C::Reset, &DebugSession::Reset);
    command(ID_RUN, C::Run, &DebugSession::Run);
    command(ID_STOP_DEBUG, C::Stop, &DebugSession::Stop);
    command(ID_HALT, C::Halt, &DebugSession::Halt);
    command(ID_STEP_INTO, C::StepInto, &DebugSession::StepInto);
    command(ID_STEP_OVER, C::StepOver, &DebugSession::StepOver);
    command(ID_STEP_OUT, C::StepOut, &DebugSession::StepOut);
    command(ID_RUN_TO_CURSOR, C::RunToCursor, &DebugSession::RunToCursor);
    command(ID_TOGGLE_BREAKPOINT, C::ToggleBreakpoint, &DebugSession::ToggleBreakpoint);
    command(ID_CLEAR_ALL_BREAKPOINTS, C::ClearAllBreakpoints, &DebugSession::ClearAllBreakpoints);
    on(ID_BREAKPOINT, [this] { BreakpointDialog(); });
    // The Programmer items differ only in the ChipOperation they pass; ID_ERASE_CHECK_IC runs
    // Erase.
    on(ID_DOWNLOAD, [this] { RunChipOperation(ChipOperation::Download); });
    on(ID_PROGRAM_IC, [this] { RunChipOperation(ChipOperation::Program); });
    on(ID_VERIFY_IC, [this] { RunChipOperation(ChipOperation::Verify); });
    on(ID_BLANK_CHECK_IC, [this] { RunChipOperation(ChipOperation::BlankCheck); });
    on(ID_ERASE_CHECK_IC, [this] { RunChipOperation(ChipOperation::Erase); });
    on(ID_CLEAR_MEMORY, [this] { ClearMemory(); });
    on(ID_ADD_WATCH, [this] { AddWatchFromEditor(); });
    on(ID_CLEAR_WATCH, [this] {
        if (!session_->IsEnabled(C::ClearWatchList)) return;
        // Current() selects which of the project's watch lists (one per watch tab) is emptied.
        frame_.project().Watches()[views_->Watch().Current()].clear();
        RefreshViews(kRefreshWatch);
    });
    frame_.action(ID_HEX_DISPLAY)->setCheckable(true);
    on(ID_HEX_DISPLAY, [this](bool on) {
        views_->Watch().SetHexDisplay(on);
        // While halted, the watch values are read again. Otherwise the existing pane is only
        // refilled from the data it already holds.
        if (session_->State() == DebugState::Debug) RefreshViews(kRefreshWatch);
        else if (watchPane_) watchPane_->Fill();
    });
    for (const ViewCommand& v : kViewCommands) {
        frame_.action(v.id)->setCheckable(true);
        // Dock() creates the docks on first use, so these toggles work before any debugging.
        on(v.id, [this, v] { frame_.ToggleDock(Dock(v.dock)); });
    }
}

void CDebugFrame::UpdateCommandUI() {
    using C = DebugCommand;
    // The four Programmer items share the ProgrammerOrBuild rule, and Download has its own.
    const std::pair<int, C> rules[] = {
        {ID_DOWNLOAD, C::Download},           {ID_PROGRAM_IC, C::ProgrammerOrBuild},
        {ID_VERIFY_IC, C::ProgrammerOrBuild}, {ID_BLANK_CHECK_IC, C::ProgrammerOrBuild},
        {ID_ERASE_CHECK_IC, C::ProgrammerOrBuild}, {ID_RESET, C::Reset},
        {ID_RUN, C::Run},                     {ID_STOP_DEBUG, C::Stop},
        {ID_HALT, C::Halt},                   {ID_STEP_INTO, C::StepInto},
        {ID_STEP_OVER, C::StepOver},          {ID_STEP_OUT, C::StepOut},
        {ID_BREAKPOINT, C::BreakpointDialog}, {ID_CLEAR_ALL_BREAKPOINTS, C::ClearAllBreakpoints},
        {ID_RUN_TO_CURSOR, C::RunToCursor},   {ID_TOGGLE_BREAKPOINT, C::ToggleBreakpoint},
        {ID_CLEAR_MEMORY, C::ClearMemory},    {ID_CLEAR_WATCH, C::ClearWatchList},
    };
    for (auto [id, rule] : rules) frame_.action(id)->setEnabled(session_->IsEnabled(rule));
    const DebugState state = session_->State();
    // Hex display can be toggled only while halted, but its check mark always mirrors the watch
    // view's setting.
    frame_.action(ID_HEX_DISPLAY)->setEnabled(state == DebugState::Debug);
    frame_.action(ID_HEX_DISPLAY)->setChecked(views_->Watch().HexDisplay());
    CIDEView* v = frame_.ActiveView();
    frame_.action(ID_ADD_WATCH)->setEnabled(frame_.project().IsOpen() && v && !v->wnd()->SelectedText().empty());
    for (const ViewCommand& c : kViewCommands) {
        // The View items are enabled in every state. Before the docks exist, DockShown returns
        // false, so they show unchecked.
        frame_.action(c.id)->setEnabled(true);
        frame_.action(c.id)->setChecked(DockShown(c.dock));
    }
    // The language only changes outside debugging; the chip not while the program runs.
    frame_.action(ID_LANGUAGE)->setEnabled(state == DebugState::Edit);
    // This block only disables. In other states the two chip actions keep whatever enable state
    // the main frame gave them.
    if (state == DebugState::Running) {
        frame_.action(ID_CHIP_SELECT)->setEnabled(false);
        frame_.action(ID_CHIP_CONFIGURATION)->setEnabled(false);
    }
}

void CDebugFrame::OnMarginClick(CIDEView* view, int line) {
    // Breakpoints are keyed by file path, so untitled documents are ignored.
    if (!view || view->doc().path.empty()) return;
    session_->ToggleBreakpointAt({view->doc().path.string(), line});
    frame_.UpdateCommandUI();
}

// Returns true to block the close. In Edit it returns false with no message.
bool CDebugFrame::RefuseClose() {
    if (session_->State() == DebugState::Edit) return false;
    frame_.host_.Info(Text("debug.cannot_close"));
    return true;
}

void CDebugFrame::LeaveForBuild() {
    if (session_->State() == DebugState::Edit) return;
    session_->Stop();
    RefreshStatusBar();
}

void CDebugFrame::DeviceMaybeChanged() {
    const CProject& project = frame_.project();
    // For example, project /p/a.prj with chip C1 gives "/p/a.prj|C1", and no open project gives
    // "". Repeated calls for the same project and chip return at once. A first call with no
    // project also returns, since deviceKey_ starts empty.
    std::string key = project.IsOpen() ? project.FilePath().string() + "|" + project.Device().catalogueName : "";
    if (key == deviceKey_) return;
    deviceKey_ = key;
    if (session_->State() != DebugState::Edit) session_->Stop();
    views_->Reset();
    if (memoryPane_) memoryPane_->Rebuild();
    FillPanes();
    RefreshStatusBar();
}

// --- Chip operations ---

int CDebugFrame::BuildProject() {
    CCodeGenerator generator(frame_.host_, frame_.app_.install());
    int rc = generator.IncrementalBuild(frame_.project(), frame_.app_.settings().cfg);
    // The breakpoints move to valid lines of the outputs the operation loads.
    if (rc == 0 && tables_->Load(DebugProjectOf(MakeBuildInputs(frame_.project())))) session_->ResynchroniseBreakpoints();
    return rc;
}

bool CDebugFrame::RunChipOperation(ChipOperation op) {
    // Every operation, the Programmer items included, is gated here by the Download rule.
    if (!session_->IsEnabled(DebugCommand::Download)) return false;
    // The state is captured before Halt or Stop, so the outcome below can restore it or end it.
    const DebugState before = session_->State();
    if (before == DebugState::Running && op == ChipOperation::Download) session_->Halt();
    // The chip operations end in Edit: debugging ends first.
    if (op != ChipOperation::Download && before != DebugState::Edit) session_->Stop();
    ChipOperationRunner runner(frame_.project(), *emu_, *tables_, frame_.host_);
    // Qt's override cursors stack, so each busy(true) from the runner needs a matching
    // busy(false).
    runner.hooks.busy = [](bool on) {
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
    runner.hooks.saveAll = [this] { frame_.SaveAll(); };
    runner.hooks.showOutput = [this] {
        frame_.outputDock_->show();
        frame_.outputDock_->raise();
    };
    runner.hooks.build = [this] { return BuildProject(); };
    // The update check is hooked only when a firmware notice exists among the main window's
    // children.
    if (auto* notice = frame_.findChild<CFirmwareNotice*>()) {
        runner.hooks.updateCheck = [this, notice] { notice->reminder().Check(*emu_); };
    }
    if (op != ChipOperation::Download) {
        frame_.output_->ShowList(OutputList::Build);
        frame_.outputDock_->show();
    }
    bool ok = runner.Run(op, session_->EmulatorBreakpoints());
    // After a download the views are reset, the memory grids are rebuilt for the device, and both
    // watch views take the new symbols. The session then re-enters the earlier state: Running
    // becomes Debug, Debug stays Debug and Edit stays Edit.
    if (ok && op == ChipOperation::Download) {
        views_->Reset();
        if (memoryPane_) memoryPane_->Rebuild();
        views_->Watch().SetSymbols(&tables_->Symbols(), ToolChainOf(MakeBuildInputs(frame_.project())));
        hoverWatch_->SetSymbols(&tables_->Symbols(), ToolChainOf(MakeBuildInputs(frame_.project())));
        session_->EnterAfterDownload(before == DebugState::Running ? DebugState::Debug : before);
    } else if (!ok && before != DebugState::Edit && op == ChipOperation::Download) {
        session_->LeaveDebugging();
    }
    RefreshStatusBar();
    frame_.UpdateCommandUI();
    return ok;
}

void CDebugFrame::ClearMemory() {
    if (!session_->IsEnabled(DebugCommand::ClearMemory)) return;
    ChipOperations ops(*emu_, frame_.project().Device(), frame_.host_);
    // Lets the operation refresh every view at the points it chooses during the clear.
    ops.refreshViews = [this] { RefreshViews(kRefreshAllViews); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ops.ClearMemory();
    frame_.host_.ProgressRange(0, 0);
    QApplication::restoreOverrideCursor();
}

void CDebugFrame::AddWatchFromEditor() {
    CIDEView* v = frame_.ActiveView();
    if (!v || !frame_.project().IsOpen()) return;
    // Returns early when AddWatch returns false, leaving the watch dock as it was.
    if (!AddWatch(frame_.project().Watches()[views_->Watch().Current()], v->wnd()->SelectedText())) return;
    Dock(kWatchDock)->show();
    if (session_->State() == DebugState::Debug) RefreshViews(kRefreshWatch);
}

// --- Menus of the panes ---

void CDebugFrame::ShowMemoryMenu(const QPoint& global) {
    // The menu is parented to the pane and blocks in exec. A dismissed menu returns null, which
    // matches neither file action.
    QMenu menu(memoryPane_);
    const bool halted = session_->State() == DebugState::Debug;
    const QString filter = QStringLiteral("EEPRom Data (*.BIN)");
    QAction* save = menu.addAction(T("views.save_eeprom"));
    save->setObjectName(QStringLiteral("eepromSave"));
    QAction* open = menu.addAction(T("views.open_eeprom"));
    open->setObjectName(QStringLiteral("eepromOpen"));
    // The two file actions need a halted program. The Clear Memory entry is the main action, with
    // its own enable state.
    save->setEnabled(halted);
    open->setEnabled(halted);
    menu.addSeparator();
    menu.addAction(frame_.action(ID_CLEAR_MEMORY));
    QAction* chosen = menu.exec(global);
    if (chosen == save) {
        QString path = QFileDialog::getSaveFileName(&frame_, T("views.save_eeprom"), QString(), filter);
        if (path.isEmpty()) return;
        // The suffix check ignores case, so "data" becomes "data.BIN" and "a.bin" is kept as it
        // is.
        if (!path.endsWith(QStringLiteral(".BIN"), Qt::CaseInsensitive)) path += QStringLiteral(".BIN");
        SaveEepromData(path.toStdString());
    } else if (chosen == open) {
        QString path = QFileDialog::getOpenFileName(&frame_, T("views.open_eeprom"), QString(), filter);
        if (path.isEmpty()) return;
        OpenEepromData(path.toStdString());
    }
}

int CDebugFrame::SaveEepromData(const fs::path& path) {
    // Callers that bypass the menu are refused with kViewRefused unless halted. Otherwise the
    // views' result is returned.
    if (session_->State() != DebugState::Debug) return kViewRefused;
    return views_->SaveEeprom(path);
}

int CDebugFrame::OpenEepromData(const fs::path& path) {
    if (session_->State() != DebugState::Debug) return kViewRefused;
    int rc = views_->OpenEeprom(path);
    // The panes must exist because memoryPane_ is used next. The grids are read and refilled
    // whatever OpenEeprom returned.
    EnsurePanes();
    memoryPane_->ReadVisible();
    FillPanes();
    return rc;
}

void CDebugFrame::ShowWatchMenu(const QPoint& global) {
    // Refreshes the shared actions' enabled and checked states before the menu shows them.
    frame_.UpdateCommandUI();
    QMenu menu(watchPane_);
    menu.addAction(frame_.action(ID_CLEAR_WATCH));
    menu.addAction(frame_.action(ID_HEX_DISPLAY));
    menu.exec(global);
}

// --- Hover values while halted ---

void CDebugFrame::UpdateHover() {
    bool halted = session_->State() == DebugState::Debug;
    // The editors' hover provider is installed or removed only when the halted state changes;
    // hovering_ records which one is set. RefreshViews and RefreshStatusBar both call this.
    if (halted == hovering_) return;
    hovering_ = halted;
    if (halted) frame_.SetHoverProvider([this](const std::string& word) { return HoverValue(word); });
    else frame_.SetHoverProvider({});
}

// A register's hex value, or a symbol's value as the watch view shows it.
std::string CDebugFrame::HoverValue(const std::string& word) {
    if (session_->State() != DebugState::Debug || word.empty()) return {};
    for (const RegisterRow& r : views_->Registers().Rows())
        if (EqualsNoCase(r.name, word) && !r.hex.empty()) return r.name + " = 0x" + r.hex;
    // The hover value uses the same base as the watch pane.
    hoverWatch_->SetHexDisplay(views_->Watch().HexDisplay());
    // A single watch entry for the word. A non-zero result means no tip.
    if (hoverWatch_->Refresh({_WATCH{word, 0}}) != 0) return {};
    const auto& rows = hoverWatch_->Rows();
    if (rows.empty()) return {};
    // rows[0] is the word itself; a scalar gives, for example, "x = 5".
    if (!rows[0].value.empty()) return word + " = " + rows[0].value;
    // A structure, union or array: its direct members that have values.
    std::string members;
    // Rows whose parent is 0 are the direct members of the first row, and deeper rows are skipped.
    // Members a=1 and b=2 of s give "s = {a = 1, b = 2}". With no valued members the tip is "".
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].parent == 0 && !rows[i].value.empty())
            members += (members.empty() ? "" : ", ") + rows[i].name + " = " + rows[i].value;
    return members.empty() ? std::string() : word + " = {" + members + "}";
}

}  // namespace qx
