// Stored project paths: both separators, full versus relative, the moved-project rule,
// case-insensitive resolution, and the project-folder check.
#include "ide/project/project_paths.h"

#include "tests/ide/project/project_test_env.h"

namespace qx {
namespace {

using test::ProjectTest;

// A stored path is full when it starts with a slash, two backslashes, or a drive letter and a
// colon. "1:x" is relative because a digit is not a drive letter.
TEST(StoredPaths, FullPathForms) {
    struct Case {
        const char* value;
        bool full;
        bool drive;
    } cases[] = {{"/home/a/x.asm", true, false}, {"C:\\work\\x.asm", true, true}, {"d:/x.c", true, true},
                 {"\\\\server\\share\\x.c", true, false}, {"src\\x.asm", false, false}, {"x.asm", false, false},
                 {"..\\lib\\x.a", false, false}, {"1:x", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsFullStoredPath(c.value), c.full) << c.value;
        EXPECT_EQ(HasDriveLetter(c.value), c.drive) << c.value;
    }
    // The file name is the part after the last separator of either kind.
    EXPECT_EQ(FileNameOf("C:\\a\\b/c.asm"), "c.asm");
    EXPECT_EQ(FileNameOf("c.asm"), "c.asm");
}

// Resolution looks for the stored path under the project folder without regard to case, then for a
// file of the same name directly in the folder. A missing relative path is still joined to the
// folder, while a missing full path is kept as written.
TEST_F(ProjectTest, ResolvesStoredValuesOfBothSystems) {
    Write(Folder() / "src" / "Main.asm", "x");
    Write(Folder() / "moved.c", "x");
    Write(root_ / "elsewhere" / "util.h", "x");
    const std::string folder = Folder().string();
    struct Case {
        std::string value, expected;
    } cases[] = {
        {"src\\Main.asm", folder + "/src/Main.asm"},
        {"SRC\\MAIN.ASM", folder + "/src/Main.asm"},  // written on a case-insensitive system
        {"src/main.asm", folder + "/src/Main.asm"},
        {"C:\\old\\place\\MOVED.C", folder + "/moved.c"},  // a file of that name in the folder wins
        {"C:\\old\\place\\gone.c", "C:\\old\\place\\gone.c"},  // kept as written
        {(root_ / "elsewhere" / "UTIL.H").string(), (root_ / "elsewhere" / "util.h").string()},
        {"/nowhere/moved.c", folder + "/moved.c"},
        {"new\\file.c", folder + "/new/file.c"},  // missing files keep their path
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveStoredPath(Folder(), c.value), c.expected) << c.value;
}

// A file below the folder is stored relative to it with backslashes; anything else keeps its full
// text.
TEST(StoredPaths, WritesRelativeWithBackslashesBelowTheFolder) {
    struct Case {
        const char* folder;
        const char* full;
        const char* stored;
    } cases[] = {
        {"/p/demo", "/p/demo/main.asm", "main.asm"},
        {"/p/demo", "/p/demo/src/sub/a.c", "src\\sub\\a.c"},
        {"/p/demo/", "/P/Demo/x.h", "x.h"},  // compared without regard to case
        {"/p/demo", "/p/demo2/x.h", "/p/demo2/x.h"},
        {"/p/demo", "/p/other/x.h", "/p/other/x.h"},
        {"/p/demo", "C:\\win\\x.h", "C:\\win\\x.h"},
        {"", "/p/x.h", "/p/x.h"},  // no project folder
    };
    // "/p/demo2" is not below "/p/demo": the folder must match whole path components, not just a
    // prefix of the text.
    for (const auto& c : cases) EXPECT_EQ(StoredPathFor(c.folder, c.full), c.stored) << c.full;
}

// IllegalProjectFolderChar gives the first character a command line cannot carry, or nothing, and
// IsLegalProjectFolder must agree with it.
TEST(ProjectFolderCheck, RefusesOnlyWhatACommandLineCannotCarry) {
    struct Case {
        const char* folder;
        std::optional<char> bad;
    } cases[] = {{"/home/user/projects/demo", std::nullopt},
                 {"/home/anna-maria/my demo (1)/v1.2", std::nullopt},  // blank, "(", "-", "." pass
                 {"/home/j.doe/\xe5\xb7\xa5\xe7\xa8\x8b", std::nullopt},    // so do non-ASCII names
                 {"/tmp/tmp.Xa12-b/a%b&c;d", std::nullopt},
                 {"/p/say \"hi\"", '"'},
                 {"/p/tab\there", '\t'},
                 {"/p/line\nbreak", '\n'}};
    for (const auto& c : cases) {
        EXPECT_EQ(IllegalProjectFolderChar(c.folder), c.bad) << c.folder;
        // A folder is legal exactly when no illegal character was found.
        EXPECT_EQ(IsLegalProjectFolder(c.folder), !c.bad) << c.folder;
    }
}

TEST(ProjectNames, NameAndExtension) {
    // "a.prj.PRJ" gives "a", so the extension is matched without regard to case and more than one
    // is removed.
    EXPECT_EQ(ProjectNameFromPath("/p/Demo.prj"), "Demo");
    EXPECT_EQ(ProjectNameFromPath("/p/a.prj.PRJ"), "a");
    // The extension is added only when the path does not already end in it, in any case.
    EXPECT_EQ(WithProjectExtension("/p/demo").string(), "/p/demo.prj");
    EXPECT_EQ(WithProjectExtension("/p/demo.PRJ").string(), "/p/demo.PRJ");
}

}  // namespace
}  // namespace qx
