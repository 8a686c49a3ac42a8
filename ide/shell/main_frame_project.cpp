// CMainFrame: the project commands, the project pane's file commands, the project dialogs,
// Chip Select and Chip Configuration.
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QTabBar>

#include "common/ui/option_dialog.h"
#include "common/ui/qt_text.h"
#include "ide/project/project_commands.h"
#include "ide/project/project_paths.h"
#include "ide/shell/core/touch_notice.h"
#include "ide/shell/file_view.h"
#include "ide/shell/editor_module.h"
#include "ide/shell/main_frame.h"
#include "ide/shell/shell_dialogs.h"
#include "ide/shell/touch_tasks.h"

namespace qx {
std::vector<ModifiedDocument> CMainFrame::ModifiedDocuments() {
    std::vector<ModifiedDocument> docs;
    for (CIDEView* v : Views())
        if (v->doc().modified)
            docs.push_back({v->doc().path.empty() ? v->title().toStdString() : v->doc().path.string(),
                            [this, v] { return SaveView(v); }});
    return docs;
}

bool CMainFrame::CloseProject() {
    if (!project_->IsOpen()) return true;
    std::vector<_LINEFLAG> keep = project_->Breakpoints();
    auto windows = project_->OpenWindows();
    // Without the editing component no stored window could open: the list stays for a later run.
    if (LoadEditorModule()) project_->OpenWindows() = OpenWindowRecords(windows);
    for (CIDEView* v : Views())
        if (!v->doc().path.empty()) ReturnBreakpoints(v);
    if (!project_->SaveAndClose(ModifiedDocuments())) {
        project_->Breakpoints() = keep;
        project_->OpenWindows() = windows;
        return false;
    }
    for (CIDEView* v : Views()) {
        tabs_->removeTab(tabs_->indexOf(v));
        v->deleteLater();
    }
    fileView_->Fill(*project_);
    FillConfigurationPane();
    RefreshStatusBar();
    UpdateTitle();
    return true;
}

// The open editor windows as the project stores them: the active one first (it is opened last,
// so it comes out on top), then the others in tab order. Editor windows here are tabs that fill
// the editor area: a window read from the project keeps the state and normal rectangle it was
// stored with; any other one is stored maximised with the tab area's rectangle.
std::vector<OpenWindowRecord> CMainFrame::OpenWindowRecords(const std::vector<OpenWindowRecord>& stored) const {
    std::vector<CIDEView*> views = Views();
    if (CIDEView* active = ActiveView()) {
        std::erase(views, active);
        views.insert(views.begin(), active);
    }
    std::vector<OpenWindowRecord> records;
    for (CIDEView* v : views) {
        if (v->doc().path.empty()) continue;
        std::string path = v->doc().path.string();
        auto same = [&](const OpenWindowRecord& w) { return EqualsNoCase(w.path, path); };
        if (auto it = std::find_if(stored.begin(), stored.end(), same); it != stored.end()) {
            records.push_back(*it);
            records.back().path = path;
            continue;
        }
        QRect r = v->geometry();
        records.push_back({kWindowMaximised, r.left(), r.left() + r.width(), r.top(), r.top() + r.height(), path});
    }
    return records;
}

// Opens the stored windows from the last to the first and puts their tabs in stored order, the
// first one active.
void CMainFrame::RestoreOpenWindows() {
    const auto& windows = project_->OpenWindows();
    std::vector<CIDEView*> opened(windows.size(), nullptr);
    for (std::size_t i = windows.size(); i-- > 0;) {
        std::error_code ec;
        if (fs::exists(windows[i].path, ec)) opened[i] = OpenEditor(windows[i].path);
        if (!LoadEditorModule()) break;  // its message was shown once: the other windows would repeat it
    }
    int to = 0;
    for (CIDEView* v : opened) {
        int from = v ? tabs_->indexOf(v) : -1;
        if (from < to) continue;
        tabs_->tabBar()->moveTab(from, to++);
    }
    for (CIDEView* v : opened) {
        if (!v) continue;
        tabs_->setCurrentWidget(v);
        break;
    }
}

void CMainFrame::AfterProjectOpened(bool created) {
    projectDock_->show();
    projectDock_->raise();
    fileView_->Fill(*project_);
    FillConfigurationPane();
    RefreshStatusBar();
    if (!created && app_.settings().cfg.fwUpdateNotice) StartLibraryNotice();
    if (!created) RestoreOpenWindows();
    UpdateTitle();
    UpdateCommandUI();
}

// The library notice: libraries that name their version are checked against the published
// versions by a task on a worker thread; a touch library without a version is told at once.
void CMainFrame::StartLibraryNotice() {
    const CDevice& device = project_->Device();
    TouchScan scan = ScanTouchLibraries(project_->Files().Paths(), device.catalogueName);
    for (const TouchLibrary& library : scan.libraries) {
        if (!touchFetch_) {
            touchFetch_ = [server = LoadWebServerSetting(app_.install().string())](const std::string& path) {
                return HttpGet(server, path);
            };
        }
        touchTasks_->Start({project_->Folder(), device.deviceName, device.catalogueName, library}, touchFetch_);
    }
    for (int i = 0; i < scan.localNotices; ++i)
        host_.MessageBox({Text("shell.touch_notice"), "", MsgIcon::None, MsgButtons::Ok});
}

bool CMainFrame::OpenProjectFile(const fs::path& path) {
    if (project_->IsOpen() && ComparePathsNoCase(project_->FilePath().string(), path.string()) == 0) return true;
    if (!CloseProject()) return false;
    if (!OpenProject(*project_, host_, path)) return false;
    AfterProjectOpened(false);
    return true;
}

bool CMainFrame::CreateProject(const fs::path& path, int projectType, const std::string& chip) {
    if (!CloseProject()) return false;
    Status st = NewProject(*project_, host_, path, projectType, chip);
    if (!st) {
        if (st.error().code == 0) host_.Error(st.message());
        return false;
    }
    AfterProjectOpened(true);
    return true;
}

// The chip the device page starts on: the chip last used for a new project, else the open
// project's chip, else the first real chip of the catalogue.
std::string CMainFrame::NewProjectChip() const {
    const auto& names = app_.catalogue();
    auto known = [&](const std::string& n) {
        return !n.empty() && !EqualsNoCase(n, "NoDev") && std::find(names.begin(), names.end(), n) != names.end();
    };
    std::string last = CIDEApp::profile().GetString("Settings", "NewProjectChip");
    if (known(last)) return last;
    if (project_->IsOpen() && known(project_->Settings().deviceName)) return project_->Settings().deviceName;
    for (const std::string& n : names)
        if (known(n)) return n;
    return "NoDev";
}

// The open project stays open until a project file has been chosen: cancelling either dialog
// changes nothing.
void CMainFrame::OnNewProject() {
    CSelectDeviceDlg select(app_.catalogue(), NewProjectChip(), this);
    if (select.exec() != QDialog::Accepted) return;
    QString asmFilter = T("project.filter_asm");
    QString cFilter = T("project.filter_c");
    QString chosen;
    QString name = QFileDialog::getSaveFileName(this, T("project.create_title"), QString(),
                                                asmFilter + QStringLiteral(";;") + cFilter, &chosen);
    if (name.isEmpty()) return;
    std::string chip = select.chosen();
    if (!CreateProject(WithProjectExtension(name.toStdString()), chosen == cFilter ? kCProject : kAsmProject, chip))
        return;
    UserProfile profile = CIDEApp::profile();
    profile.SetString("Settings", "NewProjectChip", chip);
    (void)profile.Save();
}

void CMainFrame::OnOpenProject() {
    QString name = QFileDialog::getOpenFileName(this, T("project.open_title"), QString(), DialogFilters({"project.filter_open"}));
    if (!name.isEmpty()) OpenProjectFile(name.toStdString());
}

void CMainFrame::OnSaveProject() {
    if (!project_->IsOpen()) return;
    if (Status st = project_->Save(); !st) host_.Error(st.message());
}

void CMainFrame::OnSaveProjectAs() {
    if (!project_->IsOpen()) return;
    QString name = QFileDialog::getSaveFileName(this, T("project.create_title"), QString(), DialogFilters({"project.filter_save_as"}));
    if (name.isEmpty()) return;
    if (Status st = SaveProjectAs(*project_, name.toStdString()); !st) host_.Error(st.message());
}

void CMainFrame::OnCloseProject() { CloseProject(); }

void CMainFrame::OnAddFile() {
    if (!project_->IsOpen()) return;
    FileGroup group = fileView_->SelectedGroup();
    const char* key = group == FileGroup::Include ? "project.filter_header"
                      : group == FileGroup::Lib   ? "project.filter_lib"
                                                  : "project.filter_source";
    QStringList names = QFileDialog::getOpenFileNames(this, T("project.add_title"), QString::fromStdString(project_->Folder().string()),
                                                      DialogFilters({key, "project.filter_all"}));
    for (const QString& n : names) project_->AddFile(n.toStdString());
    fileView_->Fill(*project_);
}

void CMainFrame::OnRemoveFile() {
    int index = fileView_->SelectedFileIndex();
    if (index < 0) return;
    project_->RemoveFile(static_cast<std::size_t>(index));
    fileView_->Fill(*project_);
}

void CMainFrame::OnProjectSetting() {
    CProjectSettingDlg dlg(project_->Settings(), this);
    if (dlg.exec() == QDialog::Accepted) project_->SetSettings(dlg.result());
}

void CMainFrame::OnParaSetting() {
    CParaSettingDlg dlg(project_->Settings(), app_.settings().cfg.readOnly == 1, this);
    if (dlg.exec() == QDialog::Accepted) project_->SetSettings(dlg.result());
}

void CMainFrame::OnCompilerSelect() {
    CCompilerSelectDlg dlg(project_->Settings().cCompiler, this);
    if (dlg.exec() != QDialog::Accepted) return;
    ProjectSettings s = project_->Settings();
    if (StoreCCompilerSelect(dlg.compiler(), s)) project_->SetSettings(s);
}

void CMainFrame::OnChipSelect() {
    if (!project_->IsOpen()) return;
    CSelectDeviceDlg dlg(app_.catalogue(), project_->Device().catalogueName, this);
    if (dlg.exec() != QDialog::Accepted) return;
    std::string name = dlg.chosen();
    if (name.empty() || name == project_->Device().catalogueName) return;
    if (!project_->SetDevice(name)) return;
    project_->SetLastBuildOk(false);
    RefreshStatusBar();
    FillConfigurationPane();
}

void CMainFrame::OnChipConfiguration() {
    if (!project_->IsOpen()) return;
    CDevice& device = project_->Device();
    if (device.deviceName.empty()) {
        host_.Info(Text("ide.10015"));
        OnChipSelect();
    }
    CDlgOpt dlg(device.option.words, DeviceWordValues(device), device.catalogueName, OptionFlavour::Ide, 0, this);
    if (dlg.exec() == QDialog::Accepted) {
        const auto& words = dlg.composed();
        for (std::size_t w = 0; w < words.size() && w < device.option.optWords; ++w)
            device.SetWordValue(static_cast<int>(w), static_cast<uint8_t>(words[w] & 0xFF));
        FillConfigurationPane();
        project_->SetLastBuildOk(false);
    }
    RefreshStatusBar();
}

}  // namespace qx
