// CMainFrame: editor documents (open, save, close, outside changes) and ShowFileLine.
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "ide/shell/core/recent_files.h"
#include "common/ui/qt_text.h"
#include "ide/shell/debug/debug_frame.h"
#include "ide/shell/main_frame.h"

namespace qx {
namespace {

fs::path ToPath(const QString& s) { return fs::path(s.toStdString()); }

}  // namespace

// Null when no tab is open or the current tab is not an editor window, so each command that uses
// it checks for null first.
CIDEView* CMainFrame::ActiveView() const { return qobject_cast<CIDEView*>(tabs_->currentWidget()); }

// Collects the editor windows in tab order. Tabs whose widget is not a CIDEView are skipped, so
// the list can be shorter than tabs_->count().
std::vector<CIDEView*> CMainFrame::Views() const {
    std::vector<CIDEView*> views;
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto* v = qobject_cast<CIDEView*>(tabs_->widget(i))) views.push_back(v);
    return views;
}

// Paths from the open dialog and the recent menus come in here. A path that does not exist, or
// cannot be checked, is ignored without a message.
void CMainFrame::OpenDocumentFile(const QString& path) {
    fs::path p = ToPath(path);
    std::error_code ec;
    if (!fs::exists(p, ec)) return;
    // The upper-cased path is searched for ".PRJ" anywhere, so "demo.prj" and "Demo.Prj" both open
    // as projects. Every other path goes to an editor tab.
    if (ToUpperAscii(p.string()).find(".PRJ") != std::string::npos) {
        OpenProjectFile(p);
        return;
    }
    OpenEditor(p);
}

CIDEView* CMainFrame::OpenEditor(const fs::path& path) {
    // Making the path absolute and normalized lets "src/../main.c" and the full path name the same
    // file in the comparison below.
    fs::path full = fs::absolute(path).lexically_normal();
    // Paths are compared without regard to case. Reopening a file that already has a tab only
    // brings that tab forward and returns it; no second window is made.
    for (CIDEView* v : Views()) {
        if (EqualsNoCase(v->doc().path.string(), full.string())) {
            tabs_->setCurrentWidget(v);
            return v;
        }
    }
    std::string error;
    auto* view = CIDEView::Make(tabs_, &error);
    if (!view) {
        host_.Error(error);
        return nullptr;
    }
    // A window that could not read the file is deleted before it reaches the tab bar, so the
    // caller gets null and nothing is left behind.
    if (!view->OpenFile(full)) {
        host_.Error(TextF("shell.open_failed", full.string().c_str()));
        delete view;
        return nullptr;
    }
    // Breakpoints go in before the signals are wired and the tab is added, so the window shows its
    // project markers from the start.
    RestoreBreakpoints(view);
    WireView(view);
    int index = tabs_->addTab(view, view->title());
    tabs_->setTabToolTip(index, QString::fromStdString(full.string()));
    tabs_->setCurrentIndex(index);
    // New windows take the column mode from the checkable action, because OnColumnMode only
    // reaches windows that are open when it is toggled.
    view->SetColumnMode(actions_[ID_COLUMN_MODE]->isChecked());
    // The profile is copied, the file is added to its recent list and the profile is saved; a
    // failed save is not reported.
    UserProfile profile = app_.profile();
    AddRecentFile(profile, full.string());
    (void)profile.Save();
    view->setFocus();
    return view;
}

// The provider is kept so that WireView can hand it to windows opened later. It is also passed to
// every window open now.
void CMainFrame::SetHoverProvider(CIDEView::HoverProvider provider) {
    hoverProvider_ = std::move(provider);
    for (CIDEView* v : Views()) v->SetHoverProvider(hoverProvider_);
}

// The signals every editor window sends to the frame.
void CMainFrame::WireView(CIDEView* view) {
    view->SetHoverProvider(hoverProvider_);
    connect(view, &CIDEView::modifiedChanged, this, [this, view](bool) {
        UpdateTabTitle(view);
        UpdateTitle();
    });
    connect(view, &CIDEView::caretMoved, this, [this, view](int line, int col) {
        // Only the active window writes line and column, so caret moves in a background window
        // cannot overwrite status field 7.
        if (view == ActiveView()) status_[7]->setText(QString::fromStdString(TextF("shell.ln_col", line, col)));
    });
    connect(view, &CIDEView::fileTick, this, &CMainFrame::OnFileTick);
    connect(view, &CIDEView::breakpointClicked, this, [this, view](int line) { debug_->OnMarginClick(view, line); });
    // The context menu is requested on the inner editor widget, so its position is mapped from
    // that widget to global coordinates.
    view->wnd()->widget()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view->wnd()->widget(), &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
        ShowEditorMenu(view, view->wnd()->widget()->mapToGlobal(pos));
    });
}

void CMainFrame::ShowEditorMenu(CIDEView* view, const QPoint& global) {
    // The view is made current and the enable states are refreshed first, so the shared actions in
    // the menu match this window.
    tabs_->setCurrentWidget(view);
    UpdateCommandUI();
    QMenu menu(this);
    for (int id : std::initializer_list<int>{ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL, 0,
                   ID_BLOCK_COMMENT, ID_BLOCK_UNCOMMENT, 0})
        id ? (void)menu.addAction(action(id)) : (void)menu.addSeparator();
    // The text after the tab, which holds the shortcut, is dropped. This entry calls OnGoto
    // directly instead of using a shared action.
    menu.addAction(QString::fromStdString(Text("menu.goto_context")).section(QLatin1Char('\t'), 0, 0), this, &CMainFrame::OnGoto);
    menu.addAction(action(ID_GOTO_DEFINITION));
    menu.addAction(action(ID_ADD_WATCH));
    menu.exec(global);
}

void CMainFrame::UpdateTabTitle(CIDEView* view) {
    int index = tabs_->indexOf(view);
    // indexOf gives -1 for a view that is no longer in the tab bar, and then nothing changes.
    if (index >= 0) tabs_->setTabText(index, view->title());
}

void CMainFrame::ShowFileLine(const QString& path, int line, unsigned mask) {
    fs::path p = ToPath(path);
    std::error_code ec;
    // A path that does not exist as given is taken relative to the project folder with native
    // separators. After that, the case of its parts is resolved on disk.
    if (!fs::exists(p, ec) && project_->IsOpen()) p = project_->Folder() / NativeSeparators(path.toStdString());
    p = ResolveCaseInsensitive(p);
    CIDEView* view = OpenEditor(p);
    if (view) view->GotoLineMarked(line - 1, mask);
}

bool CMainFrame::SaveView(CIDEView* view, bool saveAs) {
    fs::path target = view->doc().path;
    // An untitled window always goes through the save dialog, as does Save As.
    if (saveAs || target.empty()) {
        bool cProject = project_->IsOpen() && project_->Settings().projectType == kCProject;
        const char* firstKey = cProject ? "shell.filter_c_file" : "shell.filter_asm_file";
        QString first = DialogFilters({firstKey});
        QString ext = cProject ? QStringLiteral(".c") : QStringLiteral(".asm");
        QString filters = DialogFilters({firstKey, "shell.filter_all_files"});
        QString chosenFilter;
        QString name = QFileDialog::getSaveFileName(this, QString(), QString::fromStdString(target.string()), filters, &chosenFilter);
        if (name.isEmpty()) return false;
        // The extension is added only when the source filter was chosen and the name does not
        // already contain it in any case. For example, "main" with the C filter in a C project
        // becomes "main.c".
        if (chosenFilter == first && !name.contains(ext, Qt::CaseInsensitive)) name += ext;
        target = ToPath(name);
    }
    // On failure the tab keeps its old title and tooltip. The false result tells callers such as
    // CloseView to stop.
    if (!view->SaveFile(target)) {
        host_.Error(TextF("shell.save_failed", target.string().c_str(), view->lastError().c_str()));
        return false;
    }
    UpdateTabTitle(view);
    tabs_->setTabToolTip(tabs_->indexOf(view), QString::fromStdString(target.string()));
    UpdateTitle();
    return true;
}

void CMainFrame::SaveAll() {
    for (CIDEView* v : Views()) {
        // Unmodified files on disk are skipped. An untitled window is saved even when unmodified,
        // and it is made current first so the user sees which text the dialog is for.
        if (!v->doc().modified && !v->doc().path.empty()) continue;
        if (v->doc().path.empty()) tabs_->setCurrentWidget(v);
        SaveView(v);
    }
    // The project is saved after the documents; its result is not reported.
    if (project_->IsOpen()) (void)project_->Save();
}

bool CMainFrame::CloseView(CIDEView* view, bool ask) {
    if (!view) return true;
    // With ask false the window closes without a question, as OnFileTick does for a removed file.
    if (ask && view->doc().modified) {
        tabs_->setCurrentWidget(view);
        MsgAnswer a = host_.MessageBox({TextF("shell.save_changes", view->title().toStdString().c_str()), Text("shell.app_name"),
                                        MsgIcon::Warning, MsgButtons::YesNoCancel});
        if (a == MsgAnswer::Cancel) return false;
        // A failed or cancelled save keeps the window open and returns false, which also stops
        // OnCloseAllButThis.
        if (a == MsgAnswer::Yes && !SaveView(view)) return false;
    }
    // The markers go back to the project list before the window goes, so they outlive it.
    ReturnBreakpoints(view);
    tabs_->removeTab(tabs_->indexOf(view));
    // The window is deleted once control returns to the event loop, so a caller still inside one
    // of its signals, such as OnFileTick, keeps a live pointer.
    view->deleteLater();
    UpdateTitle();
    return true;
}

// A new untitled window gets no breakpoints and no recent-file entry. Its first save goes through
// the save dialog.
void CMainFrame::OnFileNew() {
    std::string error;
    auto* view = CIDEView::Make(tabs_, &error);
    if (!view) {
        host_.Error(error);
        return;
    }
    WireView(view);
    tabs_->setCurrentIndex(tabs_->addTab(view, view->title()));
    view->setFocus();
}

void CMainFrame::OnFileOpen() {
    QStringList names = QFileDialog::getOpenFileNames(this, QString(), QString(),
                                                      DialogFilters({"shell.filter_sources", "shell.filter_all_files"}));
    for (const QString& n : names) OpenDocumentFile(n);
}

void CMainFrame::OnFileSave() {
    if (CIDEView* v = ActiveView()) SaveView(v);
}

void CMainFrame::OnFileSaveAs() {
    if (CIDEView* v = ActiveView()) SaveView(v, true);
}

void CMainFrame::OnClose() { CloseView(ActiveView()); }

void CMainFrame::OnCloseAllButThis() {
    // With no active editor, keep is null and every window is asked to close. The loop stops at
    // the first cancelled close.
    CIDEView* keep = ActiveView();
    for (CIDEView* v : Views())
        if (v != keep && !CloseView(v)) return;
}

// Breakpoints of a project file become markers when it opens and go back when it closes.
void CMainFrame::RestoreBreakpoints(CIDEView* view) {
    if (!project_->IsOpen()) return;
    auto index = project_->Files().Find(view->doc().path.string());
    if (!index) return;
    std::vector<std::pair<int, bool>> lines;
    auto& bps = project_->Breakpoints();
    // Matching breakpoints are moved out of the project list, not copied, so ReturnBreakpoints can
    // push them back on close without doubling them.
    for (auto it = bps.begin(); it != bps.end();) {
        if (it->fileIndex != static_cast<int>(*index)) {
            ++it;
            continue;
        }
        lines.emplace_back(it->line, it->state == kBreakpointEnabled);
        it = bps.erase(it);
    }
    view->SetBreakpoints(lines);
}

void CMainFrame::ReturnBreakpoints(CIDEView* view) {
    if (!project_->IsOpen()) return;
    auto index = project_->Files().Find(view->doc().path.string());
    if (!index) return;
    // Each marker becomes a project breakpoint with this file's index, and the enabled flag maps
    // back to kBreakpointEnabled or kBreakpointDisabled.
    for (auto [line, enabled] : view->Breakpoints())
        project_->Breakpoints().push_back({line, static_cast<int>(*index), enabled ? kBreakpointEnabled : kBreakpointDisabled});
}

// The 500 ms watch: a removed file closes its window, a changed one asks to be reloaded.
void CMainFrame::OnFileTick(CIDEView* view) {
    const fs::path& path = view->doc().path;
    // reloadState_ stays nonzero while a close or a reload question is running, so ticks that
    // arrive meanwhile from any window are ignored. Untitled windows are never checked.
    if (path.empty() || reloadState_ != 0) return;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        reloadState_ = 2;
        CloseView(view, false);
        reloadState_ = 0;
        return;
    }
    auto time = fs::last_write_time(path, ec);
    // Only a write time newer than the one recorded for the document asks the question. An
    // unreadable time is skipped.
    if (ec || time <= view->doc().fileTime) return;
    reloadState_ = 1;
    // The markers go back to the project before rereading and are taken again only if the read
    // succeeds. The project's file time is then recorded and its last build marked out of date.
    auto reload = [this](CIDEView* v) {
        ReturnBreakpoints(v);
        if (v->OpenFile(v->doc().path)) RestoreBreakpoints(v);
        if (project_->IsOpen()) {
            project_->RecordFileTime(v->doc().path.string());
            project_->SetLastBuildOk(false);
        }
        UpdateTabTitle(v);
    };
    int answer = 0;  // 0 yes, 1 all, 2 cancel
    // With quiet_ set, the question goes through host_.MessageBox, where No stands for "all".
    // Otherwise a box with its own yes, all and cancel buttons is shown.
    if (quiet_) {
        MsgAnswer a = host_.MessageBox({TextF("reload.text", path.string().c_str()), Text("reload.title"), MsgIcon::None, MsgButtons::YesNoCancel});
        answer = a == MsgAnswer::Yes ? 0 : a == MsgAnswer::No ? 1 : 2;
    } else {
        QMessageBox box(QMessageBox::Question, T("reload.title"), QString::fromStdString(TextF("reload.text", path.string().c_str())),
                        QMessageBox::NoButton, this);
        QPushButton* yes = box.addButton(T("reload.yes"), QMessageBox::YesRole);
        QPushButton* all = box.addButton(T("reload.all"), QMessageBox::AcceptRole);
        box.addButton(T("reload.cancel"), QMessageBox::RejectRole);
        box.exec();
        answer = box.clickedButton() == yes ? 0 : box.clickedButton() == all ? 1 : 2;
    }
    if (answer == 0) reload(view);
    // Cancel records the current file time, so this change is not asked about again; a later write
    // asks again.
    if (answer == 2) view->RecordFileTime();
    if (answer == 1) {
        // "All" reloads every window whose file is newer than its recorded time, this one
        // included. Untitled windows fail last_write_time and are skipped.
        for (CIDEView* v : Views()) {
            auto t = fs::last_write_time(v->doc().path, ec);
            if (!ec && t > v->doc().fileTime) reload(v);
        }
    }
    reloadState_ = 0;
}

}  // namespace qx
