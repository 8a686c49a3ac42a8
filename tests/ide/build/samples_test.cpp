// The sample installation's projects built with the family tool chain, as the IDE builds them:
// the samples build silently into output/, and fixture variants of them make each check fire.
// Skipped when the sample installation has not been built.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <regex>

#include "common/hex/intel_hex.h"
#include "common/settings/settings.h"
#include "ide/build/build_state.h"
#include "ide/build/codepage.h"
#include "ide/debuginfo/function_index.h"
#include "common/text/text.h"
#include "tests/common/small_disk.h"
#include "tests/ide/build/build_fixture.h"

extern char** environ;

namespace qx::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

const fs::path kSample = QX_SAMPLE_DIR;

class Samples : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kSample / "mcu.packet") || !fs::exists(kSample / "samples" / "FarJump"))
            GTEST_SKIP() << "the sample installation (mcu.packet, samples/) is not built in " << kSample;
        fs::create_directories(root.path() / "docs");
        ::setenv("QX_DOCUMENTS_DIR", (root.path() / "docs").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);
        install = kSample;
    }

    // A private copy of the installation, for fixtures that change a chip's description.
    void CopyInstallation() {
        install = root.path() / "install";
        fs::copy(kSample, install, fs::copy_options::recursive);
    }

    fs::path CopySample(const std::string& name) {
        EXPECT_FALSE(CopySources(kSample / "samples" / name, root.path() / name));
        return root.path() / name;
    }

    // A sample's own files without what an earlier build left beside them (./run.sh builds the
    // installed samples in place): every test starts from sources only.
    static std::error_code CopySources(const fs::path& from, const fs::path& to) {
        std::error_code ec;
        fs::create_directories(to, ec);
        for (const auto& entry : fs::directory_iterator(from, ec)) {
            const std::string leaf = entry.path().filename().string();
            if (leaf == "obj" || leaf == "lnk" || leaf == "output") continue;
            fs::copy(entry.path(), to / leaf, fs::copy_options::recursive, ec);
            if (ec) break;
        }
        return ec;
    }

    static void Replace(const fs::path& file, const std::string& from, const std::string& to) {
        std::string text = *ReadFileBytes(file);
        std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        ASSERT_TRUE(WriteFileAtomic(file, text).ok());
    }

    static std::string ReadText(const fs::path& file) {
        auto bytes = ReadFileBytes(file);
        return bytes ? *bytes : std::string();
    }

    static int LineOf(const fs::path& file, const std::string& text) {
        auto lines = SplitLines(*ReadFileBytes(file));
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return static_cast<int>(i + 1);
        return -1;
    }

    int Build(const std::string& name, fs::path dir = {}) {
        if (dir.empty()) dir = root.path() / name;
        CProject project(host, install);
        EXPECT_TRUE(project.Open(dir / (name + ".prj")));
        auto settings = ReadSettings(install);
        EXPECT_TRUE(settings.ok());
        CCodeGenerator gen(host, install);
        return gen.IncrementalBuild(project, settings.ok() ? settings->cfg : ChipCfg{});
    }

    std::vector<std::string> Lines() const { return host.LinesOf(OutputList::Build); }

    TempDir root;
    fs::path install;
    RecordingHost host;
};

TEST_F(Samples, EverySampleBuildsSilentlyIntoOutput) {
    for (const std::string name : {"Blink14", "Counter16", "FarJump", "Thermo16", "Sweep18"}) {
        host.lines.clear();
        fs::path dir = CopySample(name);
        EXPECT_EQ(Build(name), 0) << name;
        // The range check compares the image's byte addresses (2 x word address) with the
        // chip's ROM Space, so a description must give Space in byte addresses.
        for (const auto& line : Lines())
            EXPECT_THAT(line, ::testing::Not(HasSubstr("Error["))) << name << ": is [ROM] Space in byte addresses?";
        EXPECT_THAT(Lines(), Contains(Format("\"%s\" - 0 Error(s)   - 0 Warning(s)   -0 Message(s)",
                                             ToUpperAscii(name).c_str())));
        for (const char* ext : {".hex", ".cof", ".cofv", ".lst", ".qxw", ".BW", ".QXP"})
            EXPECT_TRUE(fs::exists(dir / "output" / (name + ext))) << name << ext;
        EXPECT_FALSE(fs::exists(root.path() / "docs" / "mcu"));
    }
}

// A build on a disk with too little room either fails with an error that names the file and
// the reason, or succeeds with every product whole: sizes are tried from almost nothing up to
// the first success.
TEST_F(Samples, ABuildOnAFullDiskFailsWithTheReasonOrLeavesEveryProductWhole) {
    const std::string name = "Blink14";
    CopySample(name);
    ASSERT_EQ(Build(name), 0);
    const char* products[] = {".hex", ".cofv", ".qxw", ".QXP"};
    std::map<std::string, std::string> whole;
    for (const char* ext : products) whole[ext] = *ReadFileBytes(root.path() / name / "output" / (name + ext));
    const fs::path disk = root.path() / "disk";
    const fs::path report = root.path() / "report.txt";
    fs::create_directories(disk);
    enum { kWhole = 0, kReasonNamed = 1, kProjectTooLarge = 2, kSilentFailure = 3, kCutProduct = 4 };
    bool succeeded = false, failedWithReason = false;
    for (std::size_t kib = 8; kib <= 4096 && !succeeded; kib += 8) {
        int rc = RunOnSmallDisk(disk, kib << 10, [&] {
            if (CopySources(kSample / "samples" / name, disk / name)) return kProjectTooLarge;
            host.lines.clear();
            int result = Build(name, disk / name);
            std::string text;
            for (const auto& line : Lines()) text += line + "\n";
            (void)WriteFileAtomic(report, text);
            if (result != 0) {
                // A line that counts as an error names the file and the reason.
                bool named = false;
                for (const auto& line : Lines())
                    named = named || (line.find("Error") != std::string::npos &&
                                      line.find("/") < line.find(": No space left on device"));
                named = named && Lines().back().find(" - 0 Error(s)") == std::string::npos;
                return named ? kReasonNamed : kSilentFailure;
            }
            // The burn files carry the time of the build: those are compared by size.
            for (const char* ext : products)
                if (auto bytes = ReadFileBytes(disk / name / "output" / (name + ext));
                    !bytes || (ext[1] == 'h' || ext[1] == 'c' ? *bytes != whole[ext] : bytes->size() != whole[ext].size()))
                    return kCutProduct;
            return kWhole;
        });
        if (rc == kNoSmallDisk) GTEST_SKIP() << "this system allows no tmpfs mount in a namespace";
        if (rc == kProjectTooLarge) continue;
        ASSERT_TRUE(rc == kWhole || rc == kReasonNamed) << kib << " KiB: " << rc << "\n" << ReadText(report);
        succeeded = rc == kWhole;
        failedWithReason = failedWithReason || rc == kReasonNamed;
    }
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(failedWithReason);
}

// qxcli build killed while a tool runs: the tool ends with it instead of writing on into a
// build nobody waits for.
TEST_F(Samples, AKilledBuildLeavesNoToolRunning) {
    if (!fs::exists(kSample / "qxcli")) GTEST_SKIP() << "qxcli is not built";
    const fs::path install = root.path() / "install", pidFile = root.path() / "tool.pid";
    fs::create_directories(install);
    for (const char* entry : {"Bin", "Device", "Pats", "Version.TXT"})
        fs::create_symlink(kSample / entry, install / entry);
    const fs::path stage = root.path() / "stage";
    fs::create_directories(stage / "mcu" / "bina");
    std::ofstream(stage / "mcu" / "bina" / "qxasm.dll") << "#!/bin/sh\necho $$ > " << pidFile.string() << "\nexec sleep 60\n";
    fs::permissions(stage / "mcu" / "bina" / "qxasm.dll", fs::perms::owner_all);
    ASSERT_TRUE(PackSealedArchive(stage, install / "mcu.packet").ok());
    CopySample("Blink14");

    std::vector<std::string> args = {(kSample / "qxcli").string(), "--install", install.string(), "rebuild",
                                      (root.path() / "Blink14" / "Blink14.prj").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t cli = 0;
    ASSERT_EQ(posix_spawn(&cli, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 2000 && ReadText(pidFile).find('\n') == std::string::npos; ++i) ::usleep(10000);
    const std::string pidText = ReadText(pidFile);
    ::kill(cli, SIGKILL);
    ::waitpid(cli, nullptr, 0);
    ASSERT_NE(pidText.find('\n'), std::string::npos) << "the tool never started";
    const pid_t tool = std::stoi(pidText);
    auto gone = [tool] {  // a zombie waiting for init counts as gone
        std::ifstream stat("/proc/" + std::to_string(tool) + "/stat");
        std::string number, name, state;
        return !(stat >> number >> name >> state) || state == "Z" || state == "X";
    };
    for (int i = 0; i < 200 && !gone(); ++i) ::usleep(10000);
    EXPECT_TRUE(gone());
    if (!gone()) ::kill(tool, SIGKILL);
}

TEST_F(Samples, SkipBeforeAFarJumpGivesError10001AndNoLink) {
    fs::path dir = CopySample("FarJump");
    Replace(dir / "main.asm", "near_work:\n", "near_work:\n        JBTS0   STATUS,2\n        ; why not\n\n        AGOTO   start\n");
    EXPECT_EQ(Build("FarJump"), 1);
    int line = LineOf(dir / "main.asm", "JBTS0");
    EXPECT_THAT(Lines(), Contains((dir / "main.asm").string() + ":" + std::to_string(line) +
                                  ":Error[10001] There cannot be a jump instruction before the AGOTO or ACALL instruction"));
    EXPECT_THAT(Lines(), ::testing::Not(Contains("Linking...")));
}

TEST_F(Samples, PlainGotoAcrossWord2000GivesError10002) {
    fs::path dir = CopySample("FarJump");
    Replace(dir / "main.asm", "        AGOTO   far_loop", "        GOTO    far_loop");
    int result = Build("FarJump");
    int line = LineOf(dir / "main.asm", "GOTO    far_loop");
    EXPECT_THAT(Lines(), Contains((dir / "main.asm").string() + ":" + std::to_string(line) +
                                  ":Error[10002] Incorrect use of GOTO or CALL instructions"));
    EXPECT_GE(result, 1);
    EXPECT_FALSE(fs::exists(dir / "output" / "FarJump.qxw"));
}

TEST_F(Samples, ImageOutsideTheRomSpaceGivesError10003AndNoBurnFiles) {
    CopyInstallation();
    Replace(install / "Device" / "QX2E16.dev", "Space=0000-1FFF", "Space=0000-001F");
    fs::path dir = CopySample("Counter16");
    EXPECT_EQ(Build("Counter16"), 0);  // the range check does not change the result
    ASSERT_GE(Lines().size(), 2u);
    EXPECT_EQ(Lines().back(), "Error[10003]: Out of Rom space range, Rom space range is:0000-001F");
    EXPECT_THAT(Lines()[Lines().size() - 2], HasSubstr("\"COUNTER16\" - 0 Error(s)"));
    EXPECT_TRUE(fs::exists(dir / "output" / "Counter16.hex"));
    EXPECT_FALSE(fs::exists(dir / "output" / "Counter16.qxw"));
    EXPECT_FALSE(fs::exists(dir / "output" / "Counter16.QXP"));
}

TEST_F(Samples, AssemblerErrorsAreClickableAndCounted) {
    fs::path dir = CopySample("Counter16");
    Replace(dir / "table.asm", "\n", "\n        NOSUCHOP 1\n");
    EXPECT_GE(Build("Counter16"), 1);
    bool clickable = false;
    std::regex located("table\\.asm:[0-9]+: ?Error.*");
    for (const auto& l : Lines()) clickable = clickable || std::regex_search(l, located);
    EXPECT_TRUE(clickable);
    EXPECT_THAT(Lines().back(), HasSubstr("\"COUNTER16\" - 1 Error(s)"));
}


// The C sample on the type-3 chip: XC8 (the stand-in) compiles and links, the build rewrites
// listing and image into family code and writes the dump the debugger reads.
class CSamples : public Samples {
protected:
    void SetUp() override {
        Samples::SetUp();
        if (IsSkipped()) return;
        if (!fs::exists(kSample.parent_path() / "toolchain-stage" / "mcu" / "sdcc" / "bin" / "sdcc"))
            GTEST_SKIP() << "SDCC is not staged beside " << kSample << " (run scripts/setup.sh, then build)";
    }
};

TEST_F(CSamples, CTimer18BuildsIntoFamilyOutput) {
    fs::path dir = CopySample("CTimer");
    ASSERT_EQ(Build("CTimer18", dir), 0) << ::testing::PrintToString(Lines());
    EXPECT_THAT(Lines(), Contains(HasSubstr("\"CTIMER18\" - 0 Error(s)")));
    EXPECT_THAT(Lines(), Contains(HasSubstr("Data space")));  // the memory summary
    for (const char* ext : {".hex", ".lst", ".cofv", ".map", ".sdb", ".QXP"})
        EXPECT_TRUE(fs::exists(dir / "output" / (std::string("CTimer18") + ext))) << ext;
    std::string dump = ReadText(dir / "output" / "CTimer18.cofv");
    EXPECT_THAT(dump, HasSubstr("Line Number Table"));
    EXPECT_THAT(dump, HasSubstr((dir / "main.c").string()));
    std::string listing = ReadText(dir / "output" / "CTimer18.lst");
    EXPECT_THAT(listing, HasSubstr("---- " + (dir / "timer.c").string()));
    EXPECT_TRUE(fs::is_empty(dir / "lnk"));
}

// Go To Definition on the C sample: the function index of the build's outputs, the command's
// up-to-date test (a newer source or a missing image ends it) and qxcli definition.
TEST_F(CSamples, CTimer18GoToDefinition) {
    fs::path dir = CopySample("CTimer");
    CProject project(host, install);
    ASSERT_TRUE(project.Open(dir / "CTimer18.prj"));
    auto settings = ReadSettings(install);
    CCodeGenerator gen(host, install);
    ASSERT_EQ(gen.IncrementalBuild(project, settings.ok() ? settings->cfg : ChipCfg{}), 0);
    BuildInputs in = MakeBuildInputs(project);
    EXPECT_TRUE(IsBuildCurrent(in, project.LastBuildOk(), project.RecordedFileTimes()));
    auto index = debuginfo::BuildFunctionIndex(DebugProjectOf(in));
    ASSERT_TRUE(index.ok()) << index.message();
    auto found = debuginfo::FindDefinition(*index, "timer_start");
    ASSERT_TRUE(found);
    EXPECT_EQ(in.sources[static_cast<std::size_t>(found->file)], (dir / "timer.c").string());
    EXPECT_EQ(found->line, LineOf(dir / "timer.c", "void timer_start(void) {"));
    ASSERT_TRUE(debuginfo::FindDefinition(*index, "main"));

    if (fs::exists(kSample / "qxcli")) {
        const fs::path out = root.path() / "cli.txt";
        auto cli = [&](const std::string& args) {
            std::string cmd = (kSample / "qxcli").string() + " --install " + install.string() + " definition " +
                              (dir / "CTimer18.prj").string() + " " + args + " >" + out.string() + " 2>&1";
            int rc = std::system(cmd.c_str());
            return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        };
        EXPECT_EQ(cli("timer_start"), 0);
        EXPECT_EQ(ReadText(out), (dir / "timer.c").string() + ":" + std::to_string(found->line) + "\n");
        EXPECT_EQ(cli("no_such_function"), 1);
        EXPECT_THAT(ReadText(out), HasSubstr("no_such_function is not a function of the last build"));
        EXPECT_EQ(cli("--help"), 0);
        EXPECT_THAT(ReadText(out), HasSubstr("definition PRJ NAME"));
        fs::last_write_time(dir / "main.c", fs::file_time_type::clock::now() + std::chrono::hours(1));
        EXPECT_EQ(cli("timer_start"), 1);
        EXPECT_THAT(ReadText(out), HasSubstr("build it first"));
    }
    // A source newer than its recorded time, or no image, and the command is off.
    fs::last_write_time(dir / "timer.c", fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_FALSE(IsBuildCurrent(in, project.LastBuildOk(), project.RecordedFileTimes()));
    project.RecordFileTime((dir / "timer.c").string());
    project.RecordFileTime((dir / "main.c").string());
    EXPECT_TRUE(IsBuildCurrent(in, project.LastBuildOk(), project.RecordedFileTimes()));
    fs::remove(dir / "output" / "CTimer18.hex");
    EXPECT_FALSE(IsBuildCurrent(in, project.LastBuildOk(), project.RecordedFileTimes()));
}

// The C sample on a chip without the PIC18-like core: XC8 (the stand-in) compiles for PIC14,
// the build translates the program into family code, assembles and links it with the family
// tools, and makes listing and dump from the family listing.
TEST_F(CSamples, CTimer14TranslatesIntoFamilyOutput) {
    fs::path dir = CopySample("CTimer");
    ASSERT_EQ(Build("CTimer14", dir), 0) << ::testing::PrintToString(Lines());
    EXPECT_THAT(Lines(), Contains(HasSubstr("\"CTIMER14\" - 0 Error(s)   - 0 Warning(s)")));
    EXPECT_THAT(Lines(), Contains(::testing::MatchesRegex("data Memory Used: [1-9][0-9]* Bytes")));  // XC8's figure
    for (const char* ext : {".hex", ".lst", ".cofv", ".map", ".sdb", ".QXP"})
        EXPECT_TRUE(fs::exists(dir / "output" / (std::string("CTimer14") + ext))) << ext;
    std::string dump = ReadText(dir / "output" / "CTimer14.cofv");
    EXPECT_THAT(dump, HasSubstr("Line Number Table"));
    EXPECT_THAT(dump, HasSubstr("     " + (dir / "timer.c").string() + "\n"));
    EXPECT_THAT(dump, ::testing::ContainsRegex("\t\t_main       \t\tCODE           \t[0-9a-f]{4}\t[0-9a-f]{4}\t[0-9]+\t"));
    // scale() is compiled into main (a static function called once): it keeps its own row.
    EXPECT_THAT(dump, ::testing::ContainsRegex("\t\t_scale       \t\tCODE           \t000d\t[0-9a-f]{4}\t2\t"));
    // Every line-table address holds a word of the image.
    auto image = ReadIntelHexFile(dir / "output" / "CTimer14.hex");
    ASSERT_TRUE(image.ok()) << image.message();
    std::regex entry(R"((\d+)       0x([0-9a-f]+)     .*)");
    int entries = 0;
    for (const auto& line : SplitLines(dump)) {
        std::smatch m;
        if (!std::regex_match(line, m, entry)) continue;
        ++entries;
        EXPECT_TRUE(image->Has(static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16)) * 2)) << line;
    }
    EXPECT_GT(entries, 15);
    EXPECT_THAT(ReadText(dir / "output" / "CTimer14.lst"), HasSubstr("---- library_code"));
    EXPECT_TRUE(fs::is_empty(dir / "lnk"));
}

// A register the chip's RAM map lacks (FSR here): a warning naming the address, and the
// build stops before the family link, with no image in output/.
TEST_F(CSamples, AnUnmappedRegisterStopsTheBuildWithAWarning) {
    CopyInstallation();
    Replace(install / "Device" / "QX2E16.dev", "PIC_Va10=0x00 0x02 0x03 0x04 0x0A 0x01 0x05 0x06 0x0B",
            "PIC_Va10=0x00 0x02 0x03 0x0C 0x0A 0x01 0x05 0x06 0x0B");
    fs::path dir = CopySample("CTimer");
    EXPECT_GT(Build("CTimer14", dir), 0);
    EXPECT_THAT(Lines(), Contains(HasSubstr("0x4 (")));
    EXPECT_THAT(Lines(), Contains(HasSubstr("Warning")));
    EXPECT_FALSE(fs::exists(dir / "output" / "CTimer14.hex"));
    EXPECT_FALSE(fs::exists(dir / "output" / "CTimer14.lst"));
}

// A family image with a bad checksum: a counted error, and none of the files a later download
// would take for the program's.
TEST_F(Samples, Pic14OutputsFromABadImageAreNotWritten) {
    fs::path dir = root.path() / "P";
    fs::create_directories(dir / "lnk");
    fs::create_directories(dir / "output");
    ASSERT_TRUE(WriteFileAtomic(dir / "main.c", "int main(void) {\n}\n").ok());
    ASSERT_TRUE(WriteFileAtomic(dir / "lnk" / "P_pic14.lst", " ;main.c:1:int main(void) {\n000010   0000     nop  x\n").ok());
    ASSERT_TRUE(WriteFileAtomic(dir / "lnk" / "P_pic14.hex", ":0200200000001E\n:00000001FF\n").ok());
    ASSERT_TRUE(WriteFileAtomic(dir / "lnk" / "P.map", "map\n").ok());
    BuildInputs in;
    in.projectDir = dir;
    in.projectName = "P";
    in.projectType = 2;
    in.cCompiler = 2;
    in.sources = {(dir / "main.c").string()};
    CCodeGenerator gen(host, install);
    gen.Prepare(in);
    EXPECT_NE(gen.DumpDebugInfo(), 0);
    EXPECT_EQ(gen.ErrorCount, 1);
    EXPECT_TRUE(fs::is_empty(dir / "output"));
    // The same files with a good image are written whole.
    ASSERT_TRUE(WriteFileAtomic(dir / "lnk" / "P_pic14.hex", ":020020000000DE\n:00000001FF\n").ok());
    gen.ErrorCount = 0;
    EXPECT_EQ(gen.DumpDebugInfo(), 0);
    for (const char* ext : {".hex", ".lst", ".cofv", ".map"}) EXPECT_TRUE(fs::exists(dir / "output" / (std::string("P") + ext))) << ext;
}

TEST_F(CSamples, ACSyntaxErrorIsCountedAndLeavesNoImage) {
    fs::path dir = CopySample("CTimer");
    Replace(dir / "main.c", "quotient = checksum / 10;", "quotient = checksum / ;");
    EXPECT_GT(Build("CTimer18", dir), 0);
    EXPECT_THAT(Lines(), Contains(HasSubstr("main.c")));
    EXPECT_THAT(Lines().back(), ::testing::Not(HasSubstr("- 0 Error(s)")));
    EXPECT_FALSE(fs::exists(dir / "output" / "CTimer18.hex"));
    EXPECT_FALSE(fs::exists(dir / "output" / "CTimer18.lst"));
}

// The old compiler's sample (C_Type 0), and the same sources on the chip made C_Type 1: the
// compiler of that type, qxlink_a.dll, then the fix-up's reassembly and relink with the real tools.
TEST_F(CSamples, OldCompilerSampleBuildsAndTypeOneFixesUp) {
    if (!fs::exists(kSample / "samples" / "OldC")) GTEST_SKIP() << "no old-compiler sample in " << kSample;
    fs::path dir = CopySample("OldC");
    ASSERT_EQ(Build("OldC", dir), 0) << ::testing::PrintToString(Lines());
    EXPECT_THAT(Lines(), Contains(HasSubstr("\"OLDC\" - 0 Error(s)")));
    for (const char* ext : {".hex", ".cofv", ".map"}) EXPECT_TRUE(fs::exists(dir / "output" / (std::string("OldC") + ext))) << ext;
    EXPECT_THAT(ReadText(dir / "obj" / "main.asm"), HasSubstr(";\t.line\t"));

    CopyInstallation();
    Replace(install / "Device" / "Q6F514.dev", "C_Type=0", "C_Type=1");
    host.lines.clear();
    fs::path again = root.path() / "OldC1";
    ASSERT_FALSE(CopySources(kSample / "samples" / "OldC", again));
    ASSERT_EQ(Build("OldC", again), 0) << ::testing::PrintToString(Lines());
    EXPECT_THAT(ReadText(again / "obj" / "main.asm"), ::testing::Not(HasSubstr("\tradix dec")));
    EXPECT_TRUE(fs::exists(again / "output" / "OldC.hex"));
    EXPECT_EQ(ReadIntelHex(ReadText(again / "output" / "OldC.hex")).ok(), true);
}

}  // namespace
}  // namespace qx::test
