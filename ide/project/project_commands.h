// The project commands around CProject's operations, shared by the IDE and qxcli:
// "New Project...", "Open Project...", "Save Project As..." and "Close Project" after their
// file dialogs have given a path. Messages go through the Host.
// Failures: NewProject returns a failed Status with code kProjectCancelled (closing the open
// project was cancelled), kProjectBadFolder (string 10012 was shown) or the reason the file
// could not be written; OpenProject returns false when the file is not a project or closing
// the open project was cancelled.
#pragma once

#include <string_view>
#include <vector>

#include "ide/project/cproject.h"

namespace qx {

inline constexpr int kProjectCancelled = 1;
inline constexpr int kProjectBadFolder = 2;

// The message (string 10012 naming the character and the folder) when the project folder holds
// a character the build's command lines cannot carry (project_paths.h); empty when it is fine.
std::string ProjectFolderMessage(const fs::path& projectFile);
// Shows that message (information icon) and returns false; true when the folder is fine.
bool CheckProjectFolder(Host& host, const fs::path& projectFile);

// Closes the open project, checks the folder (stops on failure), appends ".prj" when missing,
// creates the folder when it does not exist, and creates the project.
Status NewProject(CProject& project, Host& host, const fs::path& path, int projectType,
                  std::string_view deviceName, const std::vector<ModifiedDocument>& modified = {});
// Checks the folder (opening goes on after the message); the same project already open:
// nothing happens (true); another one open: it is closed first.
bool OpenProject(CProject& project, Host& host, const fs::path& path,
                 const std::vector<ModifiedDocument>& modified = {});
// Appends ".prj" when missing and writes a copy; the project stays bound to its own file.
Status SaveProjectAs(const CProject& project, const fs::path& path);

}  // namespace qx
