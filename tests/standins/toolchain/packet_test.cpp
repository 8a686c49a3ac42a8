// The sealed tool-chain archive of the sample installation unpacks, through the IDE's own
// extraction, into a working tool chain in the layout the build expects.
#include <gtest/gtest.h>

#include <fstream>

#include "common/platform/process.h"
#include "common/protect/protect.h"
#include "tests/common/temp_dir.h"

namespace qx::test {
namespace {

TEST(ToolchainPacket, UnpacksIntoAWorkingToolChain) {
    const fs::path packet = fs::path(QX_SAMPLE_DIR) / "mcu.packet";
    ASSERT_TRUE(fs::exists(packet)) << packet;
    TempDir tmp;
    ASSERT_TRUE(ExtractProtectedArchive(packet, tmp.path()));
    const fs::path mcu = tmp.path() / "mcu";
    for (const char* file : {"bina/qxasm.dll", "bina/qxlink.dll", "bina/qxlink_a.dll", "bina/qxlib.exe",
                             "bina/qxvo.dll", "inc/QX.INC", "inc/qx.h", "header/QX.INC", "header/qx.h",
                             "lkr/Q6F514.lkr", "lkr/QX1A14.lkr", "lkr/QX2E16.lkr", "lkr/QX8K16.lkr",
                             "liba/Q6F514.lib", "liba/QX1A14.lib", "liba/QX2E16.lib", "liba/QX8K16.lib"})
        EXPECT_TRUE(fs::is_regular_file(mcu / file)) << file;

    // qx.h has the three lines after which the build inserts the chip's define.
    std::ifstream header(mcu / "inc/qx.h");
    int lines = 0;
    for (std::string l; std::getline(header, l);) ++lines;
    EXPECT_GE(lines, 3);

    // The unpacked assembler and linker run, with the device's core from the unpacked script.
    std::ofstream(tmp.path() / "a.asm") << "  INCLUDE QX.INC\n  ORG 0\n  AGOTO 0x2000\n  END\n";
    ProcessSpec spec;
    spec.argv = {(mcu / "bina/qxasm.dll").string(), "-pQX8K16", "-I" + (mcu / "header").string(), "-o", "a", "a.asm"};
    spec.workingDir = tmp.path();
    spec.outputFile = tmp.path() / "asm.out";
    ProcessResult r = RunProcess(spec);
    ASSERT_TRUE(r.ended());
    EXPECT_EQ(r.exitStatus, 0);
    spec.argv = {(mcu / "bina/qxlink.dll").string(), "a.o", "-o", "a", "-s", (mcu / "lkr/QX8K16.lkr").string(),
                 "-I" + (mcu / "liba").string(), "QX8K16.lib"};
    r = RunProcess(spec);
    ASSERT_TRUE(r.ended());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(fs::exists(tmp.path() / "a.hex"));
    // The same source for a 14-bit chip: AGOTO does not exist there.
    spec.argv = {(mcu / "bina/qxasm.dll").string(), "-pQ6F514", "-I" + (mcu / "header").string(), "-o", "b", "a.asm"};
    r = RunProcess(spec);
    EXPECT_EQ(r.exitStatus, 1);
}

}  // namespace
}  // namespace qx::test
