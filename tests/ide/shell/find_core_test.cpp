// Find in Files, its history and the output-line jump.
#include <gtest/gtest.h>

#include "common/host/recording_host.h"
#include "common/platform/files.h"
#include "ide/shell/core/find_in_files.h"
#include "ide/shell/core/touch_notice.h"
#include "tests/common/temp_dir.h"

namespace qx {
namespace {

// The third argument makes the match case-sensitive and the fourth asks for a whole word. Only the
// first occurrence is tested, so "abcd abc" fails even though its second "abc" stands alone.
// Blanks and line ends act as boundaries, while ";" and "(" do not.
TEST(FindInFiles, WholeWordTestsTheFirstOccurrenceOnly) {
    EXPECT_TRUE(LineMatches("x abc y", "abc", false, true));
    EXPECT_TRUE(LineMatches("abc", "ABC", false, true));
    EXPECT_FALSE(LineMatches("abc;", "abc", false, true));
    EXPECT_FALSE(LineMatches("(abc)", "abc", false, true));
    EXPECT_FALSE(LineMatches("abcd abc", "abc", false, true));
    EXPECT_FALSE(LineMatches("ABC", "abc", true, false));
    EXPECT_TRUE(LineMatches("xABCx", "abc", false, false));
}

// CollectSearchFiles(folder, group, subfolders). Group 0 takes MAIN.C and also main.c.bak, so the
// choice is not made by the last extension alone. Group 2 takes a.cdb. Hidden files and files in
// hidden folders are left out in both modes, and turning on subfolders adds only sub/deep.asm.
TEST(FindInFiles, GroupsSubFoldersHiddenFilesAndCounts) {
    test::TempDir dir;
    auto write = [&](const std::string& rel, const std::string& text) {
        fs::create_directories((dir.path() / rel).parent_path());
        ASSERT_TRUE(WriteFileAtomic(dir.path() / rel, text));
    };
    write("MAIN.C", "int abc; abc abc\r\nint x;\r\n");
    write("main.c.bak", "abc\n");
    write("a.cdb", "abc\n");
    write("sub/deep.asm", "abc\n");
    write(".hidden.c", "abc\n");
    write(".hid/x.c", "abc\n");
    auto names = [](const std::vector<fs::path>& files) {
        std::vector<std::string> out;
        for (const auto& f : files) out.push_back(f.filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(CollectSearchFiles(dir.path(), 0, false)), (std::vector<std::string>{"MAIN.C", "main.c.bak"}));
    EXPECT_EQ(names(CollectSearchFiles(dir.path(), 2, false)), (std::vector<std::string>{"a.cdb"}));
    EXPECT_EQ(names(CollectSearchFiles(dir.path(), 0, true)), (std::vector<std::string>{"MAIN.C", "deep.asm", "main.c.bak"}));

    RecordingHost host;
    FindInFilesOptions o{"abc", dir.path().string(), 0, false, false, false};
    // Matches are counted per line. MAIN.C's first line holds "abc" three times and counts 1, and
    // main.c.bak adds 1, giving 2. The output shows one line per match plus the summary line: 3
    // lines.
    EXPECT_EQ(FindInFiles(o, host), 2);  // a line holding the text three times counts once
    auto lines = host.LinesOf(OutputList::Find);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "2 occurrence(s) have been found");
    o.text = "nothing";
    RecordingHost none;
    EXPECT_EQ(FindInFiles(o, none), 0);
    // When nothing matches, the return value is 0 and the last output line quotes the searched
    // text.
    EXPECT_EQ(none.LinesOf(OutputList::Find).back(), "can't find string \"nothing\".");
}

TEST(FindInFiles, FoundLinesLeadBackToTheirPlace) {
    test::TempDir dir;
    ASSERT_TRUE(WriteFileAtomic(dir.path() / "a.asm", "nop\n\tmovia 5\n"));
    RecordingHost host;
    FindInFiles({"movia", dir.path().string(), 0, false, false, false}, host);
    auto place = ParseOutputLine(host.LinesOf(OutputList::Find).front());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->path, (dir.path() / "a.asm").string());
    EXPECT_EQ(place->line, 2);
    EXPECT_NE(host.LinesOf(OutputList::Find).front().find(":2:  movia 5"), std::string::npos);  // tab -> blank
}

// The colon after a drive letter is not taken as the separator. A line parses only when digits sit
// between two colons, so "a.c:12" with no colon after the number is rejected, and so are header
// and summary lines.
TEST(OutputLine, Parse) {
    auto p = ParseOutputLine("C:\\work\\a.c:12: error");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->path, "C:\\work\\a.c");
    EXPECT_EQ(p->line, 12);
    p = ParseOutputLine("a.c:12: x");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->path, "a.c");
    EXPECT_FALSE(ParseOutputLine("---------------- Project: x ----------------"));
    EXPECT_FALSE(ParseOutputLine("Error: something: else"));
    EXPECT_FALSE(ParseOutputLine("a.c:12"));
    EXPECT_FALSE(ParseOutputLine("0 Error(s), 0 Warning(s)"));
}

// MoveToTop matches regardless of case. It drops "Two" and puts the given spelling "two" first.
// XDG_CONFIG_HOME points at the temp folder, so the profile written here is not the user's.
// "Count" stores the number of texts, 2, not the folder count.
TEST(FindHistory, MoveToTopAndRoundTrip) {
    std::vector<std::string> list = {"one", "Two", "three"};
    MoveToTop(list, "two");
    EXPECT_EQ(list, (std::vector<std::string>{"two", "one", "three"}));
    test::TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    UserProfile profile(kIdeProfileKey);
    WriteFindHistory(profile, {{"abc", "def"}, {"/p"}});
    FindHistory h = ReadFindHistory(profile);
    EXPECT_EQ(h.texts, (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(h.folders, (std::vector<std::string>{"/p"}));
    EXPECT_EQ(profile.GetInt("SourceEdit\\FindInFiles", "Count", 0), 2);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// The explicit length 34 keeps the bytes after the embedded "\0" in the string. "Touch_LibX_V1" is
// skipped because X is no digit, and the first valid tag gives number "3" and version "12". The
// device list is compared regardless of case and by prefix. The position of the device in the list
// picks MessageN, so qx8k16 gets Message1. Equal versions give "".
TEST(TouchNotice, LibraryVersionAndPublishedMessage) {
    auto lib = FindTouchLibrary(std::string("\x01\x02Touch_LibX_V1 Touch_Lib3_V12\0rest", 34));
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->number, "3");
    EXPECT_EQ(lib->version, "12");
    EXPECT_FALSE(FindTouchLibrary("Touch_Lib3_Vx"));
    auto ini = IniDocument::Parse("[QX8K_Touch3]\nVersion=13\nDevice=QX8K16/QX8K20\nMessage1=update one\nMessage2=update two\n");
    EXPECT_EQ(TouchNoticeText(ini, "QX8K", "qx8k16", *lib), "update one");
    EXPECT_EQ(TouchNoticeText(ini, "QX8K", "QX8K2", *lib), "update two");  // QX8K2 is followed by "0"
    lib->version = "13";
    EXPECT_EQ(TouchNoticeText(ini, "QX8K", "QX8K16", *lib), "");
}

TEST(TouchNotice, LibraryWithoutTextNamedAfterChipAndTouch) {
    test::TempDir dir;
    fs::path lpp = dir.path() / "QX8K16_Touch.lpp";
    ASSERT_TRUE(WriteFileAtomic(lpp, "no tag"));
    ASSERT_TRUE(WriteFileAtomic(dir.path() / "touch.asm", "Touch_Lib1_V2"));  // not a library file
    TouchScan scan = ScanTouchLibraries({lpp.string(), (dir.path() / "touch.asm").string(), "/missing/x.lpp"}, "QX8K16");
    EXPECT_EQ(scan.localNotices, 1);
    EXPECT_TRUE(scan.libraries.empty());
}

// The notice task: the published text passes through lnk/TouchCheck.txt, which is gone after.
TEST(TouchNotice, TaskFetchesComparesAndCleansUp) {
    // Each case fetches exactly "/Touch_Demo_Version.txt" once through the supplied function. A
    // 404 status and a connection error both give "". lnk/TouchCheck.txt is removed whatever the
    // outcome.
    test::TempDir dir;
    const std::string published = "[QX8K_Touch3]\nVersion=13\nDevice=QX8K16\nMessage1=update one\nMessage2=update two\n";
    struct Case {
        const char* name;
        Result<HttpReply> reply;
        const char* version;
        const char* expected;
    };
    const Case cases[] = {
        {"newer version published", HttpReply{200, published}, "12", "update one"},
        {"same version", HttpReply{200, published}, "13", ""},
        {"status not 200", HttpReply{404, published}, "12", ""},
        {"no connection", Error{"connection refused"}, "12", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        TouchTask task{dir.path(), "QX8K", "QX8K16", {"3", c.version}};
        std::string message = RunTouchNoticeTask(task, [&](const std::string& path) {
            asked.push_back(path);
            return c.reply;
        });
        EXPECT_EQ(message, c.expected) << c.name;
        EXPECT_EQ(asked, std::vector<std::string>{"/Touch_Demo_Version.txt"}) << c.name;
        EXPECT_FALSE(fs::exists(dir.path() / "lnk" / "TouchCheck.txt")) << c.name;
    }
    // A check file that cannot be written gives no message.
    test::TempDir blocked;
    // A plain file named "lnk" keeps the lnk folder from being created, so the check file cannot
    // be written.
    ASSERT_TRUE(WriteFileAtomic(blocked.path() / "lnk", "a file, not a folder"));
    TouchTask task{blocked.path(), "QX8K", "QX8K16", {"3", "12"}};
    EXPECT_EQ(RunTouchNoticeTask(task, [&](const std::string&) -> Result<HttpReply> { return HttpReply{200, published}; }), "");
}

}  // namespace
}  // namespace qx
