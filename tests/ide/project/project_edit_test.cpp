// Creating, changing, saving and closing projects: everything the project file holds
// round-trips; "Save Project" leaves the session sections alone; a cancelled close keeps
// everything; the file list keeps its breakpoints and build state right.
#include "common/host/recording_host.h"
#include "common/text/text.h"
#include "ide/project/cproject.h"
#include "ide/project/project_commands.h"
#include "ide/project/recent_projects.h"
#include "tests/ide/project/project_test_env.h"

namespace qx {
namespace {

using test::ProjectTest;

// Sets every field the project file holds to a value other than its default.
void FillEverything(CProject& p, const fs::path& outside) {
    // The three names cover a relative name written with a backslash, an absolute name inside the
    // project folder and a file outside it. The saved file later shows the first two relative to
    // the folder and the third as a full path.
    ASSERT_EQ(p.AddFile("src\\b.c").result, AddFileResult::Added);
    ASSERT_EQ(p.AddFile(p.Folder().string() + "/a.asm").result, AddFileResult::Added);
    ASSERT_EQ(p.AddFile(outside.string()).result, AddFileResult::Added);
    // Settings() is copied into a local value, so the edits below reach the project only through
    // SetSettings.
    ProjectSettings s = p.Settings();
    // TESTCHIP supports XC8, which NewProject picks, so the old compiler is the non-default value
    // here.
    s.cCompiler = kOldCCompiler;
    s.output = "out dir";
    s.postBuild = true;
    // Quotes and a blank inside the command check that the text comes back exactly as written.
    s.postBuildCommand = "\"tool\" \"a b\"";
    s.romStart = "0";
    // The ROM end is free text; a comma list with a range must survive unchanged.
    s.romEnd = "7FF,1000-1FFF";
    s.codeOffset = "100";
    // Optimisation 0 and warning level -9 differ from the defaults (2 and -3) that the other tests
    // show.
    s.optimisation = 0;
    s.warningLevel = -9;
    s.burnFileModifiable = false;
    s.showChipName = false;
    p.SetSettings(s);
    // TESTCHIP starts word 0 at 0x5A, so 0x12 proves the value came from the file. 0xFF in word 1
    // is saved as decimal "255".
    p.Device().SetWordValue(0, 0x12);
    p.Device().SetWordValue(1, 0xFF);
    p.Breakpoints() = {{0, 0, kBreakpointEnabled}, {41, 2, kBreakpointDisabled}};
    // The watch expressions contain blanks and brackets. The number is written last, so "a b" with
    // -1 is saved as "a b -1" and parsed back whole.
    p.Watches()[0] = {{"counter", 0}, {"buf[i] + 1", 7}};
    p.Watches()[2] = {{"a b", -1}};
    // Both window records are checked: one names a project file by its listed path, the other the
    // outside file's full path.
    p.OpenWindows() = {{3, 1, 2, 3, 4, p.Files()[1]}, {2, -5, 0, 0, 0, outside.string()}};
}

TEST_F(ProjectTest, EverythingRoundTripsThroughClosing) {
    fs::path outside = root_ / "shared" / "util.h";
    Write(outside, "");
    Write(Folder() / "a.asm", "");
    Write(Folder() / "src" / "b.c", "");
    RecordingHost host;
    CProject p(host, install_);
    // The path is given without ".prj"; the FilePath check shows the extension is added.
    ASSERT_TRUE(NewProject(p, host, Folder() / "demo", kCProject, "TESTCHIP").ok());
    EXPECT_EQ(p.FilePath(), Prj());
    EXPECT_EQ(p.Settings().cCompiler, kXc8Compiler);  // the chip supports XC8
    EXPECT_EQ(p.Device().WordValue(0), 0x5A);
    FillEverything(p, outside);
    // Copies are taken before SaveAndClose so they can be compared with a second, freshly opened
    // project.
    const ProjectSettings settings = p.Settings();
    const auto files = p.Files().Paths();
    const auto breakpoints = p.Breakpoints();
    const auto watches = p.Watches();
    const auto windows = p.OpenWindows();
    ASSERT_TRUE(p.SaveAndClose());

    // The saved file is read directly to check the stored form. Entries follow the list order,
    // where "/tmp/.../shared" sorts before the project folder.
    auto ini = IniDocument::Load(Prj().string());
    ASSERT_TRUE(ini.ok());
    EXPECT_EQ(ini->GetString("Project Files", "File0"), outside.string());  // outside: full path
    EXPECT_EQ(ini->GetString("Project Files", "File1"), "a.asm");
    EXPECT_EQ(ini->GetString("Project Files", "File2"), "src\\b.c");
    EXPECT_EQ(ini->GetString("Settings", "ConfigBitValue1"), "255");

    // A second CProject reading the same file must rebuild every part, and no message box may
    // appear, because all three files exist.
    CProject q(host, install_);
    ASSERT_TRUE(q.Open(Prj()));
    EXPECT_EQ(q.Settings(), settings);
    EXPECT_EQ(q.Files().Paths(), files);
    EXPECT_EQ(q.Device().WordValue(0), 0x12);
    EXPECT_EQ(q.Device().WordValue(1), 0xFF);
    EXPECT_EQ(q.Breakpoints(), breakpoints);
    EXPECT_EQ(q.Watches(), watches);
    EXPECT_EQ(q.OpenWindows(), windows);
    EXPECT_TRUE(host.boxes.empty());
}

// Save writes settings but no breakpoint or watch sections, although one of each exists. The
// round-trip test shows those are written on SaveAndClose.
TEST_F(ProjectTest, SaveProjectLeavesSessionSectionsAlone) {
    RecordingHost host;
    CProject p(host, install_);
    ASSERT_TRUE(p.Create(Prj(), kAsmProject, "TESTCHIP").ok());
    p.Breakpoints().push_back({4, 0, kBreakpointEnabled});
    p.Watches()[1].push_back({"x", 0});
    ProjectSettings s = p.Settings();
    s.warningLevel = 5;
    p.SetSettings(s);
    ASSERT_TRUE(p.Save().ok());
    std::string saved = Read(Prj());
    EXPECT_NE(saved.find("WarningLevel=5"), std::string::npos);
    EXPECT_EQ(saved.find("[Break]"), std::string::npos);
    EXPECT_EQ(saved.find("[Watch1]"), std::string::npos);

    // SaveProjectAs writes other.prj, but the open project stays bound to its own file.
    fs::path copy = root_ / "copy" / "other";
    fs::create_directories(copy.parent_path());
    ASSERT_TRUE(SaveProjectAs(p, copy).ok());  // ".prj" is appended; the project stays bound
    EXPECT_TRUE(fs::exists(copy.string() + ".prj"));
    EXPECT_EQ(p.FilePath(), Prj());
}

// Answers are consumed one per question. "Yes" saves a.asm through its callback, and "Cancel" on
// b.asm stops the close with the project file untouched.
TEST_F(ProjectTest, CancelledCloseKeepsTheProjectAndTheFile) {
    RecordingHost host;
    CProject p(host, install_);
    ASSERT_TRUE(p.Create(Prj(), kAsmProject, "TESTCHIP").ok());
    p.Watches()[0].push_back({"x", 0});
    const std::string before = Read(Prj());
    int saved = 0;
    // Each callback counts a save and reports success.
    std::vector<ModifiedDocument> docs = {{"/p/a.asm", [&] { return ++saved > 0; }},
                                          {"/p/b.asm", [&] { return ++saved > 0; }}};
    host.answers = {MsgAnswer::Yes, MsgAnswer::Cancel};
    EXPECT_FALSE(p.SaveAndClose(docs));
    EXPECT_TRUE(p.IsOpen());
    EXPECT_EQ(Read(Prj()), before);
    EXPECT_EQ(p.Watches()[0].size(), 1u);
    // The second question, about b.asm, offers Yes, No and Cancel.
    EXPECT_EQ(host.boxes[1].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(host.boxes[1].text, TextF("project.ask_save", "/p/b.asm"));

    // With "Yes" for a document whose save fails, one answer is enough to abort the close.
    docs[0].save = [] { return false; };  // a document that cannot be saved stops the close too
    host.answers = {MsgAnswer::Yes};
    EXPECT_FALSE(p.SaveAndClose(docs));
    EXPECT_TRUE(p.IsOpen());

    // "No" skips a.asm and "Yes" saves b.asm, so exactly one save runs before the project closes.
    host.answers = {MsgAnswer::No, MsgAnswer::Yes};
    saved = 0;
    docs[0].save = [&] { return ++saved > 0; };
    EXPECT_TRUE(p.SaveAndClose(docs));
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(p.IsOpen());
}

TEST_F(ProjectTest, FileListKeepsBreakpointsAndBuildState) {
    Write(Folder() / "main.c", "");
    Write(Folder() / "z.c", "");
    RecordingHost host;
    CProject p(host, install_);
    ASSERT_TRUE(p.Create(Prj(), kCProject, "TESTCHIP").ok());
    // The first file lands at index 0.
    ASSERT_EQ(p.AddFile(Folder().string() + "/z.c").result, AddFileResult::Added);
    // This breakpoint names file index 0, which is z.c at this point.
    p.Breakpoints().push_back({3, 0, kBreakpointEnabled});
    p.SetLastBuildOk(true);
    // Z.C differs from z.c only in case, so it is a duplicate and leaves the built flag as it was.
    EXPECT_EQ(p.AddFile(Folder().string() + "/Z.C").result, AddFileResult::Duplicate);
    EXPECT_TRUE(p.LastBuildOk());
    // The relative upper-case name becomes the on-disk main.c in the project folder. It sorts
    // before z.c, clears the built flag and gets a recorded time.
    AddFileOutcome added = p.AddFile("MAIN.C");  // resolved to the file on disk
    ASSERT_EQ(added.result, AddFileResult::Added);
    EXPECT_EQ(p.Files()[0], Folder().string() + "/main.c");
    EXPECT_FALSE(p.LastBuildOk());
    EXPECT_TRUE(p.RecordedFileTimes().count(p.Files()[0]));
    // Inserting main.c at index 0 moved z.c to 1, and the breakpoint's index followed it from 0 to
    // 1.
    EXPECT_EQ(p.Breakpoints()[0].fileIndex, 1);  // still on z.c

    p.SetLastBuildOk(true);
    // Removing z.c drops its breakpoint and its recorded time.
    ASSERT_TRUE(p.RemoveFile(1));
    EXPECT_TRUE(p.Breakpoints().empty());
    EXPECT_FALSE(p.RecordedFileTimes().count(Folder().string() + "/z.c"));
    EXPECT_TRUE(p.LastBuildOk());  // removing leaves the built flag
    // Index 5 is past the one remaining file, so nothing is removed.
    EXPECT_FALSE(p.RemoveFile(5));
    EXPECT_TRUE(p.MissingFiles().empty());
}

// Only one configuration key is present. Word 0 keeps TESTCHIP's initial 0x5A, while word 1 takes
// 0x1FF from the file cut to 0xFF, not its initial 0x3C.
TEST_F(ProjectTest, MissingConfigurationKeysKeepTheChipsInitialValues) {
    Write(Prj(), "[Project]\r\nProject=QXW-ICE\r\n[Settings]\r\nDevice=TESTCHIP\r\nConfigBitValue1=0x1FF\r\n");
    RecordingHost host;
    CProject p(host, install_);
    ASSERT_TRUE(p.Open(Prj()));
    EXPECT_EQ(p.Device().WordValue(0), 0x5A);
    EXPECT_EQ(p.Device().WordValue(1), 0xFF);  // low 8 bits
    // Another chip with fewer words: keys of words it lacks are removed on saving.
    ASSERT_TRUE(p.SetDevice("OLDCHIP"));
    EXPECT_EQ(p.Settings().deviceName, "OLDCHIP");
    ASSERT_TRUE(p.Save().ok());
    EXPECT_EQ(Read(Prj()).find("ConfigBitValue"), std::string::npos);
}

// A double quote in the folder name makes NewProject refuse with kProjectBadFolder before anything
// is created.
TEST_F(ProjectTest, CreateStopsInAFolderTheToolChainCannotUse) {
    RecordingHost host;
    CProject p(host, install_);
    fs::path bad = root_ / "my \"work\"" / "demo";
    Status st = NewProject(p, host, bad, kAsmProject, "TESTCHIP");
    EXPECT_EQ(st.error().code, kProjectBadFolder);
    EXPECT_FALSE(p.IsOpen());
    EXPECT_FALSE(fs::exists(bad.parent_path()));  // nothing made for a refused folder
    // A folder with blanks, "-" and "." that does not exist yet is created.
    fs::path fine = root_ / "anna-maria" / "my work.v2" / "demo";
    // The missing folders "anna-maria" and "my work.v2" are made on the way.
    ASSERT_TRUE(NewProject(p, host, fine, kAsmProject, "TESTCHIP").ok());
    EXPECT_TRUE(fs::exists(fine.string() + ".prj"));
    ASSERT_TRUE(p.SaveAndClose());
    // Project type 3 is refused by Create.
    EXPECT_FALSE(p.Create(Prj(), 3, "TESTCHIP").ok());
}

// Creating or opening each project with remembering on adds it to the recent list.
TEST_F(ProjectTest, RecentProjectsKeepFourWithoutRepeats) {
    RecordingHost host;
    CProject p(host, install_);
    p.SetRememberRecent(true);
    std::vector<std::string> made;
    for (int i = 0; i < 5; ++i) {
        // Each project gets its own folder, p0 to p4, so the five paths differ.
        fs::path prj = root_ / ("p" + std::to_string(i)) / "x.prj";
        fs::create_directories(prj.parent_path());
        ASSERT_TRUE(p.Create(prj, kAsmProject, "TESTCHIP").ok());
        made.push_back(prj.string());
    }
    ASSERT_TRUE(p.Open(made[2]));
    UserProfile profile(kIdeProfileKey);
    // The list keeps four entries, newest first. Opening made[2] moved it to the front, and
    // made[0], the oldest, has dropped out.
    EXPECT_EQ(ReadRecentProjects(profile), (std::vector<std::string>{made[2], made[4], made[3], made[1]}));
    // The upper-case spelling of made[1] goes to the front while the list stays at four.
    AddRecentProject(profile, ToUpperAscii(made[1]));
    EXPECT_EQ(ReadRecentProjects(profile).size(), 4u);
    EXPECT_EQ(ReadRecentProjects(profile)[0], ToUpperAscii(made[1]));
    // Removing made[4] shrinks the list to three.
    RemoveRecentProject(profile, made[4]);
    EXPECT_EQ(ReadRecentProjects(profile).size(), 3u);
}

}  // namespace
}  // namespace qx
