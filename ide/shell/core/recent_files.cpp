/*
 * Keeps the recent-file list in the profile section "Recent File List" under keys File1 to File10,
 * most recent first.
 */
#include "ide/shell/core/recent_files.h"

#include "common/text/text.h"

namespace qx {
namespace {

constexpr const char* kSection = "Recent File List";

}  // namespace

// Empty or missing keys are skipped, so the returned list has no gaps even when the key numbering
// does.
std::vector<std::string> ReadRecentFiles(const UserProfile& profile) {
    std::vector<std::string> out;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        std::string v = profile.GetString(kSection, Format("File%d", i));
        if (!v.empty()) out.push_back(v);
    }
    return out;
}

void AddRecentFile(UserProfile& profile, std::string_view path) {
    std::vector<std::string> list = ReadRecentFiles(profile);
    std::erase_if(list, [&](const std::string& e) { return EqualsNoCase(e, path); });
    list.insert(list.begin(), std::string(path));
    // All ten keys are rewritten: the first ten entries go in order and any leftover keys are
    // deleted. A moved entry therefore leaves no duplicate, and an eleventh entry falls off.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        std::size_t k = static_cast<std::size_t>(i - 1);
        if (k < list.size()) profile.SetString(kSection, Format("File%d", i), list[k]);
        else profile.DeleteKey(kSection, Format("File%d", i));
    }
}

}  // namespace qx
