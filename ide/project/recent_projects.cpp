/*
 * Keeps the recent-project list in a UserProfile section. Each change reads the list, edits it in
 * memory and rewrites all four keys, comparing paths with ComparePathsNoCase.
 */
#include "ide/project/recent_projects.h"

#include <algorithm>

#include "ide/project/project_paths.h"

namespace qx {
namespace {

constexpr const char* kSection = "Recent Project List";

std::string KeyOf(int i) { return "Project" + std::to_string(i + 1); }

void WriteList(UserProfile& profile, const std::vector<std::string>& list) {
    for (int i = 0; i < kRecentProjectCount; ++i) {
        // Keys past the list's end are deleted, so a shorter list leaves no old entries.
        if (i < static_cast<int>(list.size())) profile.SetString(kSection, KeyOf(i), list[i]);
        else profile.DeleteKey(kSection, KeyOf(i));
    }
}

void EraseEqual(std::vector<std::string>& list, std::string_view path) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::string& p) { return ComparePathsNoCase(p, path) == 0; }),
               list.end());
}

}  // namespace

std::vector<std::string> ReadRecentProjects(const UserProfile& profile) {
    std::vector<std::string> list;
    for (int i = 0; i < kRecentProjectCount; ++i) {
        std::string p = profile.GetString(kSection, KeyOf(i));
        // Empty keys are skipped, so the gap closes on the next write.
        if (!p.empty()) list.push_back(p);
    }
    return list;
}

void AddRecentProject(UserProfile& profile, std::string_view path) {
    auto list = ReadRecentProjects(profile);
    // Every equal entry goes, not just the first.
    EraseEqual(list, path);
    list.insert(list.begin(), std::string(path));
    if (list.size() > kRecentProjectCount) list.resize(kRecentProjectCount);
    WriteList(profile, list);
}

void RemoveRecentProject(UserProfile& profile, std::string_view path) {
    auto list = ReadRecentProjects(profile);
    EraseEqual(list, path);
    WriteList(profile, list);
}

Status RememberRecentProject(std::string_view path) {
    UserProfile profile(kIdeProfileKey);
    auto before = ReadRecentProjects(profile);
    AddRecentProject(profile, path);
    // An entry that is equal only without regard to case still counts as a change, since the new
    // text replaces it.
    if (ReadRecentProjects(profile) == before) return Status::Ok();  // already first: nothing to write
    return profile.Save();
}

}  // namespace qx
