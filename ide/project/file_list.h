// The project's file list: full paths in the order the project keeps them.
// Rules of the Add command: at most 255 files; no two entries equal without regard to case;
// a new file goes after the last entry whose path sorts before it (compared without regard to
// case), so a list in order stays in order. Reading a project appends in file order instead,
// so nothing a project file lists is lost. Operations report what they did; none throws.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

inline constexpr std::size_t kMaxProjectFiles = 255;

enum class AddFileResult { Added, Duplicate, Full, Invalid };  // Invalid: an empty path

struct AddFileOutcome {
    AddFileResult result;
    std::size_t index;  // the new entry, or the existing equal one; 0 when the list is full
};

class ProjectFileList {
public:
    // Sorted insertion under the rules above.
    AddFileOutcome Add(std::string path);
    // Appends in file order (reading a project); an entry equal to an existing one is not
    // added again and the existing index is returned.
    std::size_t Append(std::string path);
    std::optional<std::size_t> Find(std::string_view path) const;  // without regard to case
    bool RemoveAt(std::size_t index);
    void Clear() { paths_.clear(); }

    std::size_t size() const { return paths_.size(); }
    bool empty() const { return paths_.empty(); }
    const std::string& operator[](std::size_t i) const { return paths_[i]; }
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
};

}  // namespace qx
