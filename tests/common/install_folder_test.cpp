// Where the programs find their installation, and where a shared (read-only or packaged)
// installation's programs keep the files they write beside it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "common/catalogue/catalogue.h"
#include "common/platform/install_folder.h"
#include "tests/common/temp_dir.h"

namespace qx {
namespace {

// Creates any missing parent folders, then creates or overwrites the file with the given text.
void Touch(const fs::path& file, const std::string& text = "") {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The user's folders point into the test's own folder while it runs.
class UserFolders {
public:
    // Saves each variable's old value, or the fact that it was unset, then points it at
    // root/<variable name>. The tests' expected paths such as home/XDG_CONFIG_HOME/qxtools depend
    // on this naming.
    explicit UserFolders(const fs::path& root) {
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            const char* old = std::getenv(v);
            saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(v, (root / v).c_str(), 1);
        }
    }
    // Puts back each saved value, and unsets any variable that was unset before.
    ~UserFolders() {
        for (auto& [name, value] : saved_)
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }

private:
    // The names point at string literals, so the pointers stay valid for the object's whole life.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(InstallFolder, FoundBesideTheProgramOrUnderThePrefix) {
    test::TempDir tmp;
    const fs::path root = tmp.path();
    Touch(root / "sample/Bin/QXTOOLS.INI");
    Touch(root / "sample/IDE");
    Touch(root / "usr/share/qx-tools/mcu.packet");
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/lib/qx-tools");
    fs::create_directories(root / "bare");
    struct Case {
        const char* program;
        const char* install;
    } cases[] = {
        {"sample", "sample"},                     // a build's sample installation
        {"usr/bin", "usr/share/qx-tools"},        // the package's links
        {"usr/lib/qx-tools", "usr/share/qx-tools"},  // the package's programs
        {"bare", "bare"},                         // nothing anywhere: the folder itself
    };
    // Both sides are compared in lexically normal form.
    for (const Case& c : cases)
        EXPECT_EQ(InstallFolderFor(root / c.program), (root / c.install).lexically_normal()) << c.program;
}

// tmp_ is declared before user_ and install_, so the temporary folder exists before they are built
// from its path. Members are destroyed in reverse order, so the environment is restored before the
// folder is removed.
class SharedInstall : public ::testing::Test {
protected:
    SharedInstall() : user_(tmp_.path() / "home") {}
    // The Shared=1 key under [Install] in Bin/QXTOOLS.INI is the mark that IsSharedInstall finds
    // in the tests below.
    void MarkShared() { Touch(install_ / "Bin/QXTOOLS.INI", "[Install]\nShared=1\n"); }
    test::TempDir tmp_;
    UserFolders user_;
    fs::path install_ = tmp_.path() / "install";
};

TEST_F(SharedInstall, WritableInstallationKeepsItsFilesInside) {
    // The file has no Shared key and the folder is writable, so the installation is not shared.
    Touch(install_ / "Bin/QXTOOLS.INI", "[Web]\nHost=\n");
    EXPECT_FALSE(IsSharedInstall(install_));
    EXPECT_EQ(InstallFileToWrite(install_, "LastSelChip.TXT", UserFolderKind::State), install_ / "LastSelChip.TXT");
    Touch(install_ / "Bin/chip.sys");  // found without regard to case
    // Asked for "Bin/CHIP.SYS", the function returns the path with the existing "chip.sys"
    // spelling.
    EXPECT_EQ(InstallFileToWrite(install_, "Bin/CHIP.SYS", UserFolderKind::Config), install_ / "Bin/chip.sys");
    Touch(tmp_.path() / "home/XDG_CONFIG_HOME/qxtools/Bin/CHIP.SYS");  // ignored: not shared
    EXPECT_EQ(InstallFileToRead(install_, "Bin/CHIP.SYS", UserFolderKind::Config), install_ / "Bin/chip.sys");
}

TEST_F(SharedInstall, FilesGoToTheUsersFoldersAndAreReadBackFromThere) {
    MarkShared();
    Touch(install_ / "Bin/CHIP.SYS", "installed");
    EXPECT_TRUE(IsSharedInstall(install_));
    // Before the user wrote anything the installed file is read.
    EXPECT_EQ(InstallFileToRead(install_, "Bin/CHIP.SYS", UserFolderKind::Config), install_ / "Bin/CHIP.SYS");
    const fs::path mine = tmp_.path() / "home/XDG_CONFIG_HOME/qxtools/Bin/CHIP.SYS";
    EXPECT_EQ(InstallFileToWrite(install_, "Bin/CHIP.SYS", UserFolderKind::Config), mine);
    // Working out the write path also creates its parent folder in the user's folders.
    EXPECT_TRUE(fs::is_directory(mine.parent_path()));
    Touch(mine, "mine");
    EXPECT_EQ(InstallFileToRead(install_, "Bin/CHIP.SYS", UserFolderKind::Config), mine);
    EXPECT_EQ(InstallFileToWrite(install_, "LastSelChip.TXT", UserFolderKind::State),
              tmp_.path() / "home/XDG_STATE_HOME/qxtools/LastSelChip.TXT");
    EXPECT_EQ(UserFolder(UserFolderKind::Cache), tmp_.path() / "home/XDG_CACHE_HOME/qxtools");
}

TEST_F(SharedInstall, LastChipOfTheUserWinsOverTheInstalledOne) {
    MarkShared();
    Touch(install_ / "LastSelChip.TXT", "ALPHA\n");
    TranslatorCatalogue cat;
    cat["ALPHA"] = {};
    cat["BETA"] = {};
    EXPECT_EQ(SelectLastChip(install_, cat), "ALPHA");
    // The user's copy is written at the path InstallFileToWrite gives for the State kind.
    Touch(InstallFileToWrite(install_, "LastSelChip.TXT", UserFolderKind::State), "BETA\n");
    EXPECT_EQ(SelectLastChip(install_, cat), "BETA");
    EXPECT_EQ(*ReadFileBytes(install_ / "LastSelChip.TXT"), "ALPHA\n");  // the installation is untouched
}

// A folder the user may not write to is shared without any mark. Run as root, the check runs in
// a child process that has become the unprivileged user "nobody".
TEST_F(SharedInstall, ReadOnlyFolderIsShared) {
    fs::create_directories(install_ / "Bin");
    // Others get read and exec on the temporary root so that an unprivileged child can reach
    // install_. Then install_ loses every permission and gets back read and exec only, with no
    // write for anyone.
    fs::permissions(tmp_.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(install_, fs::perms::all, fs::perm_options::remove);
    fs::permissions(install_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                  fs::perms::others_exec, fs::perm_options::add);
    // The check passes only if the folder counts as shared and the write target lies outside it.
    auto check = [this] {
        return IsSharedInstall(install_) &&
               InstallFileToWrite(install_, "LastSelChip.TXT", UserFolderKind::State).parent_path() != install_;
    };
    // Root is not stopped by permission bits, so for root the check runs in a child that has given
    // up root.
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
    } else {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The group is set before the user, because after setuid the child could no longer change
        // its group. _exit ends the child without running exit handlers or flushing stdio buffers
        // it shares with the parent.
        if (child == 0) _exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && check() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Gives the owner write permission back, which is needed to delete entries inside install_
    // when not running as root.
    fs::permissions(install_, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace qx
