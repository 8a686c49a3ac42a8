// A real XC8 PIC16 program (XC8 1.45, PIC16F887) against gpsim: the original image runs on
// gpsim from reset to `main`, the PIC14 translation of its listing, assembled and linked by
// the family tools, runs on our family core to the same point; the general-purpose RAM,
// compared through the RAM map, must be equal byte for byte. XC8's start-up code (table reads
// of the initial values, clearing of the zeroed data) is code nobody here wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/hex/intel_hex.h"
#include "common/platform/files.h"
#include "common/platform/process.h"
#include "ide/build/c/pic14_translate.h"
#include "standins/devices/core/qx_core.h"
#include "tests/common/temp_dir.h"
#include "tests/standins/devices/gpsim_referee.h"

namespace qx::test {
namespace {

const fs::path kReal = fs::path(QX_REAL_FIXTURES) / "xc8-v1.45-pic16f887-stepper";
const fs::path kTools = fs::path(QX_SAMPLE_DIR).parent_path() / "toolchain-stage" / "mcu";

int RunTool(std::vector<std::string> argv, const fs::path& dir, const fs::path& out) {
    ProcessSpec spec;
    spec.argv = std::move(argv);
    spec.workingDir = dir;
    spec.outputFile = out;
    spec.timeoutMs = 60000;
    ProcessResult r = RunProcess(spec);
    return r.ended() ? r.exitStatus : -1;
}

TEST(Xc8Pic14VsGpsim, StartUpLeavesTheSameRamAtMain) {
    if (!fs::is_directory(kReal)) GTEST_SKIP() << "real compiler outputs not found: " << kReal;
    if (!GpsimAvailable()) GTEST_SKIP() << "gpsim is not installed";
    if (!fs::exists(kTools / "bina" / "qxasm.dll")) GTEST_SKIP() << "the family tools are not staged in " << kTools;
    TempDir dir;
    const uint32_t mainPic = 0x00BA;  // _main in the listing and the symbol file

    fs::copy_file(kReal / "stepper_motor.hex", dir.path() / "prog.hex");
    std::ofstream(dir.path() / "run.stc") << "break e 0x" << std::hex << mainPic << "\nrun\ndump\nstopwatch\nquit\n";
    ASSERT_EQ(RunTool({OnPath("gpsim")->string(), "-i", "-p", "p16f887", "-c", "run.stc", "prog.hex"}, dir.path(), dir.path() / "gpsim.txt"), 0);
    GpsimRun gpsim;
    ReadGpsimDump(*ReadFileBytes(dir.path() / "gpsim.txt"), gpsim);
    ASSERT_TRUE(gpsim.error.empty()) << gpsim.error;

    // Bank 0 and common RAM onto the same addresses of a 16-bit-core chip, the special
    // registers of every bank onto their bank-0 places.
    build::Pic14Target target;
    for (uint16_t a = 0; a < 0x200; ++a) target.map[a] = static_cast<uint16_t>(a & 0x7F);
    target.directLimit = 0x100;
    auto listing = ReadFileBytes(kReal / "stepper_motor.lst");
    ASSERT_TRUE(listing.ok());
    auto translated = build::TranslatePic14Listing(*listing, target);
    ASSERT_TRUE(translated.ok()) << translated.message();
    ASSERT_TRUE(translated->diag.errors.empty() && translated->diag.warnings.empty());
    ASSERT_TRUE(WriteFileAtomic(dir.path() / "p.asm", translated->source).ok());
    ASSERT_EQ(RunTool({(kTools / "bina" / "qxasm.dll").string(), "-pQX2E16", "-i", "-c", "-r", "dec",
                   "-I" + (kTools / "header").string(), "-o", "p", "p.asm"},
                  dir.path(), dir.path() / "asm.txt"),
              0)
        << *ReadFileBytes(dir.path() / "asm.txt");
    ASSERT_EQ(RunTool({(kTools / "bina" / "qxlink.dll").string(), "-m", "-c", "p.o", "-o", "p", "-s",
                   (kTools / "lkr" / "QX2E16.lkr").string()},
                  dir.path(), dir.path() / "link.txt"),
              0)
        << *ReadFileBytes(dir.path() / "link.txt");
    auto image = ReadIntelHexFile(dir.path() / "p.hex");
    ASSERT_TRUE(image.ok()) << image.message();
    auto mainFamily = FamilyMapLabel(*ReadFileBytes(dir.path() / "p.map"), "_main");
    ASSERT_TRUE(mainFamily.has_value());

    devsim::QxCore core;
    core.Configure(isa::Core::k16, 4096);
    for (const auto& [start, bytes] : image->segments())
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            if ((start + i) / 2 < 4096)
                core.WriteProgramWord(static_cast<uint32_t>((start + i) / 2), static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
    core.Reset();
    for (uint32_t a = 0x20; a < 0x80; ++a) core.PokeData(a, 0);  // gpsim starts with cleared RAM
    core.SetBreakpoint(*mainFamily, true);
    uint64_t executed = 0;
    ASSERT_EQ(core.Run(1000000, -1, executed), devsim::CoreStop::Breakpoint);
    ASSERT_EQ(core.pc(), *mainFamily);

    int compared = 0;
    for (uint32_t a = 0x20; a < 0x80; ++a) {
        auto it = gpsim.ram.find(a);
        if (it == gpsim.ram.end()) continue;
        EXPECT_EQ(core.PeekData(target.map[static_cast<uint16_t>(a)]), it->second) << std::hex << "PIC address 0x" << a;
        ++compared;
    }
    EXPECT_EQ(compared, 0x60);
    EXPECT_EQ(gpsim.ram[0x32], 1);  // _phase's initial value came through the table
}

}  // namespace
}  // namespace qx::test
