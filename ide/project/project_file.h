// The project file <name>.prj as it is stored: an INI text (private-profile semantics) with
// the sections Project, File Count, Filter Index, Project Files, Settings, RomArea,
// ParaSetting (written by every save) and Files, Break, Watch0-2 (written when the project
// is closed). Paths stay in their stored form here; CProject resolves them.
//
// ReadProjectFile fails (without a message meant for the user) when the document is not a
// project: its Project/Project value is not "QXW-ICE". Everything else reads leniently:
// missing keys take their defaults, entries that cannot be taken are dropped, values out of
// range take the default, text values are read whole (never cut at 255 characters, so a
// long path or command is not lost when the project is saved again).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/ini/ini.h"
#include "common/platform/result.h"
#include "ide/project/project_records.h"

namespace qx {

inline constexpr const char* kProjectMagic = "QXW-ICE";
inline constexpr int kAsmProject = 1;
inline constexpr int kCProject = 2;
inline constexpr int kOldCCompiler = 1;
inline constexpr int kXc8Compiler = 2;
inline constexpr int kWatchLists = 3;
inline constexpr int kMaxConfigWords = 16;

// Everything "Setting...", "Para Setting...", "C-Compiler Select" and the build read.
struct ProjectSettings {
    int projectType = kAsmProject;  // Filter Index/Index
    int cCompiler = kOldCCompiler;  // Filter Index/SelectC
    std::string deviceName = "NoDev";
    std::string output = ".";
    bool postBuild = false;
    std::string postBuildCommand;
    std::string romStart, romEnd, codeOffset;  // hexadecimal texts as typed; empty when unset
    int optimisation = 2;                      // 0 "Ordinary", 1 "Moderate", 2 "Senior"
    int warningLevel = -3;                     // -9 .. 9
    bool burnFileModifiable = true;            // ParaSetting/ReadOnly
    bool showChipName = true;
    bool operator==(const ProjectSettings&) const = default;
};

// One `File%d` value with the index it was stored under.
struct StoredFile {
    int index = 0;
    std::string value;
};

struct ProjectFileContent {
    ProjectSettings settings;
    std::vector<StoredFile> files;  // by index; missing and empty entries left out
    std::array<std::optional<int>, kMaxConfigWords> configWords{};  // ConfigBitValue%d present
    std::vector<_LINEFLAG> breakpoints;  // fileIndex is the stored File%d index
    std::array<std::vector<_WATCH>, kWatchLists> watches;
    std::vector<OpenWindowRecord> windows;  // stored paths, in file order
};

Result<ProjectFileContent> ReadProjectFile(const IniDocument& ini);

// Project, File Count, Filter Index (what creating a project writes).
void WriteProjectHeader(IniDocument& ini, const ProjectSettings& settings, int fileCount);
// What every save writes: the header plus Project Files (files are written as File0..n-1 in
// order), Settings (configWords: the chip's words; keys of further words are removed),
// RomArea, ParaSetting.
void WriteProjectCore(IniDocument& ini, const ProjectFileContent& content, int configWordCount);
// What closing adds: Files, Break, Watch0-2 (breakpoint file indexes are list positions).
void WriteProjectSession(IniDocument& ini, const ProjectFileContent& content);

}  // namespace qx
