// The build frame end to end with script tools: the order of steps and lines, the folders a
// build touches, the incremental shortcut, and every way a run can fail.
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "common/platform/text_lines.h"
#include "common/text/text.h"
#include "tests/ide/build/build_fixture.h"

namespace qx::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Uses BuildSandbox as it is; the empty subclass only gives these tests their group name.
class Build : public BuildSandbox {};

// Builds the summary line that ends each build, with the spacing the build prints. For example,
// Summary("DEMO", 1, 0, 0) gives "DEMO" - 1 Error(s)   - 0 Warning(s)   -0 Message(s).
std::string Summary(const char* name, int e, int w, int m) {
    return Format("\"%s\" - %d Error(s)   - %d Warning(s)   -%d Message(s)", name, e, w, m);
}

// A program build of four sources. The .inc gets no line under Compiling... and no assembler run.
// The .ASM in the project, the sub-folder file and the file outside the project each get one. The
// project name is printed upper-cased in the dump and summary lines.
TEST_F(Build, ProgramBuildRunsEveryStepInOrderAndLeavesNoToolChain) {
    PackToolChain();
    fs::create_directories(root.path() / "ext");
    std::string outside = (root.path() / "ext" / "far.asm").string();
    WriteFile(outside, " nop\n");
    auto in = Inputs({Source("main.ASM", " nop\n"), Source("lib/util.asm", " nop\n"), Source("defs.inc", ""), outside});
    in.projectName = "Demo";
    int burnCalls = 0;
    CCodeGenerator gen(host, install);
    // The hook is called with the build's inputs; counting only calls that carry the name Demo
    // proves it receives this build's inputs.
    gen.writeBurnFiles = [&](const BuildInputs& b) {
        burnCalls += b.projectName == "Demo";
        return Status::Ok();
    };
    // The tools are given project-relative paths such as obj/util, yet the working directory must
    // be the same after the build as before.
    fs::path before = fs::current_path();

    EXPECT_EQ(gen.Build(in, BuildMode::ProgramBuild), 0);
    EXPECT_THAT(Lines(), ElementsAre("---------------- Project: Demo ----------------", "Compiling...", "main.ASM",
                                     "lib/util.asm", outside, "Linking...", "Dump file from 'DEMO'...",
                                     Summary("DEMO", 0, 0, 0)));
    EXPECT_EQ(burnCalls, 1);
    EXPECT_EQ(fs::current_path(), before);
    // The assembler got the relative, sub-folder and full paths, each as one argument.
    const fs::path t = gen.ToolFolder();
    EXPECT_EQ(t.filename(), "mcu");
    EXPECT_EQ(t.parent_path().parent_path(), docs);
    // The script tool writes one argument per line, so this compares the whole command line
    // exactly: the chip option, the fixed flags, the include folder inside the unpacked tool
    // chain, the object stem without .o, and the source relative to the project.
    EXPECT_EQ(ReadFile(project / "obj" / "util.args"),
              "-pQX8F01\n-i\n-c\n-r\ndec\n-I" + (t / "header").string() + "\n-o\nobj/util\nlib/util.asm\n");
    // A source outside the project keeps its full path.
    EXPECT_THAT(ReadFile(project / "obj" / "far.args"), HasSubstr("\n" + outside + "\n"));
    EXPECT_TRUE(fs::exists(project / "output" / "Demo.hex"));
    // Build.bat holds only the last step run, the dump of output/Demo.cof, ending in CRLF.
    EXPECT_EQ(ReadFile(project / "obj" / "Build.bat"),
              (t / "bina" / "qxvo.dll").string() + " output/Demo.cof >output/Demo.cofv 2>&1\r\n");
    // The folder ext that holds the outside source is the only extra top-level entry allowed.
    ExpectOnlyProjectTouched({"docs", "ext", "install", "proj"});
}

// A build unpacks only the tools its kind runs: the first program of each kind lists {T} as it
// finds it while the build runs (how the build goes on after that does not matter here).
TEST_F(Build, ToolChainHoldsOnlyWhatTheProjectKindRuns) {
    // Each tool replaced by this script lists the files of {T} (the folder above bina or bin) into
    // the project and then fails, so only the unpack before the first program is observed.
    constexpr const char* kLister = "#!/bin/sh\n(cd \"$(dirname \"$0\")/..\" && find . -type f) > obj/toolchain.list\nexit 1\n";
    PackToolChain(0755, true,
                  {{"bina/qxasm.dll", kLister}, {"bina/qxcc.dll", kLister}, {"bina/qxcc_a.dll", kLister},
                   {"bina/qxcc_b.dll", kLister}, {"bina/qxcc_840.dll", kLister}, {"bin/xc8.exe", kLister},
                   {"sdcc/bin/sdcc", "#!/bin/sh\n"}, {"sdcc/share/sdcc/include/pic14/pic16f887.h", ""},
                   {"sdcc/share/sdcc/include/pic16/pic18f4550.h", ""}, {"sdcc/share/sdcc/lib/pic14/libc.lib", ""},
                   {"sdcc/share/sdcc/lib/pic16/libc18f.lib", ""},
                   {"inc/qx.h", "// 1\n// 2\n// 3\n"}, {"liba/QX8F01.lib", "lib\n"}});
    // Every kind of build gets these eight files; the cases differ only in the compiler files
    // added beyond them.
    const std::vector<std::string> common = {"./bina/qxasm.dll", "./bina/qxlib.exe",  "./bina/qxlink.dll",
                                             "./bina/qxvo.dll",  "./header/QX.INC",   "./inc/qx.h",
                                             "./liba/QX8F01.lib", "./lkr/QX8F01.lkr"};
    const std::string sdcc = "./sdcc/bin/sdcc", h14 = "./sdcc/share/sdcc/include/pic14/pic16f887.h",
                      h16 = "./sdcc/share/sdcc/include/pic16/pic18f4550.h", lib14 = "./sdcc/share/sdcc/lib/pic14/libc.lib",
                      lib16 = "./sdcc/share/sdcc/lib/pic16/libc18f.lib";
    // As the labels show, projectType 1 is assembly and 2 is C. For assembly, cCompiler and cType
    // add nothing. For C, cType 3 picks bin/xc8.exe with the pic16 header and library even when
    // cCompiler is 1, while cCompiler 2 with cType 0 picks it with the pic14 set.
    struct Case {
        const char* what;
        int projectType, cCompiler, cType;
        std::string source;
        std::vector<std::string> more;  // beyond the common part
    } cases[] = {
        {"assembly", 1, 1, 0, "main.asm", {}},
        {"assembly, chip of the PIC18 C type", 1, 2, 3, "main.asm", {}},
        {"old compiler, C type 0", 2, 1, 0, "main.c", {"./bina/qxcc.dll", sdcc, h14}},
        {"old compiler, C type 1", 2, 1, 1, "main.c", {"./bina/qxcc_a.dll", sdcc, h14}},
        {"old compiler, C type 4", 2, 1, 4, "main.c", {"./bina/qxcc_840.dll", sdcc, h14}},
        {"XC8, PIC14 mode", 2, 2, 0, "main.c", {"./bin/xc8.exe", sdcc, h14, lib14}},
        {"XC8, PIC18 mode", 2, 1, 3, "main.c", {"./bin/xc8.exe", sdcc, h16, lib16}},
    };
    for (const auto& c : cases) {
        auto in = Inputs({Source(c.source, "")});
        in.projectType = c.projectType;
        in.cCompiler = c.cCompiler;
        in.cType = c.cType;
        CCodeGenerator gen(host, install);
        // Removing the previous list makes a case whose lister never ran read as <missing>,
        // instead of passing on the previous case's list.
        fs::remove(project / "obj" / "toolchain.list");
        (void)gen.Build(in, BuildMode::ProgramBuild);
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), c.more.begin(), c.more.end());
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> listed;
        // Empty lines are dropped so a trailing newline does not add an element to the comparison.
        for (const auto& line : SplitLines(ReadFile(project / "obj" / "toolchain.list")))
            if (!line.empty()) listed.push_back(line);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected) << c.what;
    }
    ExpectOnlyProjectTouched();
}

TEST_F(Build, LinkCommandLineKeepsItsBlanks) {
    PackToolChain();
    auto in = Inputs({Source("a.asm", ""), Source("b.ASM", "")});
    CCodeGenerator gen(host, install);
    // Prepare and Link are called without Build. Here the tool folder is docs/mcu itself, so the
    // linker script is placed there by hand.
    gen.Prepare(in);
    fs::create_directories(docs / "mcu" / "lkr");
    WriteFile(docs / "mcu" / "lkr" / "QX8F01.lkr", "");
    gen.Link();
    std::string t = (docs / "mcu").string();
    // The linker path is quoted, object names come from the source stems whatever the case of the
    // extension (b.ASM gives obj/b.o), and the doubled blanks and the missing CRLF are kept byte
    // for byte.
    EXPECT_EQ(ReadFile(project / "obj" / "Build.bat"), "\"" + t + "/bina/qxlink.dll\" -m -c obj/a.o obj/b.o  -o output/demo -s " +
                                                          t + "/lkr/QX8F01.lkr  >obj/Build.out  2>&1");
    // Removed by hand because no build unpacked it, and ExpectOnlyProjectTouched is not called in
    // this test.
    fs::remove_all(docs / "mcu");
}

TEST_F(Build, MissingPacketStopsAfterCleaningOutput) {
    for (const char* f : {"OTHER.HEX", "demo.hex", "DEMO.QXW", "demo.bw", "demo.qxp", "notes.txt", "demo.lst"})
        WriteFile(project / "output" / f, "x");
    fs::create_directories(project / "output" / "keep.dir");
    WriteFile(project / "obj" / "old.o", "x");
    CCodeGenerator gen(host, install);
    // -1 marks a build stopped before any tool ran; the third line names the install folder.
    EXPECT_EQ(gen.Build(Inputs({Source("main.asm", "")}), BuildMode::ProgramBuild), -1);
    EXPECT_THAT(Lines(), ElementsAre("---------------- Project: demo ----------------", "Missing compilation library file!",
                                     install.string() + " holds no mcu.packet."));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(project / "output")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"OTHER.HEX", "keep.dir"}));
    EXPECT_FALSE(fs::exists(project / "obj" / "old.o"));

    // A packet that is not a sealed archive gives the same message as a missing one.
    WriteFile(install / "mcu.packet", "not a sealed archive");  // corrupt
    host.lines.clear();
    EXPECT_EQ(gen.Build(Inputs({Source("main.asm", "")}), BuildMode::ProgramBuild), -1);
    EXPECT_THAT(Lines(), Contains("Missing compilation library file!"));
    ExpectOnlyProjectTouched();
}

// Whatever already occupies docs/mcu, the build unpacks into a private folder of its own below
// docs and leaves that entry as it was.
TEST_F(Build, ToolChainGoesIntoAPrivateFolderWhateverIsInTheWay) {
    PackToolChain();
    WriteFile(root.path() / "outside" / "keep.txt", "x");
    // A private folder dated 48 hours back is removed by a build, while one just created is left
    // alone; both are checked after the loop.
    const fs::path stale = docs / ".qx-toolchain-OLD123";
    WriteFile(stale / "mcu" / "bina" / "qxasm.dll", "left by a killed build");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(48));
    const fs::path fresh = docs / ".qx-toolchain-NEW123";  // another build that runs now
    fs::create_directories(fresh);
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a link to another folder", [&] { fs::create_directory_symlink(root.path() / "outside", docs / "mcu"); }},
        {"a dangling link", [&] { fs::create_symlink(root.path() / "nowhere", docs / "mcu"); }},
        {"a file left by a cut-off unpack", [&] { WriteFile(docs / "mcu", "stale"); }},
        {"a folder of someone else's", [&] { WriteFile(docs / "mcu" / "bina" / "qxasm.dll", "old"); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(docs / "mcu");
        c.make();
        host.lines.clear();
        CCodeGenerator gen(host, install);
        fs::perms folderMode{};
        // The hook runs while the tool chain is still unpacked, so it can read the private
        // folder's mode, which must be owner-only (0700).
        gen.writeBurnFiles = [&](const BuildInputs&) {
            folderMode = fs::status(gen.ToolFolder().parent_path()).permissions();
            return Status::Ok();
        };
        EXPECT_EQ(gen.Build(Inputs({Source("main.asm", " nop\n")}), BuildMode::ProgramBuild), 0) << c.what;
        EXPECT_EQ(Lines().back(), Summary("DEMO", 0, 0, 0)) << c.what;
        EXPECT_EQ(folderMode, fs::perms::owner_all) << c.what;
        // After the build the private folder is gone.
        EXPECT_FALSE(fs::exists(gen.ToolFolder().parent_path())) << c.what;
        // Nothing was written through the link, and what was in the way is still there.
        EXPECT_EQ(std::distance(fs::directory_iterator(root.path() / "outside"), fs::directory_iterator()), 1) << c.what;
        // symlink_status is used so that a dangling link still counts as present.
        EXPECT_TRUE(fs::exists(fs::symlink_status(docs / "mcu"))) << c.what;
    }
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    fs::remove_all(docs / "mcu");
    // fresh was created empty, so a plain remove deletes it.
    fs::remove(fresh);
    ExpectOnlyProjectTouched({"docs", "install", "proj", "outside"});
}

TEST_F(Build, UnusableToolChainFolderOrArchiveSaysWhy) {
    PackToolChain();
    ::unsetenv("QX_DOCUMENTS_DIR");
    ::setenv("QX_DOCUMENTS_DIR", (project / "main.asm" / "docs").c_str(), 1);  // below a file
    CCodeGenerator gen(host, install);
    EXPECT_EQ(gen.Build(Inputs({Source("main.asm", "")}), BuildMode::ProgramBuild), -1);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Missing compilation library file!");
    EXPECT_THAT(lines[2], HasSubstr("Not a directory"));
    ::setenv("QX_DOCUMENTS_DIR", docs.c_str(), 1);

    // An archive without the "mcu" folder names the archive.
    WriteFile(root.path() / "staging" / "other" / "x.txt", "x");
    // Repacks the install with an archive holding only other/, so unpacking succeeds but no mcu
    // folder is found.
    ASSERT_TRUE(PackSealedArchive(root.path() / "staging", install / "mcu.packet").ok());
    fs::remove_all(root.path() / "staging");
    host.lines.clear();
    EXPECT_EQ(gen.Build(Inputs({Source("main.asm", "")}), BuildMode::ProgramBuild), -1);
    EXPECT_THAT(Lines().back(), HasSubstr("holds no \"mcu\" folder"));
    ExpectOnlyProjectTouched();
}

// The counts in the summary come from the Error and Warning lines the assembler prints. Both cases
// with messages return 2 and skip the link. In an assembly build a warning stops it just as an
// error does.
TEST_F(Build, CompileMessagesDecideWhetherTheLinkRuns) {
    PackToolChain();
    struct Case {
        std::string text;
        int result, errors, warnings;
    } cases[] = {
        {" nop ; ERRORLINE\n nop\n nop ; WARNLINE\n", 2, 1, 1},
        {" nop ; WARNLINE\n nop ; WARNLINE\n", 2, 0, 2},  // warnings alone stop an assembly build
        {" nop\n", 0, 0, 0},
    };
    for (const auto& c : cases) {
        host.lines.clear();
        CCodeGenerator gen(host, install);
        std::string src = Source("main.asm", c.text);
        EXPECT_EQ(gen.Build(Inputs({src}), BuildMode::ProgramBuild), c.result);
        auto lines = Lines();
        EXPECT_EQ(lines.back(), Summary("DEMO", c.errors, c.warnings, 0));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Linking..."), c.result == 0 ? 1 : 0);
        if (c.errors) {
            // The file name in the message stays as the assembler printed it, relative to the
            // project.
            EXPECT_THAT(lines, Contains("main.asm:1: Error: bad instruction"));
        }
    }
    ExpectOnlyProjectTouched();
}

TEST_F(Build, LinkErrorsAndMissingScript) {
    // Packing without the linker script makes the build report the script's path as missing, count
    // it as one error and return -1.
    PackToolChain(0755, false);
    CCodeGenerator gen(host, install);
    EXPECT_EQ(gen.Build(Inputs({Source("main.asm", "")}), BuildMode::ProgramBuild), -1);
    std::string script = (gen.ToolFolder() / "lkr" / "QX8F01.lkr").string();
    EXPECT_THAT(Lines(), Contains(script + " : No such file or directory"));
    EXPECT_EQ(Lines().back(), Summary("DEMO", 1, 0, 0));  // a link without its script failed

    // Repacking replaces the packet with one that holds the script. A linker that exits with
    // failure then gives result 1, and its printed line counts as the error.
    PackToolChain();
    WriteFile(project / "lnkerror", "");
    host.lines.clear();
    EXPECT_EQ(gen.Build(Inputs({Source("main.asm", "")}), BuildMode::ProgramBuild), 1);
    EXPECT_THAT(Lines(), Contains("LINKERROR: unresolved symbol"));
    EXPECT_EQ(Lines().back(), Summary("DEMO", 1, 0, 0));
    ExpectOnlyProjectTouched();
}

TEST_F(Build, HangingToolIsKilledAtItsLimitAndTheBuildGoesOn) {
    PackToolChain();
    CCodeGenerator gen(host, install);
    // The assembler script sleeps 30 s on HANG, and the check after the build allows 15 s, so the
    // 400 ms limit must be what ends the run.
    gen.limits.toolMs = 400;
    auto start = std::chrono::steady_clock::now();
    int result = gen.Build(Inputs({Source("slow.asm", " HANG ERRORLINE\n"), Source("ok.asm", "")}), BuildMode::ProgramBuild);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    // The killed run's output is not read, so its error does not count; the link still runs.
    EXPECT_EQ(result, 0);
    EXPECT_THAT(Lines(), Contains("Linking..."));
    // The killed run never wrote slow.o, while the next source was still compiled.
    EXPECT_FALSE(fs::exists(project / "obj" / "slow.o"));
    EXPECT_TRUE(fs::exists(project / "obj" / "ok.o"));
    ExpectOnlyProjectTouched();
}

TEST_F(Build, ToolThatCannotStartShowsTheBoxAndTheMissingImageIsAnError) {
    // Tools packed without the execute bit cannot start. At least two boxes appear, the first one
    // about the assembler with the Error icon.
    PackToolChain(0644);
    CCodeGenerator gen(host, install);
    EXPECT_EQ(gen.Build(Inputs({Source("a.asm", ""), Source("b.asm", "")}), BuildMode::ProgramBuild), 1);
    ASSERT_GE(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].text, "Can't Launch Assembler");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);
    // With no hex produced, the checksum step fails and the missing image counts as the single
    // error, giving result 1.
    EXPECT_THAT(Lines(), Contains("Calculate Checksum Error."));
    EXPECT_THAT(Lines(), Contains("Error: cannot open " + (project / "output" / "demo.hex").string() +
                                  ": No such file or directory"));
    EXPECT_EQ(Lines().back(), Summary("DEMO", 1, 0, 0));
    ExpectOnlyProjectTouched();
}

TEST_F(Build, OutputThatCannotBeStoredIsAnErrorAndStillShown) {
    PackToolChain();
    // A folder in the way of obj/main.err and of the dump: neither file can be written.
    fs::create_directories(project / "obj" / "main.err");
    CCodeGenerator gen(host, install);
    EXPECT_EQ(gen.Build(Inputs({Source("main.asm", " nop ; WARNLINE\n")}), BuildMode::ProgramBuild), 2);
    EXPECT_THAT(Lines(), Contains(HasSubstr("main.asm:1: Warning: odd instruction")));  // kept from memory
    EXPECT_THAT(Lines(), Contains(HasSubstr("Error: cannot replace " + (project / "obj" / "main.err").string())));
    EXPECT_EQ(Lines().back(), Summary("DEMO", 1, 1, 0));
    fs::remove(project / "obj" / "main.err");

    host.lines.clear();
    // A folder at output/demo.cofv blocks the dump's output: the result is 1 and the Dump line is
    // not printed.
    fs::create_directories(project / "output" / "demo.cofv");
    EXPECT_EQ(gen.Build(Inputs({Source("main.asm", "")}), BuildMode::ProgramBuild), 1);
    EXPECT_THAT(Lines(), Contains(HasSubstr("Error: cannot replace " + (project / "output" / "demo.cofv").string())));
    EXPECT_THAT(Lines(), ::testing::Not(Contains("Dump file from 'DEMO'...")));
    EXPECT_EQ(Lines().back(), Summary("DEMO", 1, 0, 0));
    fs::remove(project / "output" / "demo.cofv");
    ExpectOnlyProjectTouched();
}

TEST_F(Build, BurnFileThatCannotBeWrittenFailsTheBuild) {
    PackToolChain();
    CCodeGenerator gen(host, install);
    // A failing hook turns a clean build into result 1. The summary without errors is printed
    // first, then the hook's message, then a second summary counting one error.
    gen.writeBurnFiles = [](const BuildInputs&) { return Status::Fail("cannot write output/demo.qxw: No space left on device"); };
    EXPECT_EQ(gen.Build(Inputs({Source("main.asm", "")}), BuildMode::ProgramBuild), 1);
    auto lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], Summary("DEMO", 0, 0, 0));
    EXPECT_EQ(lines[lines.size() - 2], "Error: cannot write output/demo.qxw: No space left on device");
    EXPECT_EQ(lines.back(), Summary("DEMO", 1, 0, 0));

    // The up-to-date shortcut reports it the same way and leaves the project to be built again.
    bool ok = true;
    // The recorded time matches the file, so only the hook's failure can make the shortcut return
    // 1 and clear ok.
    FileTimes times{{(project / "main.asm").string(), fs::last_write_time(project / "main.asm")}};
    host.lines.clear();
    EXPECT_EQ(gen.IncrementalBuild(Inputs({(project / "main.asm").string()}), ok, times), 1);
    EXPECT_FALSE(ok);
    EXPECT_THAT(Lines(), Contains("Error: cannot write output/demo.qxw: No space left on device"));
    ExpectOnlyProjectTouched();
}

TEST_F(Build, UnwritableObjFolderStopsTheCompile) {
    PackToolChain();
    // A folder in the batch file's place cannot be written, not even by root; a read-only obj
    // folder stops others.
    fs::create_directories(project / "obj" / "Build.bat");
    ::chmod((project / "obj").c_str(), 0555);
    CCodeGenerator gen(host, install);
    int result = gen.Build(Inputs({Source("a.asm", "")}), BuildMode::ProgramBuild);
    ::chmod((project / "obj").c_str(), 0755);
    EXPECT_EQ(result, -1);
    ASSERT_EQ(host.boxes.size(), 1u);
    // The box text ends with the path of the batch file that could not be written.
    EXPECT_EQ(host.boxes[0].text, "Build project error! " + (project / "obj" / "Build.bat").string());
    EXPECT_THAT(Lines(), Contains(::testing::AllOf(HasSubstr("Error: "), HasSubstr((project / "obj" / "Build.bat").string()))));
    EXPECT_EQ(Lines().back(), Summary("DEMO", 1, 0, 0));
    ExpectOnlyProjectTouched();
}

TEST_F(Build, OddFileNamesOnlyEverReachTheNamedTool) {
    PackToolChain();
    // The name holds shell characters and a literal %%. It must reach the assembler as one
    // argument, and none of the files a shell would make from it may appear.
    const std::string odd = "a b;$(touch pwned)&`touch pwned2`|x>y 100%%.asm";
    CCodeGenerator gen(host, install);
    EXPECT_EQ(gen.Build(Inputs({Source(odd, " nop\n")}, "my proj"), BuildMode::ProgramBuild), 0);
    // Dropping .asm gives the object stem the assembler was given.
    std::string stem = odd.substr(0, odd.size() - 4);
    EXPECT_EQ(ReadFile(project / "obj" / (stem + ".args")).substr(0, 9), "-pQX8F01\n");
    EXPECT_THAT(ReadFile(project / "obj" / (stem + ".args")), HasSubstr("\nobj/" + stem + "\n" + odd + "\n"));
    // A project name with a blank still names the hex.
    EXPECT_TRUE(fs::exists(project / "output" / "my proj.hex"));
    for (const char* f : {"pwned", "pwned2", "y", "x"}) EXPECT_FALSE(fs::exists(project / f)) << f;

    // A name the command line cannot hold is refused before anything runs.
    host.lines.clear();
    // A quote cannot be carried in a batch argument, so the build returns -1 and its last line
    // names the file.
    EXPECT_EQ(gen.Build(Inputs({Source("q\"uote.asm", "")}), BuildMode::ProgramBuild), -1);
    EXPECT_THAT(Lines().back(), HasSubstr("q\"uote.asm"));
    ExpectOnlyProjectTouched();
}

// IncrementalBuild takes the shortcut, which prints only Compilation completed!, when ok is true,
// every source's recorded time matches and the hex exists. Otherwise it runs a full build, which
// sets ok and records the times. The hook runs both ways: after one full build and one shortcut,
// burnCalls is 2.
TEST_F(Build, IncrementalBuildSkipsTheToolsOnlyWhenNothingChanged) {
    PackToolChain();
    std::string src = Source("main.asm", " nop\n");
    auto in = Inputs({src});
    CCodeGenerator gen(host, install);
    int burnCalls = 0;
    gen.writeBurnFiles = [&](const BuildInputs&) {
        ++burnCalls;
        return Status::Ok();
    };
    bool ok = false;
    FileTimes times;
    auto build = [&] {
        host.lines.clear();
        return gen.IncrementalBuild(in, ok, times);
    };
    auto upToDate = [&] { return Lines() == std::vector<std::string>{"Compilation completed!"}; };

    times[src] = fs::last_write_time(src);  // recorded when the project is opened
    EXPECT_EQ(build(), 0);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(upToDate());
    EXPECT_EQ(build(), 0);
    EXPECT_TRUE(upToDate());
    EXPECT_EQ(burnCalls, 2);

    times.clear();  // a file without a recorded time counts as changed
    EXPECT_EQ(build(), 0);
    EXPECT_FALSE(upToDate());
    EXPECT_EQ(build(), 0);
    EXPECT_TRUE(upToDate());

    // A modification time moved 5 s forward counts as a change.
    fs::last_write_time(src, fs::last_write_time(src) + std::chrono::seconds(5));
    EXPECT_EQ(build(), 0);
    EXPECT_FALSE(upToDate());
    EXPECT_EQ(build(), 0);
    EXPECT_TRUE(upToDate());

    // A missing hex forces a full build even when the times match.
    fs::remove(project / "output" / "demo.hex");
    EXPECT_EQ(build(), 0);
    EXPECT_FALSE(upToDate());

    // This full build sets ok true again for the next call.
    ok = false;  // after a failed build (or a changed setting) always a full build
    EXPECT_EQ(build(), 0);
    EXPECT_FALSE(upToDate());
    ExpectOnlyProjectTouched();
}

// A library of one object is built by a copy command written into Build.bat, followed by the
// copy's own message, and ends as demo.o.
TEST_F(Build, LibraryOfOneObjectIsACopyAndOfMoreTheLibrarian) {
    PackToolChain();
    CCodeGenerator gen(host, install);
    EXPECT_EQ(gen.Build(Inputs({Source("one.asm", "")}), BuildMode::LibraryBuild), 0);
    EXPECT_EQ(ReadFile(project / "output" / "demo.o"), "object one.asm\n");
    EXPECT_THAT(Lines(), Contains("        1 file(s) copied."));
    EXPECT_EQ(ReadFile(project / "obj" / "Build.bat"), "copy obj/one.o output/demo.o >obj/Build.out  2>&1");

    host.lines.clear();
    WriteFile(project / "extra.O", "user object\n");
    // With two objects the librarian joins them in list order into demo.A; the user's own extra.O
    // is taken as it is.
    EXPECT_EQ(gen.Build(Inputs({Source("one.asm", ""), (project / "extra.O").string()}), BuildMode::LibraryBuild), 0);
    EXPECT_EQ(ReadFile(project / "output" / "demo.A"), "object one.asm\nuser object\n");
    EXPECT_EQ(Lines().back(), Summary("DEMO", 0, 0, 0));
    ExpectOnlyProjectTouched();
}

// Listing and error files go only when named after a source, so MAIN.LST goes for main.asm while
// other.lst stays. Files named after the project go in any case, as DEMO.cofv shows, and the
// contents of obj go. A .o listed as a source, user.o, stays.
TEST_F(Build, CleanDeletesOnlyTheProjectsOwnProducts) {
    for (const char* f : {"main.err", "MAIN.LST", "demo.o", "obj/d.o", "output/demo.hex", "output/DEMO.cofv", "user.o",
                          "main.asm", "output/OTHER.hex", "other.lst", "notes.txt", "output/main.lst"})
        WriteFile(project / f, "x");
    CCodeGenerator::Clean(project, "demo", {(project / "user.o").string(), (project / "main.asm").string()});
    for (const char* gone : {"main.err", "MAIN.LST", "demo.o", "obj/d.o", "output/demo.hex", "output/DEMO.cofv", "output/main.lst"})
        EXPECT_FALSE(fs::exists(project / gone)) << gone;
    for (const char* kept : {"user.o", "main.asm", "output/OTHER.hex", "other.lst", "notes.txt"})
        EXPECT_TRUE(fs::exists(project / kept)) << kept;
}

// A link inside the tree is removed as a link; the folder it points to keeps its file.
TEST_F(Build, DeleteFolderTreeNeverFollowsLinks) {
    WriteFile(root.path() / "outside" / "keep.txt", "x");
    WriteFile(docs / "mcu" / "a" / "b" / "c.txt", "x");
    fs::create_directory_symlink(root.path() / "outside", docs / "mcu" / "a" / "link");
    CCodeGenerator::DeleteFolderTree(docs / "mcu");
    EXPECT_FALSE(fs::exists(docs / "mcu"));
    EXPECT_TRUE(fs::exists(root.path() / "outside" / "keep.txt"));
}

}  // namespace
}  // namespace qx::test
