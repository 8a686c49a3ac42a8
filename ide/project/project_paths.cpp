/*
 * Turns stored path values into local paths and local paths into stored values. ResolveStoredPath
 * handles reading and StoredPathFor handles writing. StoredPathFor matches the folder with
 * ComparePathsNoCase, which compares characters through FoldChar.
 */
#include "ide/project/project_paths.h"

#include <algorithm>
#include <cctype>

namespace qx {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

int FoldChar(char c) {
    // Backslash folds to slash, so "A\b" and "a/B" compare equal.
    if (c == '\\') return '/';
    return std::tolower(static_cast<unsigned char>(c));
}

std::string FolderText(const fs::path& folder) {
    std::string f = folder.lexically_normal().string();
    while (f.size() > 1 && IsSeparator(f.back())) f.pop_back();
    return f;
}

}  // namespace

bool HasDriveLetter(std::string_view value) {
    return value.size() >= 2 && value[1] == ':' && std::isalpha(static_cast<unsigned char>(value[0]));
}

bool IsFullStoredPath(std::string_view value) {
    return (!value.empty() && IsSeparator(value.front())) || HasDriveLetter(value);
}

std::string_view FileNameOf(std::string_view path) {
    auto pos = path.find_last_of("/\\");
    return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

std::string ResolveStoredPath(const fs::path& folder, std::string_view value) {
    if (value.empty()) return {};
    if (IsFullStoredPath(value)) {
        std::string_view name = FileNameOf(value);
        std::error_code ec;
        // A full path first looks for its file name in the project folder, so "C:\old\x.c" takes
        // folder/x.c when that is a regular file.
        if (!name.empty()) {
            if (auto local = FindCaseInsensitive(folder, name); local && fs::is_regular_file(*local, ec))
                return local->string();
        }
        // Values that start with "\" also land here.
        if (value.front() != '/') return std::string(value);  // a Windows path: keep it as written
        return ResolveCaseInsensitive(fs::path(NativeSeparators(value)).lexically_normal()).string();
    }
    // A relative value is taken below the folder and normalised before the case-insensitive
    // lookup.
    fs::path full = (folder / NativeSeparators(value)).lexically_normal();
    return ResolveCaseInsensitive(full).string();
}

std::string StoredPathFor(const fs::path& folder, std::string_view fullPath) {
    std::string f = FolderText(folder);
    if (f.empty()) return std::string(fullPath);
    // With folder "/p/q" and path "/p/q/src/a.c", position 4 is a separator, so "src\a.c" is
    // stored. "/p/qx/a.c" fails the separator test, and "/p/q/" alone is too short.
    if (fullPath.size() > f.size() + 1 && IsSeparator(fullPath[f.size()]) &&
        ComparePathsNoCase(fullPath.substr(0, f.size()), f) == 0) {
        std::string rest(fullPath.substr(f.size() + 1));
        std::replace(rest.begin(), rest.end(), '/', '\\');
        return rest;
    }
    return std::string(fullPath);
}

std::optional<char> IllegalProjectFolderChar(std::string_view folder) {
    for (char c : folder) {
        auto u = static_cast<unsigned char>(c);
        // Control bytes below 0x20, DEL and the double quote count as illegal.
        if (c == '"' || u < 0x20 || u == 0x7f) return c;
    }
    return std::nullopt;
}

bool IsLegalProjectFolder(std::string_view folder) { return !IllegalProjectFolderChar(folder); }

std::string ProjectNameFromPath(const fs::path& projectFile) {
    std::string name = projectFile.filename().string();
    for (;;) {
        // Every occurrence goes, anywhere in the name: "a.prj.PRJ" gives "a" and "b.prjx" gives
        // "bx".
        auto pos = ToLowerAscii(name).find(".prj");
        if (pos == std::string::npos) return name;
        name.erase(pos, 4);
    }
}

fs::path WithProjectExtension(const fs::path& path) {
    // The test covers the whole path string, so a folder name containing ".prj" also counts.
    if (ToLowerAscii(path.string()).find(".prj") != std::string::npos) return path;
    return fs::path(path.string() + ".prj");
}

int ComparePathsNoCase(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = FoldChar(a[i]), y = FoldChar(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // A path that is a prefix of the other sorts first.
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace qx
