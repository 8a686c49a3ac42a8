// Pure rules of projects: file kinds and groups, the file list, the record forms of the
// project file, and the project dialogs.
#include "gtest/gtest.h"
#include "ide/project/file_kinds.h"
#include "ide/project/file_list.h"
#include "ide/project/project_dialogs.h"
#include "ide/project/project_records.h"

namespace qx {
namespace {

// Kind and group are decided separately from the path text, as the cases show.
TEST(FileKinds, TablesDecideIconAndGroup) {
    struct Case {
        const char* path;
        FileKind kind;
        FileGroup group;
    } cases[] = {
        {"/p/util.h", FileKind::Header, FileGroup::Include},
        {"/p/defs.inc", FileKind::Header, FileGroup::Include},
        {"/p/main.asm", FileKind::AsmSource, FileGroup::Source},
        {"/p/crt0.s", FileKind::AsmSource, FileGroup::Source},
        {"/p/main.c", FileKind::CSource, FileGroup::Source},
        {"/p/libm.a", FileKind::Library, FileGroup::Lib},
        {"/p/start.o", FileKind::Library, FileGroup::Lib},
        {"/p/pack.lpp", FileKind::Library, FileGroup::Lib},
        {"/p/readme.txt", FileKind::None, FileGroup::None},
        // the kind looks at the whole path, the group at the name only
        {"/p/v1.c/readme.txt", FileKind::CSource, FileGroup::None},
        // first test that finds its text wins
        {"/p/x.hex", FileKind::Header, FileGroup::Include},
        {"/p/MAIN.C.ASM", FileKind::AsmSource, FileGroup::Source},
        {"/p/lib.asm.h", FileKind::Header, FileGroup::Source},
        {"C:\\proj\\Main.C", FileKind::CSource, FileGroup::Source},
    };
    // The path is printed with any failure so the failing case can be found.
    for (const auto& c : cases) {
        EXPECT_EQ(FileKindOf(c.path), c.kind) << c.path;
        EXPECT_EQ(FileGroupOf(c.path), c.group) << c.path;
    }
    // Asm, header and library icons are pinned to the numbers 3, 4 and 5.
    EXPECT_EQ(IconOf(FileKind::CSource), TreeIcon::CSource);
    EXPECT_EQ(static_cast<int>(IconOf(FileKind::AsmSource)), 3);
    EXPECT_EQ(static_cast<int>(IconOf(FileKind::Header)), 4);
    EXPECT_EQ(static_cast<int>(IconOf(FileKind::Library)), 5);
}

TEST(FileList, SortedInsertionWithoutCaseDuplicates) {
    ProjectFileList list;
    EXPECT_EQ(list.Add("/p/b.c").index, 0u);
    EXPECT_EQ(list.Add("/p/D.c").index, 1u);
    EXPECT_EQ(list.Add("/p/a.c").index, 0u);
    EXPECT_EQ(list.Add("/p/C.asm").index, 2u);  // compared without regard to case
    // "/P/B.C" matches b.c, which sits at index 1 after a.c was inserted, and that index is
    // reported.
    AddFileOutcome dup = list.Add("/P/B.C");
    EXPECT_EQ(dup.result, AddFileResult::Duplicate);
    EXPECT_EQ(dup.index, 1u);
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{"/p/a.c", "/p/b.c", "/p/C.asm", "/p/D.c"}));
    EXPECT_EQ(list.Add("").result, AddFileResult::Invalid);
}

// Append keeps the read order m, a, z unsorted. "/p/A.C" matches a.c and returns its index 1
// instead of adding.
TEST(FileList, InsertsAfterTheLastSmallerEntryOfAnUnsortedList) {
    ProjectFileList list;
    list.Append("/p/m.c");
    list.Append("/p/a.c");
    list.Append("/p/z.c");
    EXPECT_EQ(list.Append("/p/A.C"), 1u);  // reading merges equal entries
    // b.c goes after the last entry smaller than it: m.c and z.c are larger, a.c at 1 is smaller,
    // so b.c goes to 2.
    EXPECT_EQ(list.Add("/p/b.c").index, 2u);
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{"/p/m.c", "/p/a.c", "/p/b.c", "/p/z.c"}));
}

// The names f1000 to f1254 fill the list to 255.
TEST(FileList, HoldsAtMost255Files) {
    ProjectFileList list;
    for (int i = 0; i < 255; ++i) ASSERT_EQ(list.Add("/p/f" + std::to_string(1000 + i) + ".c").result, AddFileResult::Added);
    EXPECT_EQ(list.Add("/p/another.c").result, AddFileResult::Full);
    // A full list still reports a case-different duplicate as Duplicate rather than Full.
    EXPECT_EQ(list.Add("/p/F1000.C").result, AddFileResult::Duplicate);
    EXPECT_EQ(list.size(), 255u);
    // Removing one entry makes room again.
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(list.Add("/p/another.c").result, AddFileResult::Added);
}

// The text form is file, one-based line, state, and the stored line is one less: "1 12 1" gives
// {11, 1, enabled}. Extra blanks and trailing text after the state digit are accepted.
TEST(ProjectRecords, BreakpointEntries) {
    EXPECT_EQ(ParseBreakpoint("1 12 1"), (_LINEFLAG{11, 1, kBreakpointEnabled}));
    EXPECT_EQ(ParseBreakpoint("0  3   0"), (_LINEFLAG{2, 0, kBreakpointDisabled}));
    EXPECT_EQ(ParseBreakpoint("0 3 1x"), (_LINEFLAG{2, 0, kBreakpointEnabled}));
    for (const char* bad : {"0 0 1", "1 5", "", "a 5 1", "-1 5 1", "1 -5 1", "1 5.5 1"})
        EXPECT_FALSE(ParseBreakpoint(bad)) << bad;
    // 60 blanks plus "1 5 1" is 65 characters. Cut to 63, it ends after "1 5", so the state is
    // missing.
    EXPECT_FALSE(ParseBreakpoint(std::string(60, ' ') + "1 5 1"));  // only 63 characters count
    EXPECT_EQ(FormatBreakpoint({11, 1, kBreakpointDisabled}), "1 12 0");
}

// A trailing number is split off as the watch's number when present. Otherwise the whole text is
// the expression with 0, so "a b" stays whole.
TEST(ProjectRecords, WatchAndWindowEntries) {
    EXPECT_EQ(ParseWatch("count 3"), (_WATCH{"count", 3}));
    EXPECT_EQ(ParseWatch("count"), (_WATCH{"count", 0}));
    EXPECT_EQ(ParseWatch("buf[i] + 1 -2"), (_WATCH{"buf[i] + 1", -2}));
    EXPECT_EQ(ParseWatch("a b"), (_WATCH{"a b", 0}));
    EXPECT_FALSE(ParseWatch("  "));
    EXPECT_EQ(FormatWatch({"x", 0}), "x 0");

    // A window entry is five numbers, a bar and a path. Unreadable numbers fall back to 1, 0, 0,
    // 0, 0, but a missing bar or an empty path rejects the entry.
    EXPECT_EQ(ParseOpenWindow("3 1 2 3 4|src\\a.c"), (OpenWindowRecord{3, 1, 2, 3, 4, "src\\a.c"}));
    EXPECT_EQ(ParseOpenWindow("9 x|a.c"), (OpenWindowRecord{1, 0, 0, 0, 0, "a.c"}));
    EXPECT_FALSE(ParseOpenWindow("1 2 3 4 5 a.c"));
    EXPECT_FALSE(ParseOpenWindow("1 2 3 4 5|"));
    EXPECT_EQ(FormatOpenWindow({2, -1, 5, 6, 7, "a.c"}), "2 -1 5 6 7|a.c");
}

// The context holds the open state, project type, file count, compiler, C_Type and new-compiler
// support, in that order. Project settings need C_Type 3 or XC8, and the compiler choice also
// needs new-compiler support.
TEST(ProjectDialogs, EnabledOnlyForCProjectsWithFilesOnSuitableChips) {
    ProjectDialogContext c{true, kCProject, 1, kOldCCompiler, 3, 0, false};
    EXPECT_TRUE(IsProjectSettingEnabled(c));  // C_Type 3
    EXPECT_FALSE(IsCCompilerSelectEnabled(c));
    c.cType = 0;
    EXPECT_FALSE(IsProjectSettingEnabled(c));
    c.cCompiler = kXc8Compiler;
    EXPECT_TRUE(IsProjectSettingEnabled(c));
    c.newCCompilerSupport = 1;
    EXPECT_TRUE(IsCCompilerSelectEnabled(c));
    // Each change alone, whether no files, an assembler project or a closed project, disables both
    // dialogs.
    for (auto change : {+[](ProjectDialogContext& x) { x.fileCount = 0; },
                        +[](ProjectDialogContext& x) { x.projectType = kAsmProject; },
                        +[](ProjectDialogContext& x) { x.projectOpen = false; }}) {
        ProjectDialogContext d = c;
        change(d);
        EXPECT_FALSE(IsProjectSettingEnabled(d));
        EXPECT_FALSE(IsCCompilerSelectEnabled(d));
    }
    // XC8 is the default only for a C project on a chip with new-compiler support.
    EXPECT_EQ(DefaultCCompiler(kCProject, 1), kXc8Compiler);
    EXPECT_EQ(DefaultCCompiler(kCProject, 0), kOldCCompiler);
    EXPECT_EQ(DefaultCCompiler(kAsmProject, 1), kOldCCompiler);
}

// A default ProjectSettings shows warning level -3 in the form.
TEST(ProjectDialogs, SettingStoresTextsAsTypedAndRejectsBadFields) {
    ProjectSettings s;
    ProjectSettingForm f = LoadProjectSettingForm(s);
    EXPECT_EQ(f.warningLevel, "-3");
    // The offset " 100 " is stored trimmed as "100", and "+9" is stored as 9.
    f = {" 100 ", "0", "7FF,1000-1FFF", 1, "+9"};
    ASSERT_TRUE(StoreProjectSettingForm(f, s).ok());
    EXPECT_EQ(s.codeOffset, "100");
    EXPECT_EQ(s.romEnd, "7FF,1000-1FFF");
    EXPECT_EQ(s.optimisation, 1);
    EXPECT_EQ(s.warningLevel, 9);
    const ProjectSettings before = s;
    // Rejected in turn: an offset with shell text, optimisation 3, warning level 10, a non-number
    // and an empty level.
    for (ProjectSettingForm bad : {ProjectSettingForm{"1 & rm", "", "", 2, "0"}, ProjectSettingForm{"", "", "", 3, "0"},
                                   ProjectSettingForm{"", "", "", 2, "10"}, ProjectSettingForm{"", "", "", 2, "x"},
                                   ProjectSettingForm{"", "", "", 2, ""}}) {
        EXPECT_FALSE(StoreProjectSettingForm(bad, s).ok());
        EXPECT_EQ(s, before);  // nothing changes on a failed store
    }
}

// A read-only system forces the burn file to read as not modifiable and disables that control.
TEST(ProjectDialogs, SystemReadOnlyForcesTheFileNotModifiable) {
    ProjectSettings s;
    ParaSettingForm f = LoadParaSettingForm(s, true);
    EXPECT_FALSE(f.fileModifiable);
    EXPECT_FALSE(f.fileModifiableEnabled);
    f.fileModifiable = true;
    f.showChipName = false;
    // Even with the form set to modifiable, a read-only store keeps the flag false, while the
    // chip-name choice is still stored.
    StoreParaSettingForm(f, s, true);
    EXPECT_FALSE(s.burnFileModifiable);
    EXPECT_FALSE(s.showChipName);
    StoreParaSettingForm({true, true, true}, s, false);
    EXPECT_TRUE(s.burnFileModifiable);
    // The stored flag can be true, yet the effective value is false while the system is read-only.
    EXPECT_FALSE(EffectiveFileModifiable(s, true));
    // Compiler 2 is accepted and 3 refused, which leaves the stored value at 2.
    EXPECT_TRUE(StoreCCompilerSelect(2, s).ok());
    EXPECT_FALSE(StoreCCompilerSelect(3, s).ok());
    EXPECT_EQ(s.cCompiler, 2);
}

}  // namespace
}  // namespace qx
