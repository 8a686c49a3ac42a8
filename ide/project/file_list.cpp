/*
 * Keeps the project's paths in a vector and searches it linearly with a case-insensitive compare.
 * Add refuses duplicates and a full list and otherwise inserts in sorted position. Append keeps
 * file order, and RemoveAt shifts the later entries down, so callers that hold indexes must adjust
 * them.
 */
#include "ide/project/file_list.h"

#include "ide/project/project_paths.h"

namespace qx {

AddFileOutcome ProjectFileList::Add(std::string path) {
    if (path.empty()) return {AddFileResult::Invalid, 0};
    if (auto existing = Find(path)) return {AddFileResult::Duplicate, *existing};
    if (paths_.size() >= kMaxProjectFiles) return {AddFileResult::Full, 0};
    // after the last entry that sorts before the new path (at the front when there is none)
    std::size_t pos = 0;
    // Scanning from the end finds the last entry that sorts before the new path: with ["a","c"],
    // adding "b" stops at "a" and inserts at 1.
    for (std::size_t i = paths_.size(); i-- > 0;) {
        if (ComparePathsNoCase(paths_[i], path) < 0) {
            pos = i + 1;
            break;
        }
    }
    paths_.insert(paths_.begin() + static_cast<long>(pos), std::move(path));
    return {AddFileResult::Added, pos};
}

std::size_t ProjectFileList::Append(std::string path) {
    if (auto existing = Find(path)) return *existing;
    paths_.push_back(std::move(path));
    return paths_.size() - 1;
}

std::optional<std::size_t> ProjectFileList::Find(std::string_view path) const {
    for (std::size_t i = 0; i < paths_.size(); ++i)
        if (ComparePathsNoCase(paths_[i], path) == 0) return i;
    return std::nullopt;
}

bool ProjectFileList::RemoveAt(std::size_t index) {
    if (index >= paths_.size()) return false;
    paths_.erase(paths_.begin() + static_cast<long>(index));
    return true;
}

}  // namespace qx
