#include "ide/project/project_commands.h"

#include "common/text/text.h"
#include "ide/project/project_paths.h"

namespace qx {

bool CheckProjectFolder(Host& host, const fs::path& projectFile) {
    std::error_code ec;
    fs::path folder = fs::absolute(projectFile, ec).lexically_normal().parent_path();
    if (IsLegalProjectFolder(folder.string())) return true;
    host.Info(Text("ide.10012"), Text("project.caption"));
    return false;
}

Status NewProject(CProject& project, Host& host, const fs::path& path, int projectType,
                  std::string_view deviceName, const std::vector<ModifiedDocument>& modified) {
    if (!project.SaveAndClose(modified)) return Status::Fail("", kProjectCancelled);
    fs::path file = WithProjectExtension(path);
    if (!CheckProjectFolder(host, file)) return Status::Fail(Text("ide.10012"), kProjectBadFolder);
    return project.Create(file, projectType, deviceName);
}

bool OpenProject(CProject& project, Host& host, const fs::path& path,
                 const std::vector<ModifiedDocument>& modified) {
    CheckProjectFolder(host, path);
    std::error_code ec;
    fs::path full = fs::absolute(path, ec).lexically_normal();
    if (project.IsOpen() && full == project.FilePath()) return true;
    if (!project.SaveAndClose(modified)) return false;
    return project.Open(full);
}

Status SaveProjectAs(const CProject& project, const fs::path& path) {
    return project.Save(WithProjectExtension(path));
}

}  // namespace qx
