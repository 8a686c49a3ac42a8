// qxcli project: a project created, changed and shown from the command line.
#include <sys/wait.h>

#include <cstdlib>

#include "ide/project/cproject.h"
#include "common/host/recording_host.h"
#include "tests/ide/project/project_test_env.h"

namespace qx {
namespace {

// Runs qxcli as a separate process with standard error merged into standard output, so each check
// searches a single text.
class CliProjectTest : public test::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        if (!fs::exists(fs::path(QX_SAMPLE_DIR) / "qxcli")) GTEST_SKIP() << "qxcli is not built";
    }
    // Runs qxcli with `args`; returns the exit status and leaves stdout + stderr in out_.
    int Run(const std::string& args) {
        // Both streams go to one file under root_, in the order they were written.
        std::string cmd = std::string(QX_SAMPLE_DIR) + "/qxcli --install " + install_.string() + " " + args + " >" +
                          (root_ / "out.txt").string() + " 2>&1";
        int rc = std::system(cmd.c_str());
        out_ = Read(root_ / "out.txt");
        // Gives -1 when the process did not exit normally, for example when a signal ended it.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string out_;
};

TEST_F(CliProjectTest, CreatesChangesAndShowsAProject) {
    Write(Folder() / "main.c", "");
    Write(Folder() / "inc" / "regs.h", "");
    const std::string prj = Prj().string();
    ASSERT_EQ(Run("project new " + Folder().string() + "/demo --chip TESTCHIP --type c"), 0) << out_;
    // MAIN.C is given in uppercase though the file is main.c; the reopened project below holds it
    // as main.c.
    ASSERT_EQ(Run("project add " + prj + " " + Folder().string() + "/MAIN.C " + Folder().string() + "/inc/regs.h"), 0)
        << out_;
    // Adding a file that is already present is not an error: the status is 0 and a notice is
    // printed.
    EXPECT_EQ(Run("project add " + prj + " " + Folder().string() + "/main.c"), 0);
    EXPECT_NE(out_.find("already in the project"), std::string::npos);
    // A file that does not exist is refused with status 1.
    EXPECT_EQ(Run("project add " + prj + " " + Folder().string() + "/none.c"), 1);
    // Several keys are set in one call; the quoted pair carries a blank inside its value.
    ASSERT_EQ(Run("project set " + prj + " warning-level=4 rom-start=0 rom-end=7FF optimization=1 compiler=1 "
                                          "show-chip-name=0 postbuild=1 \"postbuild-command=echo done\""),
              0)
        << out_;
    // 12 is outside the accepted warning levels, so the set is refused and the reopened project
    // still holds 4.
    EXPECT_EQ(Run("project set " + prj + " warning-level=12"), 1);
    EXPECT_EQ(Run("project set " + prj + " chip=OLDCHIP compiler=2"), 1);  // OLDCHIP has no XC8

    ASSERT_EQ(Run("project show " + prj), 0);
    for (const char* line : {"type: 2 (C)", "C compiler: 1 (old)", "device: TESTCHIP", "ROM area: 0-7FF",
                             "optimization level: 1 (Moderate)", "warning level: 4", "show chip name: 0",
                             "post-build command: echo done", "[stored main.c] C source, Source Files",
                             "[stored inc\\regs.h] header, Include Files", "files: 2"})
        EXPECT_NE(out_.find(line), std::string::npos) << line << "\n" << out_;

    // The file is removed by its bare name, not its full path.
    ASSERT_EQ(Run("project remove " + prj + " regs.h"), 0) << out_;
    RecordingHost host;
    CProject p(host, install_);
    ASSERT_TRUE(p.Open(Prj()));
    // Only main.c remains after the removal.
    EXPECT_EQ(p.Files().Paths(), (std::vector<std::string>{Folder().string() + "/main.c"}));
    EXPECT_EQ(p.Settings().warningLevel, 4);
}

TEST_F(CliProjectTest, RefusesWhatIsNotAProjectAndBadFolders) {
    // A file with a [Project] section but an unknown Project value is refused and left unchanged.
    Write(Prj(), "[Project]\nProject=XX\n");
    EXPECT_EQ(Run("project show " + Prj().string()), 1);
    EXPECT_NE(out_.find("is not a project file"), std::string::npos);
    EXPECT_EQ(Read(Prj()), "[Project]\nProject=XX\n");
    // A folder name holding a double quote is refused before anything is created.
    EXPECT_EQ(Run("project new '" + (root_ / "a\"b" / "x").string() + "' --chip TESTCHIP"), 1);
    EXPECT_FALSE(fs::exists(root_ / "a\"b"));
    // An unknown subcommand is a usage error, with status 2.
    EXPECT_EQ(Run("project frob"), 2);
}

}  // namespace
}  // namespace qx
