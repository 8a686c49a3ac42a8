// Real XC8 PIC18 programs against gpsim: XC8's image runs on gpsim from reset to `main`, the
// image the build rewrites into the family's encoding runs on our PIC18-like core to the same
// address; the general-purpose RAM (same addresses on both) must then be equal byte for byte.
// XC8's start-up code (clearing of the zeroed data, table reads of the initial values) is code
// nobody here wrote.
#include <gtest/gtest.h>

#include <fstream>

#include "common/hex/intel_hex.h"
#include "common/platform/process.h"
#include "standins/devices/core/p18_core.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/build/real_pic18_builds.h"
#include "tests/standins/devices/gpsim_referee.h"

namespace qx::test {
namespace {

constexpr uint32_t kProgramBytes = 0x8000;  // both chips: 32 KB of program memory
constexpr uint32_t kRamEnd = 0x800;         // both chips: eight banks of general-purpose RAM

uint8_t Pattern(uint32_t a) { return static_cast<uint8_t>(a * 7 + 0x5A) | 1; }

class Xc8Pic18VsGpsim : public ::testing::TestWithParam<RealPic18Build> {};

TEST_P(Xc8Pic18VsGpsim, StartUpLeavesTheSameRamAtMain) {
    const RealPic18Build& b = GetParam();
    const fs::path folder = RealPic18Folder(b);
    if (!fs::is_directory(folder)) GTEST_SKIP() << "real compiler outputs not found: " << folder;
    if (!GpsimAvailable()) GTEST_SKIP() << "gpsim is not installed (scripts/setup.sh installs it)";
    const std::optional<uint32_t> mainAt = RealPic18Main(b);
    ASSERT_TRUE(mainAt) << "no _main in the symbol file";
    TempDir dir;

    // gpsim on XC8's image.
    fs::copy_file(folder / (std::string(b.stem) + ".hex"), dir.path() / "prog.hex");
    // Both start from the same RAM, filled with a pattern so that only the start-up code's own
    // writes (clearing, initial values) can make a byte differ from it.
    {
        std::ofstream script(dir.path() / "run.stc");
        script << b.processor << ".BreakOnInvalidRegisterWrite = false\n" << std::hex;
        for (uint32_t a = 0; a < kRamEnd; ++a) script << "reg(0x" << a << ") = 0x" << unsigned{Pattern(a)} << "\n";
        script << "break e 0x" << *mainAt << "\nrun\ndump\nstopwatch\nquit\n";
    }
    ProcessSpec spec{.argv = {OnPath("gpsim")->string(), "-i", "-p", b.processor, "-c", "run.stc", "prog.hex"},
                     .workingDir = dir.path(), .outputFile = dir.path() / "gpsim.txt", .timeoutMs = 60000};
    ASSERT_TRUE(RunProcess(spec).ended());
    std::string out = *ReadFileBytes(dir.path() / "gpsim.txt");
    ASSERT_NE(out.find("Hit a Breakpoint"), std::string::npos) << out;
    GpsimRun gpsim;
    ReadGpsimDump(out, gpsim);
    ASSERT_TRUE(gpsim.error.empty()) << gpsim.error;

    // Our core on the rewritten image.
    auto r = RewriteRealPic18(b);
    ASSERT_TRUE(r.rewritten.ok()) << r.rewritten.message();
    auto image = ReadIntelHex(r.rewritten->hex);
    ASSERT_TRUE(image.ok()) << image.message();
    devsim::P18Core core;
    core.Configure(kProgramBytes / 2);
    for (const auto& [start, bytes] : image->segments())
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (start + i < kProgramBytes)
                core.WriteProgramWord(static_cast<uint32_t>((start + i) / 2), static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
    core.Reset();
    // Erased words run as NOP, as on the PIC: the 1.21 build starts at 0x800 (room for a boot
    // loader) and both reach it through the erased words below.
    for (uint32_t a = 0; a < kRamEnd; ++a) core.PokeData(a, Pattern(a));
    core.SetBreakpoint(*mainAt, true);
    uint64_t executed = 0;
    ASSERT_EQ(core.Run(5'000'000, -1, executed), devsim::CoreStop::Breakpoint) << std::hex << "stopped at 0x" << core.pc();
    ASSERT_EQ(core.pc(), *mainAt);

    int compared = 0;
    for (uint32_t a = 0; a < kRamEnd; ++a) {
        auto it = gpsim.ram.find(a);
        if (it == gpsim.ram.end()) continue;
        EXPECT_EQ(core.PeekData(a), it->second) << std::hex << "RAM 0x" << a;
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(kRamEnd));
    int written = 0;  // bytes the start-up code changed: the comparison is about them
    for (uint32_t a = 0; a < kRamEnd; ++a) written += core.PeekData(a) != Pattern(a);
    EXPECT_GT(written, 0) << "the start-up code wrote no RAM";
}

INSTANTIATE_TEST_SUITE_P(Xc8, Xc8Pic18VsGpsim, ::testing::ValuesIn(RealPic18Builds()),
                         [](const auto& info) { return std::string(info.param.processor).substr(1); });

}  // namespace
}  // namespace qx::test
