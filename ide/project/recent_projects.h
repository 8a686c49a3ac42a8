// The recent-project list of IDE's per-user profile ("DEDErezuDIDE"): section
// "Recent Project List", keys Project1 .. Project4, most recent first.
// Reads never fail; Save errors come back from UserProfile::Save.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/profile.h"

namespace qx {

inline constexpr int kRecentProjectCount = 4;

std::vector<std::string> ReadRecentProjects(const UserProfile& profile);
// Puts `path` first; an equal entry (any case) moves instead of being repeated; the list keeps
// at most four entries.
void AddRecentProject(UserProfile& profile, std::string_view path);
void RemoveRecentProject(UserProfile& profile, std::string_view path);
// The same on the IDE profile file: read, add, save (the file is left alone when the project
// already heads the list).
Status RememberRecentProject(std::string_view path);

}  // namespace qx
