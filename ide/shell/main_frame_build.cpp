// CMainFrame: Build, Build All, Create library and Clean through the build pipeline, and the
// settings dialog behind its password prompt.
#include <QApplication>
#include <QDockWidget>

#include "ide/build/code_generator.h"
#include "ide/shell/debug/debug_frame.h"
#include "ide/shell/main_frame.h"
#include "ide/shell/settings_dialog.h"

namespace qx {

void CMainFrame::RunBuild(int command) {
    if (!project_->IsOpen()) return;
    // Build while debugging stops the target and leaves debugging first.
    if (command == ID_BUILD) debug_->LeaveForBuild();
    bool needsFiles = command != ID_BUILD_ALL;
    if (needsFiles && project_->FileCount() == 0) return;
    if (command == ID_CLEAN) {
        CCodeGenerator::Clean(project_->Folder(), project_->Name(), project_->Files().Paths());
        return;
    }
    // Prepare the output pane: the Build list, emptied, every document on disk, pane shown; the
    // markers left by jumps to the last build's messages go with them.
    output_->ShowList(OutputList::Build);
    output_->Clear(OutputList::Build);
    for (CIDEView* v : Views()) v->ClearPositionMarker();
    SaveAll();
    outputDock_->show();
    outputDock_->raise();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CCodeGenerator generator(host_, app_.install());
    const ChipCfg& cfg = app_.settings().cfg;
    if (command == ID_CREATE_LIBRARY) generator.Build(*project_, cfg, BuildMode::LibraryBuild);
    else generator.IncrementalBuild(*project_, cfg);
    QApplication::restoreOverrideCursor();
}

void CMainFrame::OnChipPassword() {
    ChipCfg& cfg = app_.settings().cfg;
    if (!cfg.passCFGFile.empty()) {
        CPasswordPrompt prompt(cfg.passCFGFile, this);
        if (prompt.exec() != QDialog::Accepted) return;
    }
    CSettingsDlg dlg(app_.install(), cfg, project_->Device(), this);
    if (dlg.exec() == QDialog::Accepted) project_->SetLastBuildOk(false);
}

}  // namespace qx
