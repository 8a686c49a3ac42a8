// Opening projects: a project written on Windows, files that are not projects, and the
// entries of a project file that cannot be taken.
#include "common/host/recording_host.h"
#include "common/text/text.h"
#include "ide/project/cproject.h"
#include "ide/project/project_commands.h"
#include "tests/ide/project/project_test_env.h"

namespace qx {
namespace {

using test::ProjectTest;

// Gives each test a private copy of the WinDemo fixture under root_/work, so opening and rewriting
// it leaves the fixture itself as it was. The base SetUp must run first because it makes root_.
class WindowsProjectTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        folder_ = root_ / "work" / "WinDemo";
        fs::create_directories(folder_.parent_path());
        // The copy is recursive because the fixture project keeps files in subfolders such as SRC
        // and inc.
        fs::copy(fs::path(QX_TEST_DIR) / "fixtures" / "WinDemo", folder_, fs::copy_options::recursive);
        prj_ = folder_ / "WinDemo.prj";
    }
    fs::path folder_, prj_;
};

TEST_F(WindowsProjectTest, OpensWithBackslashesCrLfAndDriveLetters) {
    RecordingHost host;
    CProject p(host, install_);
    ASSERT_TRUE(p.Open(prj_));
    EXPECT_EQ(p.Name(), "WinDemo");
    // The library path with a drive letter is kept as written, and it is the only listed file that
    // does not exist.
    const std::string f = folder_.string();
    // File4 names File0 again (another case) and is merged into it.
    EXPECT_EQ(p.Files().Paths(), (std::vector<std::string>{f + "/SRC/Main.asm", f + "/inc/Defs.inc", f + "/moved.c",
                                                            "C:\\Program Files\\QX\\lib\\qxrt.lib"}));
    // The missing file is reported once, in a single information box that lists it.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "One or more files do not exist.     \r\n\r\nThese files are :\r\n"
                                  "C:\\Program Files\\QX\\lib\\qxrt.lib\r\n");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Information);

    const ProjectSettings& s = p.Settings();
    EXPECT_EQ(s.projectType, kCProject);
    EXPECT_EQ(s.cCompiler, kXc8Compiler);
    EXPECT_EQ(s.deviceName, "TESTCHIP");
    EXPECT_TRUE(s.postBuild);
    EXPECT_EQ(s.postBuildCommand, "copy output\\WinDemo.hex D:\\burn\\");
    // The three ROM fields are joined only to compare them in one check.
    EXPECT_EQ(s.romStart + "-" + s.romEnd + "/" + s.codeOffset, "0-7FF/100");
    EXPECT_EQ(s.optimisation, 1);
    EXPECT_EQ(s.warningLevel, -5);
    EXPECT_FALSE(s.burnFileModifiable);
    EXPECT_FALSE(s.showChipName);
    // 165 and 17 come from the fixture, not from TESTCHIP's initial 0x5A and 0x3C.
    EXPECT_EQ(p.Device().WordValue(0), 165);
    EXPECT_EQ(p.Device().WordValue(1), 17);

    // BP2 names File4, which is File0; BP3 names a file the project does not have.
    EXPECT_EQ(p.Breakpoints(), (std::vector<_LINEFLAG>{{11, 0, kBreakpointEnabled},
                                                        {4, 2, kBreakpointDisabled},
                                                        {6, 0, kBreakpointEnabled}}));
    // Watch group 0 has two entries, group 1 none and group 2 one, each with its number.
    EXPECT_EQ(p.Watches()[0], (std::vector<_WATCH>{{"counter", 0}, {"flags", 0}}));
    EXPECT_TRUE(p.Watches()[1].empty());
    EXPECT_EQ(p.Watches()[2], (std::vector<_WATCH>{{"buf", 2}}));
    // Window records keep their five numbers and resolve their relative names against the project
    // folder.
    EXPECT_EQ(p.OpenWindows(), (std::vector<OpenWindowRecord>{{3, 10, 800, 20, 600, f + "/SRC/Main.asm"},
                                                               {1, 0, 0, 0, 0, f + "/moved.c"}}));
    // Opening creates output, obj and lnk in the project folder and makes it the current
    // directory; TearDown restores the old one.
    for (const char* sub : {"output", "obj", "lnk"}) EXPECT_TRUE(fs::is_directory(folder_ / sub)) << sub;
    EXPECT_EQ(fs::current_path(), folder_);
    // A freshly opened project is never marked as built.
    EXPECT_FALSE(p.LastBuildOk());
    // Times are recorded for the three existing files; the missing library adds none.
    EXPECT_EQ(p.RecordedFileTimes().size(), 3u);  // every file that exists
}

// Closing writes back in the file's own form: CRLF endings, backslashed relative names, the merged
// File4 gone and the count at 4.
TEST_F(WindowsProjectTest, ClosingWritesTheWindowsFormBack) {
    RecordingHost host;
    CProject p(host, install_);
    ASSERT_TRUE(p.Open(prj_));
    ASSERT_TRUE(p.SaveAndClose());
    EXPECT_FALSE(p.IsOpen());
    EXPECT_TRUE(p.Name().empty());
    auto ini = IniDocument::Load(prj_.string());
    ASSERT_TRUE(ini.ok());
    EXPECT_EQ(ini->LineEnd(), "\r\n");
    EXPECT_EQ(ini->GetInt("File Count", "Count", 0), 4);
    EXPECT_EQ(ini->GetString("Project Files", "File0"), "SRC\\Main.asm");
    EXPECT_EQ(ini->GetString("Project Files", "File1"), "inc\\Defs.inc");
    EXPECT_EQ(ini->GetString("Project Files", "File2"), "moved.c");
    EXPECT_EQ(ini->GetString("Project Files", "File3"), "C:\\Program Files\\QX\\lib\\qxrt.lib");
    EXPECT_FALSE(ini->HasKey("Project Files", "File4"));
    // The window record is the five numbers, a bar, then the relative path.
    EXPECT_EQ(ini->GetString("Files", "File0"), "3 10 800 20 600|SRC\\Main.asm");
    EXPECT_EQ(ini->GetString("Break", "BP2"), "0 7 1");
    EXPECT_EQ(ini->GetInt("Break", "Count", 0), 3);
    EXPECT_EQ(ini->GetString("Watch0", "Watch1"), "flags 0");
    EXPECT_EQ(ini->GetString("Settings", "PostBuildCommand"), "copy output\\WinDemo.hex D:\\burn\\");
    // A comment line from the fixture survives the rewrite.
    EXPECT_NE(Read(prj_).find("; Written by hand"), std::string::npos);  // the rest of the file stays
}

// In turn: an empty file, a wrong marker, the marker in lower case, no [Project] section, and
// binary bytes. The last is built with an explicit length of 14 so the leading NUL is kept.
TEST_F(ProjectTest, FilesThatAreNotProjectsFailSilently) {
    const std::string cases[] = {
        "",
        "[Project]\r\nProject=XX\r\n[File Count]\r\nCount=1\r\n",
        "[Project]\r\nProject=qxw-ice\r\n",
        "[Settings]\r\nDevice=TESTCHIP\r\n",
        std::string("\x00\x01\xff\xfe garbage\n[", 14),
    };
    // Each case must fail without a box. SaveAndClose then reports success and leaves the file's
    // bytes exactly as written.
    for (const std::string& text : cases) {
        Write(Prj(), text);
        RecordingHost host;
        CProject p(host, install_);
        EXPECT_FALSE(p.Open(Prj()));
        EXPECT_FALSE(p.IsOpen());
        EXPECT_TRUE(p.Name().empty());
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_TRUE(p.SaveAndClose());  // no project: nothing to write
        EXPECT_EQ(Read(Prj()), text);
    }
    RecordingHost host;
    CProject p(host, install_);
    // A missing file fails to open, and Save without an open project fails, unlike SaveAndClose
    // above.
    EXPECT_FALSE(p.Open(Folder() / "absent.prj"));
    EXPECT_FALSE(p.Save().ok());
}

TEST_F(ProjectTest, TakesWhatItCanOfBadEntries) {
    // The 400-character name and command test that long values are kept whole.
    std::string longPath(400, 'x');
    Write(Folder() / "a.asm", "");
    Write(Folder() / "b.asm", "");
    Write(Prj(),
          "[Project]\nProject=QXW-ICE\n[File Count]\nCount=2000000000\n[Filter Index]\nIndex=7\nSelectC=-1\n"
          "[Project Files]\nFile0=a.asm\nFile01=ignored.asm\nFile1=\nFile2=b.asm\nFile9=" + longPath + ".c\n"
          "[Settings]\nDevice=\nPostBuild=yes\nPostBuildCommand=" + longPath + "\n"
          "[RomArea]\nWarningLevel=42\n"
          "[Break]\nCount=6\nBP0=3 5 1\nBP1=0 0 1\nBP2=0 5\nBP3=x 5 1\nBP4=2 9 0\nBP5=0 1 1\n"
          "[Watch1]\nCount=3\nWatch0=\nWatch2=v\n"
          "[Files]\nOpenFileCounts=3\nFile0=no bar\nFile1=1 2 3|\nFile2=2 1 1 1 1|a.asm\n");
    RecordingHost host;
    CProject p(host, install_);
    ASSERT_TRUE(p.Open(Prj()));
    const std::string f = Folder().string();
    // File1 is empty and File01 is not an exact key, so both are skipped. File9 is taken although
    // the count claims two billion entries.
    EXPECT_EQ(p.Files().Paths(), (std::vector<std::string>{f + "/a.asm", f + "/b.asm", f + "/" + longPath + ".c"}));
    const ProjectSettings& s = p.Settings();
    // With Index=7 and SelectC=-1, the project reads as an assembler project with the old C
    // compiler.
    EXPECT_EQ(s.projectType, kAsmProject);
    EXPECT_EQ(s.cCompiler, kOldCCompiler);
    // An empty Device falls back to the NoDev chip, whose device file the test installation
    // provides.
    EXPECT_EQ(s.deviceName, "NoDev");
    EXPECT_FALSE(s.postBuild);  // a value without digits reads as 0
    EXPECT_EQ(s.postBuildCommand, longPath);  // never cut at 255 characters
    EXPECT_EQ(s.optimisation, 2);  // absent: "Senior"
    // WarningLevel=42 leaves the level at -3, the default.
    EXPECT_EQ(s.warningLevel, -3);
    // File2 (b.asm) is the second entry of the list; BP0 names a file the project lacks.
    EXPECT_EQ(p.Breakpoints(), (std::vector<_LINEFLAG>{{8, 1, kBreakpointDisabled}, {0, 0, kBreakpointEnabled}}));
    EXPECT_EQ(p.Watches()[1], (std::vector<_WATCH>{{"v", 0}}));
    // "no bar" lacks the bar and "1 2 3|" has no path, so only File2 gives a window.
    EXPECT_EQ(p.OpenWindows(), (std::vector<OpenWindowRecord>{{2, 1, 1, 1, 1, f + "/a.asm"}}));

    ASSERT_TRUE(p.SaveAndClose());
    auto ini = IniDocument::Load(Prj().string());
    ASSERT_TRUE(ini.ok());
    // GetRaw checks the long values are written out in full.
    EXPECT_EQ(*ini->GetRaw("Project Files", "File2"), longPath + ".c");
    EXPECT_EQ(*ini->GetRaw("Settings", "PostBuildCommand"), longPath);
}

TEST_F(ProjectTest, OpenCommandChecksTheFolderAndKeepsTheSameProject) {
    Write(Prj(), "[Project]\r\nProject=QXW-ICE\r\n");
    // The folder name of the second project contains a double quote.
    fs::path odd = root_ / "my\"work" / "odd.prj";
    Write(odd, "[Project]\r\nProject=QXW-ICE\r\n");
    RecordingHost host;
    CProject p(host, install_);
    ASSERT_TRUE(OpenProject(p, host, Prj()));
    EXPECT_TRUE(host.boxes.empty());
    p.Watches()[0].push_back({"kept", 1});
    // Opening the project already open does nothing, so the unsaved watch stays in memory.
    ASSERT_TRUE(OpenProject(p, host, Prj()));  // the same project: nothing happens
    EXPECT_EQ(p.Watches()[0].size(), 1u);
    // The quoted folder brings up the "ide.10012" message once, and the project still opens.
    ASSERT_TRUE(OpenProject(p, host, odd));  // string 10012, then it opens anyway
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, TextF("ide.10012", "\"", odd.parent_path().c_str()));
    EXPECT_EQ(p.FilePath(), odd);
    // Switching projects closed the first one with its watch written, so a fresh CProject reads it
    // back.
    CProject again(host, install_);
    ASSERT_TRUE(again.Open(Prj()));  // the first project was closed with its watch
    EXPECT_EQ(again.Watches()[0], (std::vector<_WATCH>{{"kept", 1}}));
}

}  // namespace
}  // namespace qx
