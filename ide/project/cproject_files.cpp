// CProject: the file list, its folders, settings and the build state.
#include <algorithm>

#include "ide/project/cproject.h"
#include "ide/project/project_paths.h"

namespace qx {

// Reuses an existing entry of the project folder whose name matches without regard to case, so a
// folder named "Output" is kept; otherwise the lower-case path is returned, which may not exist
// yet.
fs::path CProject::SubFolder(const char* name) const {
    if (auto found = FindCaseInsensitive(folder_, name)) return *found;
    return folder_ / name;
}

fs::path CProject::OutputDir() const { return SubFolder("output"); }
fs::path CProject::ObjDir() const { return SubFolder("obj"); }
fs::path CProject::LnkDir() const { return SubFolder("lnk"); }

Status CProject::CreateFolders() const {
    for (const fs::path& dir : {OutputDir(), ObjDir(), LnkDir()}) {
        std::error_code ec;
        if (fs::is_directory(dir, ec)) continue;
        // create_directories can return false without an error, for example when the folder
        // appeared in the meantime; only a set error code counts as a failure.
        if (!fs::create_directories(dir, ec) && ec)
            return Status::Fail("cannot create " + dir.string() + ": " + ec.message());
    }
    return Status::Ok();
}

AddFileOutcome CProject::AddFile(std::string_view path) {
    if (path.empty()) return {AddFileResult::Invalid, 0};
    std::string full(path);
    // A relative stored path is taken against the project folder after its separators are
    // converted to native ones.
    if (!IsFullStoredPath(full)) full = (folder_ / NativeSeparators(full)).string();
    // Paths beginning with '/' are normalised lexically (dot segments removed) and then passed
    // through ResolveCaseInsensitive before the list compares them.
    if (full.front() == '/') full = ResolveCaseInsensitive(fs::path(full).lexically_normal()).string();
    AddFileOutcome out = files_.Add(full);
    if (out.result != AddFileResult::Added) return out;
    // Breakpoints hold indexes into the list, so each index at or after the new entry moves up by
    // one; inserting at 2 turns a breakpoint of file 2 into file 3.
    for (_LINEFLAG& bp : breakpoints_)
        if (bp.fileIndex >= static_cast<int>(out.index)) ++bp.fileIndex;
    RecordFileTime(files_[out.index]);
    lastBuildOk_ = false;
    return out;
}

bool CProject::RemoveFile(std::size_t index) {
    if (index >= files_.size()) return false;
    // The recorded time is erased first, because files_[index] names the path only while the entry
    // still exists.
    fileTimes_.erase(files_[index]);
    files_.RemoveAt(index);
    int removed = static_cast<int>(index);
    // Breakpoints of the removed file are dropped before the later ones shift down, so removing
    // file 1 turns file 3 into 2 and never lands a breakpoint on the wrong file.
    std::erase_if(breakpoints_, [&](const _LINEFLAG& bp) { return bp.fileIndex == removed; });
    for (_LINEFLAG& bp : breakpoints_)
        if (bp.fileIndex > removed) --bp.fileIndex;
    return true;
}

std::vector<std::string> CProject::MissingFiles() const {
    std::vector<std::string> missing;
    for (const std::string& p : files_.Paths()) {
        std::error_code ec;
        if (!fs::exists(fs::path(p), ec)) missing.push_back(p);
    }
    return missing;
}

std::string CProject::StoredPath(std::string_view fullPath) const { return StoredPathFor(folder_, fullPath); }

void CProject::SetSettings(const ProjectSettings& settings) {
    settings_ = settings;
    lastBuildOk_ = false;
}

ProjectDialogContext CProject::DialogContext(bool systemReadOnly) const {
    ProjectDialogContext ctx;
    ctx.projectOpen = open_;
    ctx.projectType = settings_.projectType;
    ctx.fileCount = files_.size();
    ctx.cCompiler = settings_.cCompiler;
    ctx.cType = device_.id.cType;
    ctx.newCCompilerSupport = device_.ram.newCCompilerSupport;
    ctx.systemReadOnly = systemReadOnly;
    return ctx;
}

void CProject::RecordFileTime(const std::string& path) {
    std::error_code ec;
    auto t = fs::last_write_time(fs::path(path), ec);
    // A file that cannot be read loses any older entry, so a vanished file never keeps a stale
    // time.
    if (ec) fileTimes_.erase(path);
    else fileTimes_[path] = t;
}

}  // namespace qx
