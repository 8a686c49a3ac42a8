// CDebugFrame's window side of the debug session: timers, editor markers and positions, the
// debug panes, the "DEBUG" layout and the status panes.
#include <QDockWidget>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <bit>

#include "common/platform/profile.h"
#include "common/ui/qt_text.h"
#include "ide/shell/debug/debug_frame.h"
#include "ide/shell/main_frame.h"

namespace qx {
namespace {

constexpr const char* kLayoutSection = "Layouts";

// The marker numbers of a set of marker kinds (kind bit n is marker n).
template <typename F>
void ForEachMarker(int kinds, F f) {
    for (int m = 0; m < 4; ++m)
        if (kinds & (1 << m)) f(m);
}

enum DebugDock { kMemoryDock = 0, kRegisterDock = 1, kStackDock = 2, kWatchDock = 3 };

}  // namespace

CIDEView* CDebugFrame::ViewOf(const std::string& path) const {
    if (path.empty()) return nullptr;
    for (CIDEView* v : frame_.Views())
        if (EqualsNoCase(v->doc().path.string(), path)) return v;
    return nullptr;
}

// The short timers (the poll after a step, the refresh after a stop) tick once at once as well:
// the target has normally halted by then, and the line and the views then follow the command
// within a frame instead of two periods later. The period stays as the session set it.
void CDebugFrame::StartTimer(int id, int periodMs) {
    QTimer& timer = timers_[Index(id)];
    timer.start(periodMs);
    if (periodMs > kPollAfterStepMs) return;
    const int generation = ++timerStarts_[Index(id)];
    QTimer::singleShot(0, this, [this, id, generation] {
        // Only for this start: a timer stopped or started again meanwhile keeps its own ticks.
        if (timers_[Index(id)].isActive() && timerStarts_[Index(id)] == generation) Tick(id);
    });
}

void CDebugFrame::StopTimer(int id) { timers_[Index(id)].stop(); }

std::vector<std::string> CDebugFrame::OpenFiles() const {
    std::vector<std::string> files;
    for (CIDEView* v : frame_.Views())
        if (!v->doc().path.empty()) files.push_back(v->doc().path.string());
    return files;
}

int CDebugFrame::MarkersAt(const std::string& path, int line) const {
    CIDEView* v = ViewOf(path);
    return v ? static_cast<int>(v->wnd()->MarkerBits(line) & 0xF) : 0;
}

std::vector<int> CDebugFrame::MarkedLines(const std::string& path, int kinds) const {
    std::vector<int> lines;
    CIDEView* v = ViewOf(path);
    if (!v) return lines;
    CScintillaWnd* w = v->wnd();
    for (long line = w->Send(S::SCI_MARKERNEXT, 0, kinds); line >= 0; line = w->Send(S::SCI_MARKERNEXT, line + 1, kinds))
        lines.push_back(static_cast<int>(line));
    return lines;
}

void CDebugFrame::AddMarker(const std::string& path, int line, int kind) {
    CIDEView* v = ViewOf(path);
    if (!v || line < 0 || line >= v->wnd()->LineCount()) return;
    ForEachMarker(kind, [&](int m) {
        if (!(v->wnd()->MarkerBits(line) & (1u << m))) v->wnd()->SetMarker(line, m);
    });
}

void CDebugFrame::RemoveMarker(const std::string& path, int line, int kind) {
    if (CIDEView* v = ViewOf(path)) ForEachMarker(kind, [&](int m) { v->wnd()->Send(S::SCI_MARKERDELETE, line, m); });
}

void CDebugFrame::ClearMarkers(int kinds) {
    for (CIDEView* v : frame_.Views()) ForEachMarker(kinds, [&](int m) { v->wnd()->Send(S::SCI_MARKERDELETEALL, m); });
}

std::optional<EditorLine> CDebugFrame::ActiveEditor() const {
    CIDEView* v = frame_.ActiveView();
    if (!v || v->doc().path.empty()) return std::nullopt;
    return EditorLine{v->doc().path.string(), v->wnd()->CurrentLine()};
}

void CDebugFrame::ShowCurrentLine(const EditorLine& at) {
    CIDEView* v = ViewOf(at.path);
    if (!v || v != frame_.ActiveView()) v = frame_.OpenEditor(at.path);
    if (!v) return;
    v->GotoLineMarked(at.line, 1u << kMarkerCurrentLine);
    v->wnd()->widget()->viewport()->update();
}

void CDebugFrame::ShowListingLine(const EditorLine& at) {
    CIDEView* v = frame_.OpenEditor(at.path);
    if (v) v->GotoLineMarked(at.line, 0);
}

void CDebugFrame::CloseDocuments(const std::string& path) {
    for (CIDEView* v : frame_.Views())
        if (EqualsNoCase(v->doc().path.string(), path)) frame_.CloseView(v, false);
}

void CDebugFrame::RefreshDocuments() {
    for (CIDEView* v : frame_.Views()) v->wnd()->widget()->viewport()->update();
}

void CDebugFrame::RefreshViews(uint32_t request) {
    DebugViewSet shown = DebugViewsShown();
    views_->visible = {shown.registers, shown.stack, shown.memory, shown.watch};
    uint32_t bits = ExpandRefreshRequest(request);
    if (shown.registers || shown.stack || shown.memory || shown.watch) EnsurePanes();
    // The memory pane reads the rows it shows, in the same refresh as the other views.
    if (bits & kRefreshMemory && shown.memory && !memoryPane_->AimAtVisibleRows()) bits &= ~kRefreshMemory;
    views_->Refresh(bits);
    FillPanes();
    UpdateHover();
}

void CDebugFrame::ReadViewsAhead() {
    DebugViewSet shown = DebugViewsShown();
    views_->visible = {shown.registers, shown.stack, shown.memory, shown.watch};
    uint32_t bits = ExpandRefreshRequest(kRefreshAll);
    if (shown.registers || shown.stack || shown.memory || shown.watch) EnsurePanes();
    if (shown.memory && !memoryPane_->AimAtVisibleRows()) bits &= ~kRefreshMemory;
    views_->ReadAheadAfterHalt(bits);
}

void CDebugFrame::FillPanes() {
    DebugViewSet shown = DebugViewsShown();
    if (shown.registers || shown.stack || shown.memory || shown.watch) EnsurePanes();
    if (shown.registers) registerPane_->Fill();
    if (shown.stack) stackPane_->Fill();
    if (shown.memory) memoryPane_->Fill();
    if (shown.watch) watchPane_->Fill();
}

void CDebugFrame::RefreshStatusBar() {
    frame_.RefreshStatusBar();
    DebugState state = session_->State();
    const char* key = state == DebugState::Running ? "debug.state_running"
                      : state == DebugState::Debug ? "debug.state_debug" : "shell.state_edit";
    frame_.status_[3]->setText(T(key));
    frame_.status_[6]->setText(QString::fromStdString(session_->PcText()));
    frame_.status_[6]->setEnabled(state == DebugState::Debug);
    UpdateHover();
}

void CDebugFrame::MakeDocks() {
    if (!frame_.debugDocks_.empty()) return;
    const std::pair<const char*, Qt::DockWidgetArea> debugViews[] = {
        {"shell.memory_view", Qt::BottomDockWidgetArea}, {"shell.register_view", Qt::RightDockWidgetArea},
        {"shell.stack_view", Qt::BottomDockWidgetArea}, {"shell.watch_view", Qt::BottomDockWidgetArea}};
    for (auto [key, area] : debugViews) {
        QDockWidget* dock = frame_.MakeDock(T(key), key, new QWidget(&frame_), area);
        dock->hide();
        frame_.debugDocks_.push_back(dock);
        // The panes are made when a debug view first comes into sight.
        connect(dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
            if (visible) EnsurePanes();
        });
    }
}

QDockWidget* CDebugFrame::Dock(int which) {
    MakeDocks();
    return frame_.debugDocks_[static_cast<std::size_t>(which)];
}

bool CDebugFrame::DockShown(int which) const {
    const auto& docks = frame_.debugDocks_;
    return !docks.empty() && !docks[static_cast<std::size_t>(which)]->isHidden();
}

DebugViewSet CDebugFrame::DebugViewsShown() const {
    DebugViewSet v;
    v.memory = DockShown(kMemoryDock);
    v.registers = DockShown(kRegisterDock);
    v.stack = DockShown(kStackDock);
    v.watch = DockShown(kWatchDock);
    return v;
}

void CDebugFrame::ShowDebugViews(const DebugViewSet& views) {
    const bool want[] = {views.memory, views.registers, views.stack, views.watch};
    if (views.memory || views.registers || views.stack || views.watch) EnsurePanes();
    const auto& docks = frame_.debugDocks_;
    for (std::size_t i = 0; i < docks.size(); ++i) docks[i]->setVisible(want[i]);
}

void CDebugFrame::SaveLayout(const std::string& name) {
    UserProfile profile(kIdeProfileKey);
    profile.SetString(kLayoutSection, name, frame_.saveState().toHex().toStdString());
    (void)profile.Save();  // a lost layout only costs the panes' places
}

void CDebugFrame::ApplyLayout(const std::string& name) {
    // The layout places the panes; which debug views show is the settings' choice.
    DebugViewSet shown = DebugViewsShown();
    MakeDocks();  // restored into their places
    QByteArray state = QByteArray::fromHex(QByteArray::fromStdString(UserProfile(kIdeProfileKey).GetString(kLayoutSection, name)));
    if (!state.isEmpty()) frame_.restoreState(state);
    ShowDebugViews(shown);
    // Once the shown panes have their places in the dock area.
    if (state.isEmpty()) QTimer::singleShot(0, this, [this] { FirstDebugLayout(); });
}

// With no stored layout the bottom row would be split evenly and the output pane would take half
// of it: give the debug views the room their columns need and the row a useful height.
void CDebugFrame::FirstDebugLayout() {
    MakeDocks();
    const auto& docks = frame_.debugDocks_;
    const int width = frame_.width();
    QList<QDockWidget*> row{frame_.outputDock_, docks[kMemoryDock], docks[kStackDock], docks[kWatchDock]};
    frame_.resizeDocks(row, {width * 25 / 100, width * 32 / 100, width * 16 / 100, width * 27 / 100}, Qt::Horizontal);
    frame_.resizeDocks({frame_.outputDock_}, {std::max(220, frame_.height() * 30 / 100)}, Qt::Vertical);
    frame_.resizeDocks({docks[kRegisterDock]}, {std::max(260, width * 22 / 100)}, Qt::Horizontal);
}

}  // namespace qx
