/*
 * Derives the names a build writes on its command lines from source paths: file names, upper-cased
 * extensions, obj/ stems, paths relative to the project folder, and tool paths. Paths are split at
 * '/' only. ObjectEntry decides per extension what the linker takes. MakeObjectList and
 * CountObjectEntries both go through it, so the list and its count agree.
 */
#include "ide/build/build_names.h"

#include "ide/build/batch_line.h"

namespace qx {
namespace {

std::string_view FolderOf(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    // The result is empty for a bare name, and also for "/x", whose slash is at index 0.
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

bool IsXc8(ToolChain chain) { return chain == ToolChain::Xc8Pic14 || chain == ToolChain::Xc8Pic18; }

// A library or object the user added: the name alone when it lies in the project folder, else
// the full path; the last `cut` characters become `tail`. On a case-sensitive system the file
// that exists under another case is taken.
std::string UserObject(const std::string& source, const fs::path& projectDir, std::size_t cut, std::string_view tail) {
    std::string name = FileNameOf(source);
    // The min keeps a name shorter than cut from underflowing; such a name is replaced by tail
    // alone.
    std::string wanted = name.substr(0, name.size() - std::min(cut, name.size())) + std::string(tail);
    fs::path folder = std::string(FolderOf(source));
    std::error_code ec;
    if (!fs::exists(folder / wanted, ec))
        if (auto found = FindCaseInsensitive(folder, wanted)) wanted = found->filename().string();
    // Exact path comparison: a file in a subfolder of the project keeps its full path.
    if (folder == projectDir) return wanted;
    return (folder / wanted).string();
}

// The object list entry of one source; "" for files the linker does not take.
std::string ObjectEntry(const std::string& source, const fs::path& projectDir, ToolChain chain) {
    std::string ext = SourceExtension(source);
    std::string name = FileNameOf(source);
    // Sources compile into obj/ under their stem. User libraries and objects are linked where they
    // lie, with the extension's case lowered: "LIB.A" gives "LIB.a", and "X.LPP" gives "X.lpp".
    if (ext == ".ASM") return ObjectStem(source) + ".o";
    if (ext == ".C") return ObjectStem(source) + (IsXc8(chain) ? ".p1" : ".o");
    if (ext == ".A") return UserObject(source, projectDir, 1, "a");
    if (ext == ".O") return UserObject(source, projectDir, 1, "o");
    if (ext == ".LPP") return UserObject(source, projectDir, 3, "lpp");
    return {};
}

}  // namespace

std::string FileNameOf(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ObjectStem(std::string_view source) {
    std::string name = FileNameOf(source);
    // Without a dot, npos makes substr keep the whole name, so "Makefile" gives "obj/Makefile".
    return "obj/" + name.substr(0, name.find_last_of('.'));
}

std::string SourceExtension(std::string_view path) {
    std::string name = FileNameOf(path);
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : ToUpperAscii(name.substr(dot));
}

std::string CommandLinePath(const std::string& source, const fs::path& projectDir) {
    std::string dir = projectDir.string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string_view folder = FolderOf(source);
    if (folder == dir) return FileNameOf(source);
    // The check of the character after the prefix keeps "/p2/x.c" from counting as below "/p"; it
    // stays a full path, while "/p/src/a.c" gives "src/a.c".
    if (folder.size() > dir.size() && folder.substr(0, dir.size()) == dir && folder[dir.size()] == '/')
        return source.substr(dir.size() + 1);
    return source;
}

std::string ToolPath(const fs::path& toolDir, std::string_view relative) {
    return ResolveCaseInsensitive(toolDir / std::string(relative)).string();
}

std::string BatchTextOf(std::string_view text) {
    auto r = BatchText(text);
    // An unsafe text becomes empty here.
    return r ? *r : std::string();
}

std::string BatchArgOf(std::string_view text) {
    auto r = BatchArg(text);
    // An unsafe argument becomes an empty quoted pair, so the line keeps its argument count.
    return r ? *r : std::string("\"\"");
}

std::string TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    std::size_t b = text.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) return {};
    return std::string(text.substr(b, text.find_last_not_of(kBlanks) - b + 1));
}

std::string MakeObjectList(const std::vector<std::string>& sources, const fs::path& projectDir, ToolChain chain) {
    std::string list;
    for (const auto& s : sources)
        if (std::string entry = ObjectEntry(s, projectDir, chain); !entry.empty()) list += BatchArgOf(entry) + " ";
    return list;
}

int CountObjectEntries(const std::vector<std::string>& sources, ToolChain chain) {
    int n = 0;
    for (const auto& s : sources)
        if (!ObjectEntry(s, {}, chain).empty()) ++n;
    return n;
}

}  // namespace qx
