// The family tool chain's own products read back: the Blink14 sample assembled, linked and
// dumped with the staged tools' command lines, then loaded as the debugger loads it.
#include <gtest/gtest.h>

#include "common/hex/intel_hex.h"
#include "common/host/recording_host.h"
#include "ide/debuginfo/cdebugger_format.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/debuginfo/debuginfo_test_util.h"
#include "tests/standins/toolchain/tool_runner.h"

namespace qx {
namespace {

// Builds data/samples/Blink14 in `dir` as the IDE's assembly build does; "" or the tool output
// that went wrong.
std::string BuildBlink14(const fs::path& dir) {
    fs::copy(fs::path(QX_SOURCE_DIR) / "data/samples/Blink14", dir);
    for (const char* sub : {"obj", "output", "lnk"}) fs::create_directories(dir / sub);
    const fs::path lib = fs::path(QX_SOURCE_DIR) / "data/samples/lib";
    std::vector<std::string> libArgs{"-c", "MathLib14.A"};
    std::vector<std::string> linkArgs{"-m", "-c"};
    std::vector<std::pair<std::string, fs::path>> units{
        {"lib_mathlib", lib / "mathlib.asm"}, {"lib_bits", lib / "bits.asm"}, {"main", "main.asm"}, {"delay", "delay.asm"}};
    for (const auto& [stem, source] : units) {
        test::ToolRun r = test::RunTool("qxasm.dll", test::AsmArgs("Q6F514", stem, source.string()), dir);
        if (!r.output.empty() || r.exit_status != 0) return "qxasm " + stem + ": " + r.output;
        (stem.rfind("lib_", 0) == 0 ? libArgs : linkArgs).push_back("obj\\" + stem + ".o");
    }
    for (const auto& [tool, args] :
         {std::pair{"qxlib.exe", libArgs},
          std::pair{"qxlink.dll", [&] {
                        auto a = linkArgs;
                        a.insert(a.end(), {"MathLib14.A", "-o", "output\\Blink14", "-s",
                                           (test::ToolchainFolder() / "lkr/Q6F514.lkr").string()});
                        return a;
                    }()}}) {
        test::ToolRun r = test::RunTool(tool, args, dir);
        if (!r.output.empty()) return std::string(tool) + ": " + r.output;
    }
    test::ToolRun dump = test::RunTool("qxvo.dll", {"output\\Blink14.cof"}, dir);
    if (dump.exit_status != 0) return "qxvo: " + dump.output;
    test::WriteText(dir / "output/Blink14.cofv", dump.output);
    return "";
}

TEST(ToolchainProducts, Blink14LoadsWithLinesSymbolsAndImage) {
    if (!fs::exists(test::ToolchainFolder() / "bina/qxvo.dll")) GTEST_SKIP() << "staged tool chain not built";
    test::TempDir tmp;
    const fs::path dir = tmp.path() / "Blink14";
    ASSERT_EQ(BuildBlink14(dir), "");

    DebugProject project{dir, "Blink14", {}, ToolChain::Assembly, 2048};
    for (const char* f : {"main.asm", "delay.asm", "blink.inc", "mathlib.inc", "MathLib14.A"})
        project.sources.push_back((dir / f).string());
    RecordingHost host;
    CDebuggerFormat debug(host);
    ASSERT_TRUE(debug.Load(project));
    EXPECT_TRUE(host.boxes.empty());

    auto hex = ReadIntelHexFile(dir / "output/Blink14.hex");
    ASSERT_TRUE(hex.ok());
    for (const auto& [start, bytes] : hex->segments())
        for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(debug.ProgramImage()[start + i], bytes[i]);

    // Every line entry lies on a filled word and in a project source; its line is a valid
    // breakpoint line that leads back to an address with the same line.
    ASSERT_GT(debug.LineTable().size(), 5u);
    std::set<int> files;
    for (const _LINEINFO& l : debug.LineTable()) {
        EXPECT_TRUE(debug.IsCodeAddress(l.address)) << l.address;
        files.insert(l.file);
        int64_t address = debug.FindAddress(l.line, l.file);
        ASSERT_GE(address, 0);
        EXPECT_EQ(debug.FindLine(static_cast<uint32_t>(address)), (SourceLine{l.line, l.file}));
    }
    EXPECT_EQ(files, (std::set<int>{0, 1}));
    // Labels of both sources, with final word addresses.
    const _SYMBOL* delay = debug.Symbols().Find("delay");
    ASSERT_NE(delay, nullptr);
    EXPECT_TRUE(debug.IsCodeAddress(delay->address));
}

}  // namespace
}  // namespace qx
