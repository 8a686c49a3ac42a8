// Find in Files and the output pane's jump: the search over a folder with the four file-type
// groups, the stored search history, and the parsing of an output line "path:line:...".
//  - FindInFiles writes its lines into the host's Find list and returns the number of matching
//    lines; files that cannot be read are skipped (an unreadable text gives an error box).
//  - ParseOutputLine returns nullopt for a line without a path, a colon, a line number and a
//    colon.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/host/host.h"
#include "common/platform/files.h"
#include "common/platform/profile.h"

namespace qx {

struct FindInFilesOptions {
    std::string text;
    std::string folder;
    int group = 0;  // 0..3, see FileTypeGroupTexts
    bool matchCase = false;
    bool wholeWord = false;
    bool subFolders = false;
};

// The texts of the file-type list, in group order.
const std::vector<std::string>& FileTypeGroupTexts();

// The files searched, in collection order (a file can appear once per matching extension).
std::vector<fs::path> CollectSearchFiles(const fs::path& folder, int group, bool subFolders);
// The line test of the four option combinations.
bool LineMatches(std::string_view line, std::string_view text, bool matchCase, bool wholeWord);
// Runs the search: one Find-list line per matching line, then the result line.
int FindInFiles(const FindInFilesOptions& options, Host& host);

// Search history in the user profile (section SourceEdit\FindInFiles), at most 16 of each.
struct FindHistory {
    std::vector<std::string> texts;
    std::vector<std::string> folders;
};
FindHistory ReadFindHistory(const UserProfile& profile);
void WriteFindHistory(UserProfile& profile, const FindHistory& history);
// Moves `entry` to the top of `list` (an entry equal without regard to case is removed first).
void MoveToTop(std::vector<std::string>& list, const std::string& entry);

struct FileLine {
    std::string path;
    int line = 0;  // 1-based
};
std::optional<FileLine> ParseOutputLine(std::string_view line);

}  // namespace qx
