// CMainFrame: find and replace, Go to, Find in Files, column mode, language, About and the
// manual.
#include <QApplication>
#include <QDockWidget>
#include <QDesktopServices>
#include <QUrl>

#include "common/text/text.h"
#include "common/ui/about_box.h"
#include "common/ui/qt_text.h"
#include "ide/build/build_state.h"
#include "ide/debuginfo/function_index.h"
#include "ide/shell/find_dialogs.h"
#include "ide/shell/main_frame.h"

namespace qx {
void CMainFrame::OnFind() {
    CIDEView* v = ActiveView();
    if (!v) return;
    // The dialog is made once and kept, and its signals are connected only here. Later calls only
    // present it again.
    if (!findDlg_) {
        findDlg_ = new CFindReplaceDlg(this);
        // Each dialog action first copies the text and options into lastFind_ and
        // lastFindOptions_. OnFindNext and OnFindPrevious reuse them after the dialog is closed.
        auto options = [this] {
            lastFind_ = findDlg_->findText();
            lastFindOptions_ = findDlg_->options();
        };
        connect(findDlg_, &CFindReplaceDlg::findNext, this, [this, options] {
            options();
            // "Not found" is reported only for the dialog's Find Next, not for OnFindNext or
            // OnFindPrevious.
            if (CIDEView* view = ActiveView(); view && !view->FindNext(lastFind_, lastFindOptions_))
                host_.Info(TextF("shell.not_found", lastFind_.c_str()));
        });
        connect(findDlg_, &CFindReplaceDlg::replaceOne, this, [this, options] {
            options();
            if (CIDEView* view = ActiveView()) view->Replace(lastFind_, findDlg_->replaceText(), lastFindOptions_);
        });
        connect(findDlg_, &CFindReplaceDlg::replaceAll, this, [this, options] {
            options();
            if (CIDEView* view = ActiveView()) {
                int n = view->ReplaceAll(lastFind_, findDlg_->replaceText(), lastFindOptions_);
                host_.Info(TextF("shell.replaced", n));
            }
        });
    }
    std::string preset = v->wnd()->SelectedText();
    // Without a selection, the word at the caret is offered. A selection that spans lines is not
    // offered at all.
    if (preset.empty()) preset = v->wnd()->WordAt(v->wnd()->CurrentPos());
    if (preset.find_first_of("\r\n") != std::string::npos) preset.clear();
    // Replace mode is chosen when the triggering action is Replace. OnReplace calls this from that
    // action's slot, so sender() is still that action.
    findDlg_->Present(sender() == action(ID_EDIT_REPLACE), QString::fromStdString(preset));
}

void CMainFrame::OnReplace() { OnFind(); }

void CMainFrame::OnFindNext() {
    if (CIDEView* v = ActiveView(); v && !lastFind_.empty()) {
        // The stored options are copied, so forcing the direction here leaves lastFindOptions_
        // unchanged for the dialog.
        FindOptions o = lastFindOptions_;
        o.forward = true;
        v->FindNext(lastFind_, o);
    }
}

void CMainFrame::OnFindPrevious() {
    if (CIDEView* v = ActiveView(); v && !lastFind_.empty()) {
        FindOptions o = lastFindOptions_;
        o.forward = false;
        v->FindNext(lastFind_, o);
    }
}

void CMainFrame::OnGoto() {
    CIDEView* v = ActiveView();
    if (!v) return;
    CGotoDlg dlg(v->wnd()->LineCount(), this);
    if (dlg.exec() != QDialog::Accepted) return;
    // The one-based entry is clamped to the document. For example, 500 in a 120-line file goes to
    // index 119, and an empty document gives 0.
    int line = std::clamp(dlg.line() - 1, 0, std::max(v->wnd()->LineCount() - 1, 0));
    v->wnd()->GotoLine(line);
}

bool CMainFrame::GotoDefinitionAvailable() const {
    CIDEView* v = ActiveView();
    if (!v || !project_->IsOpen() || project_->Settings().projectType != kCProject) return false;
    if (v->wnd()->SelectedText().empty()) return false;
    // Definitions are looked up only in a C project with a selection, and only when the build is
    // current by its inputs, last result and recorded file times.
    return IsBuildCurrent(MakeBuildInputs(*project_), project_->LastBuildOk(), project_->RecordedFileTimes());
}

void CMainFrame::OnGotoDefinition() {
    CIDEView* v = ActiveView();
    if (!v || !GotoDefinitionAvailable()) return;
    std::string selection = v->wnd()->SelectedText();
    // The name is derived from the selection. An empty name ends the command quietly, as does a
    // name that is not found.
    std::string_view name = debuginfo::DefinitionName(selection);
    if (name.empty()) return;
    BuildInputs in = MakeBuildInputs(*project_);
    // The function index is built from the current build inputs on each use, and a failure shows
    // its message.
    auto index = debuginfo::BuildFunctionIndex(DebugProjectOf(in));
    if (!index) {
        host_.Error(index.message(), Text("common.error_caption"));
        return;
    }
    auto found = debuginfo::FindDefinition(*index, name);
    if (!found) return;
    // found->file indexes in.sources, and found->line is passed to ShowFileLine as a one-based
    // line.
    ShowFileLine(QString::fromStdString(in.sources[static_cast<std::size_t>(found->file)]), found->line, 0);
}

void CMainFrame::OnFindInFiles() {
    std::optional<std::string> selected;
    // selected has no value when there is no editor, which differs from an editor with an empty
    // selection.
    if (CIDEView* v = ActiveView()) selected = v->wnd()->SelectedText();
    std::string folder = project_->IsOpen() ? project_->Folder().string() : std::string();
    UserProfile profile = app_.profile();
    CFindInFilesDlg dlg(profile, selected, folder, this);
    if (dlg.exec() != QDialog::Accepted) return;
    FindInFilesOptions o = dlg.options();
    outputDock_->show();
    output_->ShowList(OutputList::Find);
    output_->Clear(OutputList::Find);
    // The Find list is emptied and shown before the search, with a first line naming the searched
    // text.
    output_->AddLine(OutputList::Find, QString::fromStdString(TextF("fif.searching", o.text.c_str())));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FindInFiles(o, host_);
    QApplication::restoreOverrideCursor();
}

void CMainFrame::OnColumnMode() {
    bool on = actions_[ID_COLUMN_MODE]->isChecked();
    // Only open windows change here; OpenEditor gives new windows the action's state.
    for (CIDEView* v : Views()) v->SetColumnMode(on);
}

// The language changes with a restart: asked first; the project that is open is closed with
// its windows (so they are stored) and opened again by the restarted program.
void CMainFrame::OnLanguage() {
    if (host_.MessageBox({Text("shell.language_restart"), Text("shell.app_name"), MsgIcon::Question,
                          MsgButtons::YesNo}) != MsgAnswer::Yes)
        return;
    std::string reopen = project_->IsOpen() ? project_->FilePath().string() : std::string();
    if (!close()) return;  // a document's save question was cancelled: no restart
    app_.SwitchLanguage(reopen);
}

void CMainFrame::OnAbout() { ShowAboutBox(this, T("shell.about_title"), T("shell.about")); }

void CMainFrame::OnViewDocument() {
    // The Manual folder is looked up under the install folder with its case resolved on disk. A
    // missing folder and a failed open each get their own message.
    fs::path manual = ResolveCaseInsensitive(app_.install() / "Manual");
    std::error_code ec;
    if (!fs::is_directory(manual, ec)) {
        host_.Info(TextF("help.manual_missing", manual.string().c_str()));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(manual.string()))))
        host_.Info(TextF("help.manual_not_opened", manual.string().c_str()));
}

}  // namespace qx
