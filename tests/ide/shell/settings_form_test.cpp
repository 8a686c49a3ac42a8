// The settings dialog's rules: the password prompt, the chip-password length rule and the
// write-back of CHIP.SYS.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/platform/files.h"
#include "common/platform/install_folder.h"
#include "common/settings/settings.h"
#include "ide/shell/core/settings_form.h"
#include "tests/common/temp_dir.h"

namespace qx {
namespace {

// The fixture copies the sample installation's CHIP.SYS into a temporary Bin folder, so each test
// reads and rewrites its own copy. When the sample installation is not built, every test that uses
// it is skipped.
class SettingsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto sys = FindCaseInsensitive(fs::path(QX_SAMPLE_DIR) / "Bin", "CHIP.SYS");
        if (!sys) GTEST_SKIP() << "the sample installation is not built";
        fs::create_directories(dir_.path() / "Bin");
        fs::copy_file(*sys, dir_.path() / "Bin" / "CHIP.SYS");
        auto s = ReadSettings(dir_.path());
        ASSERT_TRUE(s);
        cfg_ = s->cfg;
        // The chip name is written in upper case here, while ChipPasswordLengthRule reads its
        // section back as "qxtest" and still finds the values, so the lookup of a chip section
        // ignores case.
        device_.catalogueName = "QXTEST";
    }
    test::TempDir dir_;
    ChipCfg cfg_;
    CDevice device_;
};

// Only an exact, case-sensitive match is accepted, and two empty strings count as a match.
TEST(SettingsPrompt, ExactPasswordOnly) {
    EXPECT_TRUE(PasswordAccepted("Secret", "Secret"));
    EXPECT_FALSE(PasswordAccepted("Secret", "secret"));
    EXPECT_TRUE(PasswordAccepted("", ""));
}

TEST_F(SettingsFormTest, WritesChipSysBack) {
    SettingsForm f = LoadSettingsForm(cfg_, device_);
    f.writerExtension = "abc";
    f.authorityPassword = "pw";
    // The form's flags are stored inverted: modifiable false is written as readOnly 1, and
    // fwNotice false as fwUpdateNotice 0.
    f.modifiable = false;
    f.fwNotice = false;
    ASSERT_TRUE(ApplySettingsForm(f, dir_.path(), cfg_, device_));
    auto back = ReadSettings(dir_.path());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cfg.writerFileSuffix, "abc");  // kept as typed: it names files on a case-sensitive system
    EXPECT_EQ(back->cfg.passCFGFile, "pw");
    EXPECT_EQ(back->cfg.readOnly, 1);
    EXPECT_EQ(back->cfg.fwUpdateNotice, 0);
    EXPECT_EQ(cfg_.writerFileSuffix, "abc");
    // A chip without password support writes no chip section.
    EXPECT_EQ(ReadChipPasswords(dir_.path(), "QXTEST").passOld, "");
    // An empty extension is not stored as empty: the write-back falls back to "QXP".
    f.writerExtension = "";
    ASSERT_TRUE(ApplySettingsForm(f, dir_.path(), cfg_, device_));
    EXPECT_EQ(ReadSettings(dir_.path())->cfg.writerFileSuffix, "QXP");
}

// A shared installation keeps its CHIP.SYS; the user's copy carries the change and is read back.
TEST_F(SettingsFormTest, SharedInstallationWritesTheUsersCopy) {
    // Shared=1 in QXTOOLS.INI marks the installation as shared, so the write must go to the user's
    // copy under XDG_CONFIG_HOME.
    ASSERT_TRUE(WriteFileAtomic(dir_.path() / "Bin" / "QXTOOLS.INI", "[Install]\nShared=1\n"));
    // The old value is saved and restored at 228, before any ASSERT runs, because a failing ASSERT
    // returns from the test and would otherwise leave the variable changed for later tests.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
    auto installed = ReadFileBytes(dir_.path() / "Bin" / "CHIP.SYS");
    SettingsForm f = LoadSettingsForm(cfg_, device_);
    f.writerExtension = "LOT";
    Status st = ApplySettingsForm(f, dir_.path(), cfg_, device_);
    auto back = ReadSettings(dir_.path());
    // The user's copy is expected at XDG_CONFIG_HOME/qxtools/Bin/CHIP.SYS, while the installed
    // file must stay byte for byte as it was.
    bool userCopy = fs::exists(dir_.path() / "config" / "qxtools" / "Bin" / "CHIP.SYS");
    old ? ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(st) << st.message();
    EXPECT_TRUE(userCopy);
    EXPECT_EQ(*ReadFileBytes(dir_.path() / "Bin" / "CHIP.SYS"), *installed);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cfg.writerFileSuffix, "LOT");
}

// With the password enabled and a size of 4, the three-character "123" is refused. The message
// names the required length and the file is left untouched. Two empty passwords pass, and a valid
// pair reaches both the file and device_.
TEST_F(SettingsFormTest, ChipPasswordLengthRule) {
    device_.password.passWDEn = 1;
    device_.password.passWDSize = 4;
    SettingsForm f = LoadSettingsForm(cfg_, device_);
    auto before = ReadFileBytes(dir_.path() / "Bin" / "CHIP.SYS");
    f.oldPassword = "123";
    Status st = ApplySettingsForm(f, dir_.path(), cfg_, device_);
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("4"), std::string::npos);
    EXPECT_EQ(*ReadFileBytes(dir_.path() / "Bin" / "CHIP.SYS"), *before);  // nothing written
    f.oldPassword = "";  // both empty pass
    f.newPassword = "";
    EXPECT_TRUE(ApplySettingsForm(f, dir_.path(), cfg_, device_));
    f.oldPassword = "1234";
    f.newPassword = "5678";
    f.hidePasswordArea = true;
    ASSERT_TRUE(ApplySettingsForm(f, dir_.path(), cfg_, device_));
    ChipPasswordSettings pw = ReadChipPasswords(dir_.path(), "qxtest");
    EXPECT_EQ(pw.passOld, "1234");
    EXPECT_EQ(pw.passNew, "5678");
    EXPECT_EQ(pw.passHidden, 0);
    EXPECT_EQ(device_.password.passNew, "5678");
}

// With no CHIP.SYS present, the apply fails with a fixed message and does not even create the Bin
// folder.
TEST(SettingsFormMissing, NoChipSysWritesNothing) {
    test::TempDir dir;
    ChipCfg cfg;
    CDevice device;
    Status st = ApplySettingsForm(LoadSettingsForm(cfg, device), dir.path(), cfg, device);
    EXPECT_FALSE(st);
    EXPECT_EQ(st.message(), "CHIP.SYS file is not found !");
    EXPECT_FALSE(fs::exists(dir.path() / "Bin"));
}

}  // namespace
}  // namespace qx
