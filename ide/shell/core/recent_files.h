// The recently used source files of IDE's per-user profile: section "Recent File List", keys
// File1 .. File10, most recent first. Reads never fail; saving is the caller's (UserProfile).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/profile.h"

namespace qx {

inline constexpr int kRecentFileCount = 10;

std::vector<std::string> ReadRecentFiles(const UserProfile& profile);
// Puts `path` first; an equal entry (any case) moves; at most ten entries stay.
void AddRecentFile(UserProfile& profile, std::string_view path);

}  // namespace qx
