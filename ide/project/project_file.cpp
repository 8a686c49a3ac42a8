/*
 * Maps a project's INI document to ProjectFileContent and back. ReadProjectFile checks the
 * Project/Project value and then fills settings, stored files, config words and the session lists.
 * Every list is gathered by IndexedValues from prefix-plus-number keys below the count stored
 * beside them. WriteProjectCore writes the header, files and settings, and WriteProjectSession
 * writes windows, breakpoints and watches. Each writer clears a list section and rewrites it as
 * entries 0..n-1 with its count, and passes text values through StoredText so a later read gives
 * them back as they were.
 */
#include "ide/project/project_file.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "common/platform/files.h"
#include "common/text/text.h"

namespace qx {
namespace {

// The values of keys prefix0 .. prefix<count-1> in index order. Keys are matched by name
// (without regard to case, "File1" but not "File01"), so a huge count costs nothing.
std::vector<std::pair<int, std::string>> IndexedValues(const IniDocument& ini, const std::string& section,
                                                       const std::string& prefix, int count) {
    // Keyed by index, the map keeps entries sorted and lets only the first key seen for an index
    // count.
    std::map<int, std::string> found;
    for (const std::string& key : ini.KeysOf(section)) {
        // At least one character must follow the prefix, so a bare "File" key is skipped.
        if (key.size() <= prefix.size() || !EqualsNoCase(key.substr(0, prefix.size()), prefix)) continue;
        std::string digits = key.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
        // At most nine digits keep stoi within int range. A leading zero is refused, so "File01"
        // never stands for index 1, while "File0" still counts.
        if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) continue;
        int index = std::stoi(digits);
        // A count of 0 or less takes nothing; OpenFileCounts defaults to -1. A "file2" key seen
        // after "File2" is a duplicate and is ignored.
        if (index >= count || found.count(index)) continue;
        found[index] = ini.GetRaw(section, key).value_or("");
    }
    return {found.begin(), found.end()};
}

// The default applies only when the key is absent. A present but empty value comes back empty,
// which is why ReadSettings resets an empty Device and Output itself.
std::string TextValue(const IniDocument& ini, const char* section, const char* key, const char* def) {
    return ini.GetRaw(section, key).value_or(def);
}

int IntInRange(const IniDocument& ini, const char* section, const char* key, int def, int low, int high) {
    int v = ini.GetInt(section, key, def);
    // Out of range gives the default, not the nearest bound: WarningLevel=12 reads as -3, not 9.
    return v < low || v > high ? def : v;
}

// A text value as it is written: kept on its line, and quoted when reading would otherwise
// strip its outer blanks or quotes.
std::string StoredText(std::string_view value) {
    std::string out(value);
    std::replace(out.begin(), out.end(), '\r', ' ');
    // Line breaks become blanks so the value cannot spill onto another INI line.
    std::replace(out.begin(), out.end(), '\n', ' ');
    if (out.empty()) return out;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    bool quoted = out.size() >= 2 && out.front() == out.back() && (out.front() == '"' || out.front() == '\'');
    // A value with a blank at either end, or with the same quote at both ends such as 'x', is
    // wrapped in double quotes. A value with a quote at only one end is left bare.
    if (quoted || blank(out.front()) || blank(out.back())) out = '"' + out + '"';
    return out;
}

// Removes every key of a section but keeps the section (and its place in the file).
void ClearSection(IniDocument& ini, const std::string& section) {
    // Called before a list is rewritten, so keys of an earlier, longer list (File7 after a save of
    // three files) do not survive.
    for (const std::string& key : ini.KeysOf(section)) ini.DeleteKey(section, key);
}

std::string WatchSection(int list) { return "Watch" + std::to_string(list); }

void ReadSettings(const IniDocument& ini, ProjectSettings& s) {
    s.projectType = IntInRange(ini, "Filter Index", "Index", kAsmProject, kAsmProject, kCProject);
    s.cCompiler = IntInRange(ini, "Filter Index", "SelectC", kOldCCompiler, kOldCCompiler, kXc8Compiler);
    s.deviceName = TextValue(ini, "Settings", "Device", "NoDev");
    if (s.deviceName.empty()) s.deviceName = "NoDev";
    s.output = TextValue(ini, "Settings", "Output", ".");
    if (s.output.empty()) s.output = ".";
    s.postBuild = ini.GetInt("Settings", "PostBuild", 0) != 0;
    s.postBuildCommand = TextValue(ini, "Settings", "PostBuildCommand", "");
    s.romStart = TextValue(ini, "RomArea", "Start", "");
    s.romEnd = TextValue(ini, "RomArea", "End", "");
    s.codeOffset = TextValue(ini, "RomArea", "CodeOffset", "");
    s.optimisation = IntInRange(ini, "RomArea", "Operation", 2, 0, 2);
    s.warningLevel = IntInRange(ini, "RomArea", "WarningLevel", -3, -9, 9);
    s.burnFileModifiable = ini.GetInt("ParaSetting", "ReadOnly", 1) != 0;
    s.showChipName = ini.GetInt("ParaSetting", "ShowChipName", 1) != 0;
}

void ReadSession(const IniDocument& ini, ProjectFileContent& c) {
    // Entries that do not parse are dropped; only their order is kept, not their stored index.
    for (auto& [index, value] : IndexedValues(ini, "Break", "BP", ini.GetInt("Break", "Count", 0)))
        if (auto bp = ParseBreakpoint(value)) c.breakpoints.push_back(*bp);
    for (int list = 0; list < kWatchLists; ++list) {
        std::string section = WatchSection(list);
        for (auto& [index, value] : IndexedValues(ini, section, "Watch", ini.GetInt(section, "Count", 0)))
            if (auto w = ParseWatch(value)) c.watches[list].push_back(*w);
    }
    // Without an OpenFileCounts key the count is -1, so no window entries are taken.
    for (auto& [index, value] : IndexedValues(ini, "Files", "File", ini.GetInt("Files", "OpenFileCounts", -1)))
        if (auto w = ParseOpenWindow(value)) c.windows.push_back(*w);
}

}  // namespace

Result<ProjectFileContent> ReadProjectFile(const IniDocument& ini) {
    // A missing key yields "XX", which never matches the magic, so an absent and a wrong value
    // both fail.
    if (ini.GetRaw("Project", "Project").value_or("XX") != kProjectMagic)
        return Result<ProjectFileContent>::Fail("not a project file");
    ProjectFileContent c;
    ReadSettings(ini, c.settings);
    // The count comes from the separate File Count section. An empty entry is skipped, but later
    // entries keep their stored index, which breakpoints refer to.
    for (auto& [index, value] : IndexedValues(ini, "Project Files", "File", ini.GetInt("File Count", "Count", 0)))
        if (!value.empty()) c.files.push_back({index, value});
    for (int i = 0; i < kMaxConfigWords; ++i) {
        std::string key = "ConfigBitValue" + std::to_string(i);
        // Only present keys are set. The others stay nullopt, and WriteProjectCore then deletes
        // their keys.
        if (ini.HasKey("Settings", key)) c.configWords[i] = ini.GetInt("Settings", key, 0);
    }
    ReadSession(ini, c);
    return c;
}

void WriteProjectHeader(IniDocument& ini, const ProjectSettings& s, int fileCount) {
    ini.SetString("Project", "Project", kProjectMagic);
    ini.SetInt("File Count", "Count", fileCount);
    ini.SetInt("Filter Index", "Index", s.projectType);
    ini.SetInt("Filter Index", "SelectC", s.cCompiler);
}

void WriteProjectCore(IniDocument& ini, const ProjectFileContent& c, int configWordCount) {
    const ProjectSettings& s = c.settings;
    WriteProjectHeader(ini, s, static_cast<int>(c.files.size()));
    ClearSection(ini, "Project Files");
    // Files are written at list positions, not at their StoredFile.index, so gaps close up: stored
    // File0 and File3 become File0 and File1.
    for (std::size_t i = 0; i < c.files.size(); ++i)
        ini.SetString("Project Files", "File" + std::to_string(i), StoredText(c.files[i].value));
    ini.SetString("Settings", "Device", StoredText(s.deviceName));
    for (int i = 0; i < kMaxConfigWords; ++i) {
        std::string key = "ConfigBitValue" + std::to_string(i);
        // With configWordCount 2 and words 0 to 3 present, only ConfigBitValue0 and
        // ConfigBitValue1 are written; keys 2 to 15 are deleted.
        if (i < configWordCount && c.configWords[i]) ini.SetInt("Settings", key, *c.configWords[i]);
        else ini.DeleteKey("Settings", key);
    }
    ini.SetString("Settings", "Output", StoredText(s.output));
    ini.SetInt("Settings", "PostBuild", s.postBuild ? 1 : 0);
    ini.SetString("Settings", "PostBuildCommand", StoredText(s.postBuildCommand));
    ini.SetString("RomArea", "Start", StoredText(s.romStart));
    ini.SetString("RomArea", "End", StoredText(s.romEnd));
    ini.SetString("RomArea", "CodeOffset", StoredText(s.codeOffset));
    ini.SetInt("RomArea", "Operation", s.optimisation);
    ini.SetInt("RomArea", "WarningLevel", s.warningLevel);
    ini.SetInt("ParaSetting", "ReadOnly", s.burnFileModifiable ? 1 : 0);
    ini.SetInt("ParaSetting", "ShowChipName", s.showChipName ? 1 : 0);
}

void WriteProjectSession(IniDocument& ini, const ProjectFileContent& c) {
    ClearSection(ini, "Files");
    ini.SetInt("Files", "OpenFileCounts", static_cast<long long>(c.windows.size()));
    for (std::size_t i = 0; i < c.windows.size(); ++i)
        ini.SetString("Files", "File" + std::to_string(i), StoredText(FormatOpenWindow(c.windows[i])));
    ClearSection(ini, "Break");
    ini.SetInt("Break", "Count", static_cast<long long>(c.breakpoints.size()));
    for (std::size_t i = 0; i < c.breakpoints.size(); ++i)
        ini.SetString("Break", "BP" + std::to_string(i), FormatBreakpoint(c.breakpoints[i]));
    for (int list = 0; list < kWatchLists; ++list) {
        std::string section = WatchSection(list);
        ClearSection(ini, section);
        ini.SetInt(section, "Count", static_cast<long long>(c.watches[list].size()));
        for (std::size_t i = 0; i < c.watches[list].size(); ++i)
            ini.SetString(section, "Watch" + std::to_string(i), StoredText(FormatWatch(c.watches[list][i])));
    }
}

}  // namespace qx
