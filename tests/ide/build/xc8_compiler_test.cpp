// [XC8] Path: a user's own XC8 replaces the stand-in and receives the build's command line as
// written (checked with a small fake compiler that records its arguments).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/platform/process.h"
#include "common/platform/profile.h"
#include "ide/build/batch_line.h"
#include "ide/build/xc8_compiler.h"
#include "tests/common/temp_dir.h"

namespace qx {
namespace {

// Checks how ResolveXc8Compiler picks the XC8 program from the installation's QXTOOLS.INI and an
// optional user profile, and that a build command line reaches that program argument by argument.
// SetUp lays out an installation folder with an empty Bin and a fake compiler under xc8/.../bin
// that writes each argument on its own line to args.txt in the temp folder. SetInstallation must
// be called before a resolve for its [XC8] Path to count; without it the tools folder's
// bin/xc8.exe is expected.
class Xc8CompilerSetting : public ::testing::Test {
protected:
    void SetUp() override {
        install_ = tmp_.path() / "install";
        tools_ = tmp_.path() / "mcu";
        fake_ = tmp_.path() / "xc8" / "v1.45";
        fs::create_directories(install_ / "Bin");
        fs::create_directories(fake_ / "bin");
        fs::path program = fake_ / "bin" / "xc8";
        // The script truncates args.txt on every run, so the file holds only the last call's
        // arguments, one per line.
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (tmp_.path() / "args.txt").string()
                               << "\"\n";
        // owner_all includes the execute bit the script needs to be run directly.
        fs::permissions(program, fs::perms::owner_all);
    }
    void SetInstallation(const std::string& path) {
        // Rewrites the whole INI on each call, so only the last Path given is seen.
        std::ofstream(install_ / "Bin" / "QXTOOLS.INI") << "[Web]\nHost=\n[XC8]\nPath=" << path << "\n";
    }

    test::TempDir tmp_;
    fs::path install_, tools_, fake_;
};

TEST_F(Xc8CompilerSetting, StandInUnlessAPathIsSet) {
    // With no QXTOOLS.INI at all, the result is the tools folder's bin/xc8.exe; an empty Path
    // gives the same.
    EXPECT_EQ(ResolveXc8Compiler(install_, tools_, nullptr).value(), tools_ / "bin" / "xc8.exe");
    SetInstallation("");
    EXPECT_EQ(ResolveXc8Compiler(install_, tools_, nullptr).value(), tools_ / "bin" / "xc8.exe");
}

TEST_F(Xc8CompilerSetting, InstallationFolderOrProgramAndTheProfileOverrides) {
    SetInstallation(fake_.string());
    // A folder path resolves to its bin/xc8, and the program's own path resolves to itself.
    EXPECT_EQ(ResolveXc8Compiler(install_, tools_, nullptr).value(), fake_ / "bin" / "xc8");
    SetInstallation((fake_ / "bin" / "xc8").string());
    EXPECT_EQ(ResolveXc8Compiler(install_, tools_, nullptr).value(), fake_ / "bin" / "xc8");

    UserProfile profile("QxTestXc8Setting");  // only in memory: never saved
    // An empty Path in the profile wins over the installation's Path and brings back the tools
    // folder's program.
    profile.SetString("XC8", "Path", "");       // the user turns the installation's compiler off
    EXPECT_EQ(ResolveXc8Compiler(install_, tools_, &profile).value(), tools_ / "bin" / "xc8.exe");
    profile.SetString("XC8", "Path", (tmp_.path() / "nowhere").string());
    // A profile path that does not exist is an error whose message names that path, not a fall
    // back to another program.
    auto missing = ResolveXc8Compiler(install_, tools_, &profile);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.message().find("nowhere"), std::string::npos);
}

TEST_F(Xc8CompilerSetting, TheOwnCompilerGetsTheBuildsCommandLine) {
    SetInstallation(fake_.string());
    fs::path program = ResolveXc8Compiler(install_, tools_, nullptr).value();
    const std::string line = "\"" + program.string() +
                             "\" --pass1 --chip=16QX1A14 -Q -G --double=32 --float=32 --emi=wordwrite --opt=+asm --mode=free "
                             "\"--errformat=%%f:%%l: error: (%%n) %%s\" -oobj\\main.p1 main.c >obj\\main.err 2>&1";
    // The expected list shows what parsing must do: quotes are dropped, each %% becomes %, and the
    // redirections are not arguments.
    auto cmd = ParseBatchLine(line);
    ASSERT_TRUE(cmd.ok());
    ProcessSpec spec;
    spec.argv = cmd->argv;
    spec.workingDir = tmp_.path();
    spec.outputFile = tmp_.path() / "out.txt";
    // ended() only says the process finished; the arguments themselves are checked from args.txt
    // below.
    ASSERT_TRUE(RunProcess(spec).ended());
    std::ifstream in(tmp_.path() / "args.txt");
    std::vector<std::string> args;
    for (std::string l; std::getline(in, l);) args.push_back(l);
    const std::vector<std::string> expected = {"--pass1",     "--chip=16QX1A14", "-Q",         "-G",
                                               "--double=32", "--float=32",      "--emi=wordwrite", "--opt=+asm",
                                               "--mode=free", "--errformat=%f:%l: error: (%n) %s", "-oobj\\main.p1", "main.c"};
    EXPECT_EQ(args, expected);
}

}  // namespace
}  // namespace qx
