/*
 * Maps a path to a tree kind and a display group by scanning a table of upper-case extension texts
 * in order, taking the first text found anywhere in the string. The kind is searched in the whole
 * path and the group only in the file name. IconOf and GroupTextKey then turn a kind into a tree
 * image and a group into a text key.
 */
#include "ide/project/file_kinds.h"

#include <string>

#include "common/platform/files.h"
#include "ide/project/project_paths.h"

namespace qx {
namespace {

struct KindRule {
    const char* text;
    FileKind kind;
};

// Test order matters: ".H" wins over ".C" in "MAIN.C.H", ".ASM" over ".A".
constexpr KindRule kKindRules[] = {
    {".H", FileKind::Header},     {".INC", FileKind::Header},  {".ASM", FileKind::AsmSource},
    {".S", FileKind::AsmSource},  {".C", FileKind::CSource},   {".A", FileKind::Library},
    {".O", FileKind::Library},    {".LPP", FileKind::Library},
};

struct GroupRule {
    const char* text;
    FileGroup group;
};

// Unlike kKindRules, ".C" is tested before ".H" here, so "MAIN.C.H" is listed under Source Files
// while its kind is Header.
constexpr GroupRule kGroupRules[] = {
    {".S", FileGroup::Source},  {".ASM", FileGroup::Source},  {".C", FileGroup::Source},
    {".H", FileGroup::Include}, {".INC", FileGroup::Include}, {".A", FileGroup::Lib},
    {".O", FileGroup::Lib},     {".LPP", FileGroup::Lib},
};

}  // namespace

FileKind FileKindOf(std::string_view path) {
    // The text may be found anywhere in the path, so "SRC.C/README" counts as a C source because
    // of its folder name.
    std::string upper = ToUpperAscii(path);
    for (const KindRule& r : kKindRules)
        if (upper.find(r.text) != std::string::npos) return r.kind;
    return FileKind::None;
}

TreeIcon IconOf(FileKind kind) {
    switch (kind) {
        case FileKind::CSource: return TreeIcon::CSource;
        case FileKind::AsmSource: return TreeIcon::AsmSource;
        case FileKind::Header: return TreeIcon::Header;
        case FileKind::Library: return TreeIcon::Library;
        case FileKind::None: break;
    }
    // None falls through to here and gets the closed-folder image.
    return TreeIcon::ClosedFolder;
}

FileGroup FileGroupOf(std::string_view path) {
    // Only the file name is searched, so folder names do not change a file's group.
    std::string upper = ToUpperAscii(FileNameOf(path));
    for (const GroupRule& r : kGroupRules)
        if (upper.find(r.text) != std::string::npos) return r.group;
    return FileGroup::None;
}

const char* GroupTextKey(FileGroup group) {
    switch (group) {
        case FileGroup::Source: return "project.group_source";
        case FileGroup::Include: return "project.group_include";
        case FileGroup::Lib: return "project.group_lib";
        case FileGroup::None: break;
    }
    return "";
}

}  // namespace qx
