// CHIP.SYS: CHIPCFG values with their defaults, both USB device tables, chip sections.
#include <gtest/gtest.h>

#include "common/settings/settings.h"
#include "tests/common/device/install_fixture.h"

namespace qx {
namespace {

// Reads one CHIP.SYS holding every kind of value. A value written in [CHIPCFG] comes back exactly
// as stored. LoadQXW and fwUpdateNotice, which no line of [CHIPCFG] sets, read as 1. Device IDs
// are accepted both as decimal (PID=4660) and as 0x hex (VID=0x1234).
TEST(Settings, ReadsChipCfgAndBothDeviceTables) {
    test::InstallFixture inst;
    inst.ChipSys("[CHIPCFG]\nCreateQXW=0\nPassCFGFile=secret\nWriterFileSuffix=qxz\nReadOnly=1\n"
                 "IDEDeviceCount=2\nPMDeviceCount=1\n"
                 "[IDEDevice_Item0]\nVID=0x1234\nPID=4660\nName=QX-LINK\nNotice=Emulator\n"
                 "[IDEDevice_Item1]\nVID=0x1234\nPID=0x5679\n"
                 "[PMDevice_Item0]\nVID=0x1234\nPID=0x6000\nName=QX-Writer\n"
                 "[Q6F514]\nPassHidden=0\nPass_OLD=1111\n");
    auto s = ReadSettings(inst.root());
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(s->cfg.createQXW, 0);
    EXPECT_EQ(s->cfg.loadQXW, 1);  // default
    EXPECT_EQ(s->cfg.passCFGFile, "secret");
    EXPECT_EQ(s->cfg.writerFileSuffix, "qxz");  // as stored
    EXPECT_EQ(s->cfg.readOnly, 1);
    EXPECT_EQ(s->cfg.fwUpdateNotice, 1);
    ASSERT_EQ(s->ideDevices.size(), 2u);
    EXPECT_EQ(s->ideDevices[0].vid, 0x1234);
    EXPECT_EQ(s->ideDevices[0].pid, 4660);
    EXPECT_EQ(s->ideDevices[0].name, "QX-LINK");
    // An item with no Name line still enters the table, with an empty name.
    EXPECT_EQ(s->ideDevices[1].name, "");
    ASSERT_EQ(s->pmDevices.size(), 1u);
    EXPECT_EQ(s->pmDevices[0].name, "QX-Writer");

    // The chip section is matched regardless of case: the text has [Q6F514] and the call asks for
    // q6f514. PassNew is absent from that section and so reads empty.
    ChipPasswordSettings pw = ReadChipPasswords(inst.root(), "q6f514");
    EXPECT_EQ(pw.passHidden, 0);
    EXPECT_EQ(pw.passOld, "1111");
    EXPECT_EQ(pw.passNew, "");
}

TEST(Settings, MissingFileGivesTheStartUpMessageAndPasswordDefaults) {
    test::InstallFixture inst;
    auto s = ReadSettings(inst.root());
    ASSERT_FALSE(s.ok());
    // The message is the exact start-up text, so a change to it shows up here.
    EXPECT_EQ(s.message(), "CHIP.SYS file is not found !");
    // Even without the file, the password reader returns defaults rather than an error: passHidden
    // 1 and empty passwords.
    ChipPasswordSettings pw = ReadChipPasswords(inst.root(), "ANY");
    EXPECT_EQ(pw.passHidden, 1);
    EXPECT_TRUE(pw.passOld.empty());
}

TEST(Settings, DefaultsAndWriteBack) {
    // A negative device count yields an empty table, and a missing WriterFileSuffix gives QXP.
    IniDocument ini = IniDocument::Parse("[CHIPCFG]\nIDEDeviceCount=-3\n");
    ChipSettings s = ReadSettingsFrom(ini);
    EXPECT_EQ(s.cfg.writerFileSuffix, "QXP");
    EXPECT_TRUE(s.ideDevices.empty());
    s.cfg.writerFileSuffix = "abc";
    // Both Store calls write into the same in-memory document, so reading it again sees the change
    // without any file. The section is stored as qx8k16 and read back as QX8K16.
    StoreChipCfg(ini, s.cfg);
    StoreChipPasswords(ini, "qx8k16", {0, "1", "2"});
    EXPECT_EQ(ReadSettingsFrom(ini).cfg.writerFileSuffix, "abc");  // written back as it is
    EXPECT_EQ(ReadChipPasswords(ini, "QX8K16").passNew, "2");
}

}  // namespace
}  // namespace qx
