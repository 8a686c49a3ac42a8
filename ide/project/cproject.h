// CProject: the open project. It holds what the project file holds (file list, chip,
// configuration word values, build settings, breakpoints, watches, open editor windows), owns
// the device model of its chip, and keeps what the build needs between builds (the built flag
// LastBuildOk and RecordedFileTimes).
//
// Failures: Open returns false (OpenChecked says why; a file that is not a project fails
// without a message); Create and Save return a failed Status naming the file; SaveAndClose
// returns false when the user cancels or the project cannot be written, and then keeps the
// project open and unchanged. Messages meant for the user go through the Host.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/device/cdevice.h"
#include "common/host/host.h"
#include "common/platform/files.h"
#include "ide/project/file_list.h"
#include "ide/project/project_dialogs.h"
#include "ide/project/project_file.h"
#include "ide/project/project_records.h"

namespace qx {

// An editor document with unsaved changes, as the editor hands it to SaveAndClose.
struct ModifiedDocument {
    std::string path;            // named in the question
    std::function<bool()> save;  // writes the document; false when that failed
};

using FileTimes = std::map<std::string, fs::file_time_type>;

class CProject {
public:
    CProject(Host& host, fs::path installFolder);

    // Lifecycle. Create starts a project of `projectType` (1 assembly, 2 C) for chip
    // `deviceName` and writes it; the C compiler is XC8 when a C project's chip supports it.
    Status Create(const fs::path& path, int projectType, std::string_view deviceName);
    // Open and Create replace an open project without saving it (the commands of
    // project_commands.h close it first).
    bool Open(const fs::path& path);
    Status OpenChecked(const fs::path& path);
    // Writes the settings sections; empty path: the project's own file ("Save Project"),
    // otherwise a copy ("Save Project As"; the project stays bound to its own file).
    Status Save(const fs::path& path = {}) const;
    // Asks about each modified document (Yes saves it, No leaves it, Cancel stops), writes
    // everything including open windows, breakpoints and watches, and closes the project.
    bool SaveAndClose(const std::vector<ModifiedDocument>& modified = {});
    // Closes without writing anything (after SaveAndClose failed and the user chose to leave).
    void CloseWithoutSaving() { Reset(); }
    // Loads the chip; on success the device name becomes `catalogueName`. Clears LastBuildOk.
    bool SetDevice(std::string_view catalogueName);

    // Whether Create and Open put the project on the recent-project list (default false: only
    // the IDE's own window turns it on, so builds and scripts never change the user's menu).
    void SetRememberRecent(bool on) { rememberRecent_ = on; }

    bool IsOpen() const { return open_; }
    const fs::path& FilePath() const { return path_; }
    const fs::path& Folder() const { return folder_; }
    const std::string& Name() const { return name_; }
    const fs::path& InstallFolder() const { return install_; }
    // <folder>/output, obj, lnk (an existing folder of the same name in any case is used).
    fs::path OutputDir() const;
    fs::path ObjDir() const;
    fs::path LnkDir() const;
    // Creates output, obj and lnk where they are missing.
    Status CreateFolders() const;

    // The file list (full paths; paths of another system stay as written).
    const ProjectFileList& Files() const { return files_; }
    std::size_t FileCount() const { return files_.size(); }
    // Adds a file under the list rules; relative paths are taken against the project folder.
    // A new file has its time recorded and clears LastBuildOk; breakpoints follow their files.
    AddFileOutcome AddFile(std::string_view path);
    // Removes a file, its recorded time and its breakpoints. LastBuildOk is left as it is.
    bool RemoveFile(std::size_t index);
    std::vector<std::string> MissingFiles() const;
    // The stored (relative or full) form of a path of this project.
    std::string StoredPath(std::string_view fullPath) const;

    // Settings; SetSettings is how the dialogs store (it clears LastBuildOk).
    const ProjectSettings& Settings() const { return settings_; }
    void SetSettings(const ProjectSettings& settings);
    ProjectDialogContext DialogContext(bool systemReadOnly) const;

    CDevice& Device() { return device_; }
    const CDevice& Device() const { return device_; }

    // Breakpoints (file indexes into Files()), the three watch lists, the open windows (in file
    // order; the editor opens them from the last to the first so that the first ends on top).
    std::vector<_LINEFLAG>& Breakpoints() { return breakpoints_; }
    const std::vector<_LINEFLAG>& Breakpoints() const { return breakpoints_; }
    std::array<std::vector<_WATCH>, kWatchLists>& Watches() { return watches_; }
    const std::array<std::vector<_WATCH>, kWatchLists>& Watches() const { return watches_; }
    std::vector<OpenWindowRecord>& OpenWindows() { return windows_; }
    const std::vector<OpenWindowRecord>& OpenWindows() const { return windows_; }

    // Build state: the built flag and the file times seen at open, add and build.
    bool LastBuildOk() const { return lastBuildOk_; }
    void SetLastBuildOk(bool ok) { lastBuildOk_ = ok; }
    FileTimes& RecordedFileTimes() { return fileTimes_; }
    const FileTimes& RecordedFileTimes() const { return fileTimes_; }
    // Records the file's current modification time (no entry when it does not exist).
    void RecordFileTime(const std::string& path);

private:
    void Reset();
    void Bind(const fs::path& path);
    void LoadContent(const ProjectFileContent& content);
    ProjectFileContent BuildContent(bool withSession) const;
    Status WriteFile(const fs::path& target, bool withSession, bool merge) const;
    fs::path SubFolder(const char* name) const;
    void ShowMissingFiles() const;
    void EnterFolder() const;

    Host& host_;
    fs::path install_;
    bool rememberRecent_ = false;
    bool open_ = false;
    fs::path path_, folder_;
    std::string name_;
    ProjectFileList files_;
    ProjectSettings settings_;
    CDevice device_;
    std::vector<_LINEFLAG> breakpoints_;
    std::array<std::vector<_WATCH>, kWatchLists> watches_;
    std::vector<OpenWindowRecord> windows_;
    bool lastBuildOk_ = false;
    FileTimes fileTimes_;
};

}  // namespace qx
