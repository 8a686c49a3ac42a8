// The function index of Go To Definition on each tool chain's outputs: XC8 PIC18 mode (the real
// XC8 1.37 build laid out as a project), XC8 PIC14 mode (function lines of the dump), the older
// compiler (real SDCC assembly output); names are looked up as "_" + name without regard to case.
#include <gtest/gtest.h>

#include "common/text/text.h"
#include "ide/debuginfo/function_index.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/debuginfo/debuginfo_test_util.h"

namespace qx {
namespace {

using namespace debuginfo;

TEST(FunctionIndex, Xc8Pic18FunctionsOfTheRealBuild) {
    QX_REQUIRE_REAL(real, "xc8-v1.37-pic18f4550-rtc");
    const std::string stem = "RTC_HC05_PIC18F4550.X.production";
    test::TempDir tmp;
    const fs::path& dir = tmp.path();
    DebugProject project{dir, "Rtc", {(dir / "LCD.h").string(), (dir / "Main.c").string()}, ToolChain::Xc8Pic18, 16384};

    auto missing = BuildFunctionIndex(project);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), (dir / "output" / "Rtc.cofv").string() + " Open Failed.");

    test::CopyInto(real / (stem + ".map"), dir / "output/Rtc.map");
    std::map<int, uint32_t> first;
    test::WriteText(dir / "output/Rtc.cofv", test::Xc8Pic18LineDump(test::ReadAll(real / (stem + ".lst")), "Main.c", first) + "\n");
    auto index = BuildFunctionIndex(project);
    ASSERT_TRUE(index.ok()) << index.message();
    struct Case {
        const char* name;
        int line;
    } cases[] = {{"UART_ISR", 108}, {"uart_isr", 108}, {"main", 0}, {"MAIN", 0}};
    int mainLine = 0;
    for (const auto& f : *index)
        if (f.name == "_main") mainLine = f.firstLine;
    ASSERT_GT(mainLine, 0);
    for (const Case& c : cases) {
        auto found = FindDefinition(*index, c.name);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->file, 1) << c.name;
        EXPECT_EQ(found->line, c.line ? c.line : mainLine) << c.name;
    }
    // Not functions of this build, written with the compiler's underscore, or without lines in
    // the project's sources (sprintf is library code).
    for (const char* name : {"nosuch", "_main", "", "sprintf"}) EXPECT_FALSE(FindDefinition(*index, name)) << name;

    project.toolChain = ToolChain::Assembly;  // an assembly project has no function index
    ASSERT_TRUE(BuildFunctionIndex(project).ok());
    EXPECT_TRUE(BuildFunctionIndex(project)->empty());
}

TEST(FunctionIndex, Xc8Pic14FirstLineIsHexadecimal) {
    test::TempDir tmp;
    const fs::path& dir = tmp.path();
    test::WriteText(dir / "output/Pic.cofv",
                    "COFF File and Optional Headers\n\n"
                    "\t\t_main       \t\tCODE           \t001a\t0040\t5\t" + (dir / "main.c").string() + "\n"
                    "\t\t_tick       \t\tCODE           \t0003\t0060\t3\t" + (dir / "other.c").string() + "\n");
    DebugProject project{dir, "Pic", {(dir / "main.c").string()}, ToolChain::Xc8Pic14, 2048};
    auto index = BuildFunctionIndex(project);
    ASSERT_TRUE(index.ok());
    auto found = FindDefinition(*index, "main");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->line, 26);
    EXPECT_EQ(found->file, 0);
    EXPECT_FALSE(FindDefinition(*index, "tick"));  // its source is not in the project
}

TEST(FunctionIndex, OlderCompilerAssemblyOutput) {
    QX_REQUIRE_REAL(real, "sdcc-4.2.0-pic16f876a-lcmeter");
    test::TempDir tmp;
    const fs::path& dir = tmp.path();
    test::WriteText(dir / "output/Lc.cofv", "COFF\n");
    test::CopyInto(real / "release_20mhz_38kbps/delay.asm", dir / "obj/delay.asm");
    DebugProject project{dir, "Lc", {(dir / "main.h").string(), (dir / "delay.c").string()}, ToolChain::OldC, 8192};
    auto index = BuildFunctionIndex(project);
    ASSERT_TRUE(index.ok());
    auto ms = FindDefinition(*index, "delay_ms"), us = FindDefinition(*index, "delay_us");
    ASSERT_TRUE(ms && us);
    EXPECT_EQ(ms->file, 1);
    EXPECT_EQ(ms->line, 11);
    EXPECT_EQ(us->line, 5);

    // A name met again ends the scan of that file: what follows it is not in the index.
    test::WriteText(dir / "obj/twice.asm",
                    "S_twice__f\tcode\n;\t.line\t3; \"twice.c\"\tint f(void) {\n; exit point of _f\n"
                    "S_twice__f\tcode\n;\t.line\t7; \"twice.c\"\tint f(void) {\n; exit point of _f\n"
                    "S_twice__g\tcode\n;\t.line\t9; \"twice.c\"\tvoid g(void) {\n; exit point of _g\n");
    project.sources.push_back((dir / "twice.c").string());
    index = BuildFunctionIndex(project);
    ASSERT_TRUE(index.ok());
    auto f = FindDefinition(*index, "f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->file, 2);
    EXPECT_EQ(f->line, 3);
    EXPECT_FALSE(FindDefinition(*index, "g"));
    EXPECT_TRUE(FindDefinition(*index, "delay_ms"));
}

TEST(FunctionIndex, NameIsTheSelectionWithinOneLine) {
    EXPECT_EQ(DefinitionName("timer_start"), "timer_start");
    EXPECT_EQ(DefinitionName("timer_start\n"), "");
    EXPECT_EQ(DefinitionName("a\r\nb"), "");
}

}  // namespace
}  // namespace qx
