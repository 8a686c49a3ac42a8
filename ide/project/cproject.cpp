// CProject: creating, opening, saving and closing a project.
#include "ide/project/cproject.h"

#include "common/text/text.h"
#include "ide/project/project_paths.h"
#include "ide/project/recent_projects.h"

namespace qx {

CProject::CProject(Host& host, fs::path installFolder) : host_(host), install_(std::move(installFolder)) {}

// Puts the object back into the no-project state. Create and OpenChecked call it both before
// loading and after a failure, so a failed attempt leaves no half-loaded files, device or session
// behind; the three watch lists are emptied but kept.
void CProject::Reset() {
    open_ = false;
    path_.clear();
    folder_.clear();
    name_.clear();
    files_.Clear();
    settings_ = ProjectSettings{};
    device_.Reset();
    breakpoints_.clear();
    for (auto& list : watches_) list.clear();
    windows_.clear();
    lastBuildOk_ = false;
    fileTimes_.clear();
}

// Makes the path absolute and normalized, with errors ignored through `ec`. Save compares its
// target with `path_`, so both must be normalized the same way; the folder and project name are
// derived from the result.
void CProject::Bind(const fs::path& path) {
    std::error_code ec;
    path_ = fs::absolute(path, ec).lexically_normal();
    folder_ = path_.parent_path();
    name_ = ProjectNameFromPath(path_);
}

void CProject::EnterFolder() const {
    std::error_code ec;
    fs::current_path(folder_, ec);  // the build and Clean work in the current folder
}

// An unknown project type is refused before Reset, so a project already open stays untouched.
Status CProject::Create(const fs::path& path, int projectType, std::string_view deviceName) {
    if (projectType != kAsmProject && projectType != kCProject)
        return Status::Fail(Text("project.bad_type"));
    Reset();
    Bind(path);
    settings_.projectType = projectType;
    // An empty device name is stored as "NoDev"; whether the device loads is not checked here.
    settings_.deviceName = deviceName.empty() ? "NoDev" : std::string(deviceName);
    device_.Load(install_, settings_.deviceName, host_);
    settings_.cCompiler = DefaultCCompiler(projectType, device_.ram.newCCompilerSupport);
    // Everything a save writes, so a project that is not closed properly still names its chip.
    if (Status st = WriteFile(path_, false, false); !st) {
        Reset();
        return st;
    }
    open_ = true;
    // A failure to record the recent project, or to create the folders, does not fail the create.
    if (rememberRecent_) (void)RememberRecentProject(path_.string());
    (void)CreateFolders();
    EnterFolder();
    return Status::Ok();
}

bool CProject::Open(const fs::path& path) { return OpenChecked(path).ok(); }

Status CProject::OpenChecked(const fs::path& path) {
    Reset();
    Bind(path);
    auto ini = IniDocument::Load(path_.string());
    if (!ini) {
        Reset();
        return ini.status();
    }
    auto content = ReadProjectFile(*ini);
    if (!content) {
        Reset();
        return Status::Fail(TextF("project.not_project", path.string().c_str()));
    }
    open_ = true;
    // `open_` is set before the content loads; LoadContent reports no failure, and a device that
    // does not load only skips the configuration words.
    LoadContent(*content);
    if (rememberRecent_) (void)RememberRecentProject(path_.string());
    ShowMissingFiles();
    (void)CreateFolders();
    EnterFolder();
    return Status::Ok();
}

void CProject::LoadContent(const ProjectFileContent& c) {
    settings_ = c.settings;
    // Breakpoints name files by their stored File%d index. For example, if stored File3 is
    // appended at position 0, a breakpoint with fileIndex 3 becomes 0. A repeated index keeps its
    // last position.
    std::map<int, std::size_t> listIndexOf;  // File%d index -> position in the list
    for (const StoredFile& f : c.files) {
        std::string full = ResolveStoredPath(folder_, f.value);
        std::size_t at = files_.Append(full);
        listIndexOf[f.index] = at;
        RecordFileTime(files_[at]);
    }
    // Configuration words apply only when the device loads, bounded by both its word count and
    // kMaxConfigWords; only the low byte of each stored word is set.
    if (SetDevice(c.settings.deviceName)) {
        for (int i = 0; i < device_.option.optWords && i < kMaxConfigWords; ++i)
            if (c.configWords[i]) device_.SetWordValue(i, static_cast<uint8_t>(*c.configWords[i] & 0xFF));
    }
    settings_.deviceName = c.settings.deviceName;  // kept as stored even when loading failed
    for (_LINEFLAG bp : c.breakpoints) {
        auto it = listIndexOf.find(bp.fileIndex);
        // A breakpoint whose file index was not among the stored files is dropped.
        if (it == listIndexOf.end()) continue;
        bp.fileIndex = static_cast<int>(it->second);
        breakpoints_.push_back(bp);
    }
    watches_ = c.watches;
    for (OpenWindowRecord w : c.windows) {
        w.path = ResolveStoredPath(folder_, w.path);
        windows_.push_back(std::move(w));
    }
    lastBuildOk_ = false;
}

void CProject::ShowMissingFiles() const {
    auto missing = MissingFiles();
    if (missing.empty()) return;
    std::string text = Text("project.missing_files");
    for (const std::string& m : missing) text += m + "\r\n";
    host_.Info(text, Text("project.caption"));
}

ProjectFileContent CProject::BuildContent(bool withSession) const {
    ProjectFileContent c;
    c.settings = settings_;
    // Files are written with their list positions as indexes, which is what LoadContent maps
    // breakpoints back through.
    for (std::size_t i = 0; i < files_.size(); ++i) c.files.push_back({static_cast<int>(i), StoredPath(files_[i])});
    for (int i = 0; i < device_.option.optWords && i < kMaxConfigWords; ++i) c.configWords[i] = device_.WordValue(i);
    if (withSession) {
        c.breakpoints = breakpoints_;
        c.watches = watches_;
        for (OpenWindowRecord w : windows_) {
            w.path = StoredPath(w.path);
            c.windows.push_back(std::move(w));
        }
    }
    return c;
}

// `merge`: keep what the file already holds besides the sections written (the private-profile
// way of writing); otherwise the file is written afresh.
Status CProject::WriteFile(const fs::path& target, bool withSession, bool merge) const {
    IniDocument ini;
    if (merge) {
        // When the existing file cannot be loaded, writing starts from an empty document.
        if (auto existing = IniDocument::Load(target.string())) ini = std::move(*existing);
    }
    ProjectFileContent c = BuildContent(withSession);
    WriteProjectCore(ini, c, device_.option.optWords);
    if (withSession) WriteProjectSession(ini, c);
    return ini.Save(target.string());
}

Status CProject::Save(const fs::path& path) const {
    if (!open_) return Status::Fail(Text("project.none_open"));
    // With no path, the project's own file is merged. Another path merges only when it normalizes
    // to the same file; otherwise a fresh file is written. Save never writes the session.
    if (path.empty()) return WriteFile(path_, false, true);
    std::error_code ec;
    fs::path target = fs::absolute(path, ec).lexically_normal();
    return WriteFile(target, false, target == path_);
}

bool CProject::SaveAndClose(const std::vector<ModifiedDocument>& modified) {
    if (!open_) return true;
    for (const ModifiedDocument& doc : modified) {
        MsgAnswer a = host_.MessageBox({TextF("project.ask_save", doc.path.c_str()), Text("project.caption"),
                                        MsgIcon::Question, MsgButtons::YesNoCancel});
        // Cancel, or a Yes whose save fails, stops the close and leaves the project open; No skips
        // that document.
        if (a == MsgAnswer::Cancel) return false;
        if (a == MsgAnswer::Yes && doc.save && !doc.save()) return false;
    }
    // Only here is the session (breakpoints, watches, windows) written. If the write fails, an
    // error is shown and the project stays open.
    if (Status st = WriteFile(path_, true, true); !st) {
        host_.Error(st.message(), Text("common.error_caption"));
        return false;
    }
    Reset();
    return true;
}

bool CProject::SetDevice(std::string_view catalogueName) {
    // On a failed load, the settings and the last build state are unchanged.
    if (!device_.Load(install_, catalogueName, host_)) return false;
    settings_.deviceName = std::string(catalogueName);
    lastBuildOk_ = false;
    return true;
}

}  // namespace qx
