/*
 * Wraps CProject's lifecycle calls for the New, Open and Save As commands. The folder check builds
 * message 10012 when IllegalProjectFolderChar finds a character. NewProject and OpenProject close
 * the current project through SaveAndClose before creating or opening. Paths get the project
 * extension through WithProjectExtension.
 */
#include "ide/project/project_commands.h"

#include "common/text/text.h"
#include "ide/project/project_paths.h"

namespace qx {

std::string ProjectFolderMessage(const fs::path& projectFile) {
    std::error_code ec;
    fs::path folder = fs::absolute(projectFile, ec).lexically_normal().parent_path();
    auto bad = IllegalProjectFolderChar(folder.string());
    if (!bad) return {};
    // A double quote is shown as itself; any other character is shown as two hex digits, so '&'
    // appears as "0x26".
    std::string shown = *bad == '"' ? "\"" : Format("0x%02X", static_cast<unsigned char>(*bad));
    return TextF("ide.10012", shown.c_str(), folder.c_str());
}

bool CheckProjectFolder(Host& host, const fs::path& projectFile) {
    std::string message = ProjectFolderMessage(projectFile);
    if (message.empty()) return true;
    host.Info(message, Text("project.caption"));
    return false;
}

Status NewProject(CProject& project, Host& host, const fs::path& path, int projectType,
                  std::string_view deviceName, const std::vector<ModifiedDocument>& modified) {
    // Closing comes first, so a cancel leaves the open project as it was and creates nothing on
    // disk.
    if (!project.SaveAndClose(modified)) return Status::Fail("", kProjectCancelled);
    fs::path file = WithProjectExtension(path);
    if (!CheckProjectFolder(host, file)) return Status::Fail(ProjectFolderMessage(file), kProjectBadFolder);
    std::error_code ec;
    // ec can only be set when create_directories ran; a path with no folder part leaves it clear.
    if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);  // a new folder
    if (ec) return Status::Fail(file.parent_path().string() + ": " + ec.message());
    return project.Create(file, projectType, deviceName);
}

bool OpenProject(CProject& project, Host& host, const fs::path& path,
                 const std::vector<ModifiedDocument>& modified) {
    // The result is ignored: a bad folder only shows the message, and opening continues.
    CheckProjectFolder(host, path);
    std::error_code ec;
    fs::path full = fs::absolute(path, ec).lexically_normal();
    // Both sides are absolute and normalised, so a relative spelling of the open file's path
    // counts as the same project and nothing is reopened.
    if (project.IsOpen() && full == project.FilePath()) return true;
    if (!project.SaveAndClose(modified)) return false;
    return project.Open(full);
}

Status SaveProjectAs(const CProject& project, const fs::path& path) {
    return project.Save(WithProjectExtension(path));
}

}  // namespace qx
