// qxcli as a new user meets it: help for every command, exit statuses with the reason on
// standard error, chips checked against the catalogue, projects never overwritten by mistake,
// builds that fail counted as failures, burn files named for their layout, Clean and the
// recent-project list leaving alone what the command did not name.
#include <sys/wait.h>

#include <cstdlib>

#include "common/host/recording_host.h"
#include "ide/project/cproject.h"
#include "ide/project/recent_projects.h"
#include "tests/ide/project/project_test_env.h"

namespace qx {
namespace {

// Runs the built qxcli binary as a separate process against a test installation. Standard output
// and standard error are kept apart, so each test can check which stream a message went to.
class CliFirstUseTest : public test::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // Every test here needs the built binary; without it the test is skipped rather than
        // failed.
        if (!fs::exists(fs::path(QX_SAMPLE_DIR) / "qxcli")) GTEST_SKIP() << "qxcli is not built";
    }
    // Runs qxcli on `install` with `args`; returns the exit status, stdout in out_, stderr in err_.
    int Run(const std::string& args, const fs::path& install) {
        // Output goes to files under root_ and standard input comes from /dev/null, so a command
        // that asks a question reads end of input instead of waiting.
        std::string cmd = std::string(QX_SAMPLE_DIR) + "/qxcli --install " + install.string() + " " + args + " >" +
                          (root_ / "out.txt").string() + " 2>" + (root_ / "err.txt").string() + " </dev/null";
        // std::system returns a wait status, not the exit code itself.
        int rc = std::system(cmd.c_str());
        out_ = Read(root_ / "out.txt");
        err_ = Read(root_ / "err.txt");
        // WEXITSTATUS is only meaningful after a normal exit; a process ended by a signal gives
        // -1.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    // The short form runs against the test installation.
    int Run(const std::string& args) { return Run(args, install_); }
    std::string out_, err_;
};

// True when part occurs anywhere in text.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(CliFirstUseTest, HelpForEveryCommand) {
    // Each command's own help must exit 0, show usage and example lines, never print the program
    // name twice, and match the output of "help NAME" exactly.
    for (const char* command : {"chips", "settings", "chip", "project", "protect", "build", "rebuild", "lib", "clean",
                                "burn", "devices", "hid", "program", "verify", "blank", "erase", "download",
                                "clear-memory", "firmware", "debug"}) {
        const std::string name = command;
        ASSERT_EQ(Run(name + " --help"), 0) << name << err_;
        EXPECT_TRUE(Has(out_, "usage: qxcli " + name)) << out_;
        EXPECT_TRUE(Has(out_, "example: qxcli " + name)) << out_;
        EXPECT_FALSE(Has(out_, "qxcli qxcli")) << out_;
        const std::string commandHelp = out_;
        ASSERT_EQ(Run("help " + name), 0) << name;
        EXPECT_EQ(out_, commandHelp);
    }
    ASSERT_EQ(Run("--version"), 0);
    EXPECT_TRUE(Has(out_, "qxcli ")) << out_;
    ASSERT_EQ(Run("help"), 0);
    EXPECT_TRUE(Has(out_, "qxcli help COMMAND")) << out_;
}

TEST_F(CliFirstUseTest, BadCallsFailWithTheReasonOnStandardError) {
    Write(Folder() / "main.asm", "");
    // A project is created first so that later cases can try to overwrite it.
    ASSERT_EQ(Run("project new " + Prj().string() + " --chip TESTCHIP"), 0) << err_;
    const std::string prj = Prj().string();
    // The file's text is kept to prove that no refused call changed it.
    const std::string before = Read(Prj());
    struct Case {
        std::string args;
        int status;
        std::string message;  // on standard error
    } cases[] = {
        {"chip BOGUS", 1, "chip BOGUS is not in the catalogue; the catalogue holds: NoDev, OLDCHIP, TESTCHIP"},
        {"chip TESTCHP", 1, "nearest names: TESTCHIP"},
        {"project new " + (root_ / "other" / "x").string() + " --chip NOPE", 1, "chip NOPE is not in the catalogue"},
        {"project new " + prj + " --chip TESTCHIP", 1, "already exists; give --force"},
        {"--no project new " + prj + " --chip OLDCHIP", 1, "already exists"},
        {"project set " + prj + " chip=OLDCHP", 1, "nearest names: OLDCHIP"},
        {"chips extra", 2, "usage: qxcli chips [--translator]"},
        {"build", 2, "qxcli help build"},
        {"frob", 2, "unknown command 'frob'"},
        {"build " + (root_ / "none.prj").string(), 1, "none.prj"},
    };
    // Status 1 marks a refused value, such as an unknown chip or an existing project. Status 2
    // marks a malformed call, such as extra arguments or an unknown command.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args << "\n" << err_;
        EXPECT_TRUE(Has(err_, c.message)) << c.args << "\n" << err_;
        EXPECT_FALSE(Has(err_, "qxcli qxcli")) << err_;
    }
    EXPECT_EQ(Read(Prj()), before);  // the project survived every refused call
    // The refused new with an unknown chip did not create its folder.
    EXPECT_FALSE(fs::exists(root_ / "other"));
    // --force replaces it; a folder that does not exist yet is created.
    EXPECT_EQ(Run("project new " + prj + " --chip OLDCHIP --force"), 0) << err_;
    // The chip is accepted in lowercase, and missing parent folders are created.
    EXPECT_EQ(Run("project new " + (root_ / "new" / "deeper" / "p").string() + " --chip testchip"), 0) << err_;
    RecordingHost host;
    // The project is opened through CProject to read back the stored settings.
    CProject created(host, install_);
    ASSERT_TRUE(created.Open(root_ / "new" / "deeper" / "p.prj"));
    EXPECT_EQ(created.Settings().deviceName, "TESTCHIP");  // the catalogue's spelling
}

// The sample installation: a real tool chain, CHIP.SYS and writer options.
class CliSampleTest : public CliFirstUseTest {
protected:
    fs::path sample_ = QX_SAMPLE_DIR;
    fs::path project_;
    void SetUp() override {
        CliFirstUseTest::SetUp();
        // GTEST_SKIP in the base SetUp only returns from that function, so this SetUp must check
        // and stop as well.
        if (IsSkipped()) return;
        fs::path from = sample_ / "samples" / "Blink14";
        if (!fs::exists(from)) GTEST_SKIP() << "the sample projects are not installed";
        // The sample is copied into root_ so that builds and cleans write there and not into the
        // installation.
        fs::copy(from, root_ / "Blink14", fs::copy_options::recursive);
        project_ = root_ / "Blink14" / "Blink14.prj";
    }
};

TEST_F(CliSampleTest, AMissingLinkerScriptIsAFailedBuild) {
    // NoDev is in the catalogue, but the build cannot find its linker script.
    ASSERT_EQ(Run("project new " + (root_ / "nodev" / "nodev").string() + " --chip NoDev", sample_), 0) << err_;
    Write(root_ / "nodev" / "main.asm", "    nop\n    end\n");
    ASSERT_EQ(Run("project add " + (root_ / "nodev" / "nodev.prj").string() + " " + (root_ / "nodev" / "main.asm").string(),
                  sample_),
              0);
    // The rebuild must fail with status 1. The build log on standard output names the missing file
    // and counts one error, while the summary goes to standard error.
    EXPECT_EQ(Run("rebuild " + (root_ / "nodev" / "nodev.prj").string(), sample_), 1);
    EXPECT_TRUE(Has(out_, "NoDev.lkr")) << out_;
    EXPECT_TRUE(Has(out_, "- 1 Error(s)")) << out_;
    EXPECT_TRUE(Has(err_, "the build of nodev failed")) << err_;
}

TEST_F(CliSampleTest, BuildLeavesTheRecentListAndCleanOtherFilesAlone) {
    // Files the build did not make are placed beside its outputs, to check that clean removes only
    // what the build produced.
    Write(root_ / "Blink14" / "output" / "OTHER.hex", ":00000001FF\n");
    Write(root_ / "Blink14" / "notes.lst", "mine");
    ASSERT_EQ(Run("build " + project_.string(), sample_), 0) << out_ << err_;
    EXPECT_TRUE(fs::exists(root_ / "Blink14" / "output" / "Blink14.hex"));
    // A command-line build must not add the project to the IDE's recent list.
    EXPECT_TRUE(ReadRecentProjects(UserProfile(kIdeProfileKey)).empty());
    ASSERT_EQ(Run("clean " + project_.string(), sample_), 0) << err_;
    EXPECT_FALSE(fs::exists(root_ / "Blink14" / "output" / "Blink14.hex"));
    EXPECT_TRUE(fs::exists(root_ / "Blink14" / "output" / "OTHER.hex"));
    EXPECT_TRUE(fs::exists(root_ / "Blink14" / "notes.lst"));
}

TEST_F(CliSampleTest, BurnFilesCarryTheWriterSuffix) {
    const fs::path qxw = root_ / "demo.qxw", qxp = root_ / "demo.qxp";
    // The suffix is checked before anything is written: .qxw is refused with status 1 and no file
    // appears.
    EXPECT_EQ(Run("burn new Q6F514 -o " + qxw.string(), sample_), 1);
    EXPECT_TRUE(Has(err_, "whose name ends in .QXP")) << err_;
    EXPECT_FALSE(fs::exists(qxw));
    ASSERT_EQ(Run("burn new Q6F514 -o " + qxp.string(), sample_), 0) << err_;  // the suffix in any case
    EXPECT_TRUE(Has(out_, "Save Burn File " + qxp.string())) << out_;
    ASSERT_EQ(Run("burn show " + qxp.string(), sample_), 0) << err_;
    const std::string before = Read(qxp);
    // An unknown writer option is refused with the list of valid ones, and the file stays exactly
    // as before.
    EXPECT_EQ(Run("burn edit " + qxp.string() + " --option NOSUCH=1", sample_), 1);
    EXPECT_TRUE(Has(err_, "the chip has no writer option \"NOSUCH\"; its options: 0=")) << err_;
    EXPECT_EQ(Read(qxp), before);
}

}  // namespace
}  // namespace qx
