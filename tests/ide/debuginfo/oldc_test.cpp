// The older C compiler's readers on a real SDCC pic14 build (three C modules, gplink map):
// the map's symbols with compiler registers made local to their C file, the functions of the
// assembly output with their C lines, and the whole load with the line table mapped back from
// assembly lines to C lines. Allocation blocks, which that build does not write, come from a
// small hand-written assembly text.
#include <gtest/gtest.h>

#include "common/host/recording_host.h"
#include "ide/debuginfo/cdebugger_format.h"
#include "ide/debuginfo/line_table.h"
#include "ide/debuginfo/oldc_reader.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/debuginfo/debuginfo_test_util.h"

namespace qx {
namespace {

using namespace debuginfo;

constexpr const char* kSdcc = "sdcc-3.6.0-pic16f690-wirelesspir";
constexpr const char* kMap = "dist/WirelessPIR690.production.map";

std::vector<std::string> Sources(const fs::path& dir) {
    return {(dir / "main.c").string(), (dir / "init.c").string(), (dir / "str.c").string()};
}

TEST(OldCMap, SymbolsSectionAndLocalRegisters) {
    QX_REQUIRE_REAL(dir, "sdcc-3.6.0-pic16f690-wirelesspir");
    OldCMap map(test::ReadAll(dir / kMap), Sources("/p"));
    EXPECT_EQ(map.Find("_buf"), 0x5Du);
    EXPECT_EQ(map.Find("_main"), 0xBFu);
    EXPECT_EQ(map.Find("r0x1049@0"), 0x3Fu);  // defined in main.asm: local to main.c
    EXPECT_FALSE(map.Find("r0x1049").has_value());
    EXPECT_TRUE(map.Find("r0x1000").has_value());  // library registers keep their names

    SymbolTable globals;
    map.AddGlobals(globals);
    ASSERT_NE(globals.Find("_buf_head"), nullptr);
    EXPECT_EQ(globals.Find("_buf_head")->address, 0xDBu);
    EXPECT_EQ(globals.Find("_main"), nullptr);  // program symbols are no variables
    EXPECT_EQ(globals.Find("r0x1049@0"), nullptr);
}

TEST(OldCFunctions, SectionsOfTheAssemblyOutput) {
    QX_REQUIRE_REAL(dir, "sdcc-3.6.0-pic16f690-wirelesspir");
    OldCMap map(test::ReadAll(dir / kMap), Sources("/p"));
    auto functions = ReadOldCFunctions(test::ReadAll(dir / "build/main.asm"), "main", 0, map);
    std::map<std::string, stru_FunctionInfo> byName;
    for (const auto& f : functions) byName[f.name] = f;
    ASSERT_EQ(byName.count("_main"), 1u);
    ASSERT_EQ(byName.count("_SP_send"), 1u);
    EXPECT_EQ(byName["_main"].start, 0xBFu);
    EXPECT_EQ(byName["_SP_send"].start, 0x4E8u);
    EXPECT_TRUE(byName["_main"].hasLines);
    EXPECT_EQ(byName["_main"].file, 0);
    EXPECT_LE(byName["_main"].firstLine, byName["_main"].lastLine);
    EXPECT_TRUE(ReadOldCFunctions(test::ReadAll(dir / "build/str.asm"), "str", 2, map).empty());
}

// SDCC 4.2 writes the C-line markers as comments in one configuration and as bare ".line"
// directives in another; only the comment form ";\t.line\t" ties code to C lines.
TEST(OldCFunctions, LineCommentsAndBareDirectives) {
    QX_REQUIRE_REAL(dir, "sdcc-4.2.0-pic16f876a-lcmeter");
    OldCMap noMap("", {"/p/delay.c"});
    auto release = ReadOldCFunctions(test::ReadAll(dir / "release_20mhz_38kbps/delay.asm"), "delay", 0, noMap);
    ASSERT_EQ(release.size(), 2u);
    EXPECT_EQ(release[0].name, "_delay_ms");
    EXPECT_EQ(release[0].firstLine, 11);
    EXPECT_EQ(release[0].lastLine, 24);
    EXPECT_EQ(release[1].name, "_delay_us");
    EXPECT_EQ(release[1].firstLine, 5);
    EXPECT_EQ(release[1].lastLine, 8);
    auto debug = ReadOldCFunctions(test::ReadAll(dir / "debug_20mhz_38kbps/delay.asm"), "delay", 0, noMap);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_FALSE(debug[0].hasLines);
}

TEST(OldCLocals, AllocationBlocks) {
    std::string map =
        "Symbols\n  Name Address Location Storage File\n  ---- ---\n"
        "r0x1001  0x20  data  static obj/fun.o\n r0x1002 0x21 data static obj/fun.o\n"
        "_global_a 0x30 data extern obj/fun.o\n___fsgt_fl1_1_22 0x40 data static obj/fun.o\n"
        "r0x1009 0x50 data static obj/other.o\n\nr0x1003 0x60 data static obj/fun.o\n";
    std::string asmText =
        ";@Allocation info for local variables in function 'fun1'\n"
        ";@fun1 a                         Allocated to registers r0x1001 r0x1002 ;size:2\n"
        ";@fun1 global_a                  Allocated to registers ;size:1\n"
        ";@fun1 INTEbits                  Allocated to registers ;size:1\n"
        ";@fun1 i                         Allocated to registers r0x1003 ;size:1\n"
        ";@fun1 broken\n"
        ";@end Allocation info for local variables in function 'fun1';\n"
        ";@fun1 outside Allocated to registers r0x1001 ;size:1\n"
        ";@Allocation info for local variables in function '__fsgt'\n"
        ";@__fsgt fl1                     Allocated to registers ;size:4\n"
        ";@end Allocation info for local variables in function '__fsgt';\n";
    OldCMap oldMap(map, {"/p/fun.c"});
    SymbolTable s;
    ReadOldCLocals(asmText, 0, oldMap, s);
    const _SYMBOL* a = s.Find("fun1@a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size, 2u);
    ASSERT_EQ(a->registers.size(), 2u);
    EXPECT_EQ(a->registers[1].name, "r0x1002");
    EXPECT_EQ(a->registers[1].address, 0x21u);
    EXPECT_EQ(a->address, 0x20u);
    EXPECT_EQ(a->owner, "fun1");
    ASSERT_NE(s.Find("global_a"), nullptr);
    EXPECT_EQ(s.Find("global_a")->address, 0x30u);
    EXPECT_EQ(s.Find("INTEbits"), nullptr);  // not in the map
    EXPECT_EQ(s.Find("fun1@i"), nullptr);    // r0x1003 lies after the section's end
    EXPECT_EQ(s.Find("fun1@outside"), nullptr);
    ASSERT_NE(s.Find("__fsgt@fl1"), nullptr);  // a static local: ___fsgt_fl1_1_22
    EXPECT_EQ(s.Find("__fsgt@fl1")->address, 0x40u);
}

// A project laid out as the older compiler leaves it, from the real build: obj/*.asm,
// output/{N}.map and .hex, and a dump whose entries name assembly lines.
class OldCLoad : public ::testing::Test {
protected:
    void SetUp() override {
        real_ = test::RealFixture(kSdcc);
        if (real_.empty()) GTEST_SKIP() << "real compiler outputs not found: " << QX_REAL_FIXTURES << "/" << kSdcc;
        const fs::path& p = dir_.path();
        for (const char* stem : {"main", "init", "str"}) test::CopyInto(real_ / "build" / (std::string(stem) + ".asm"), p / "obj" / (std::string(stem) + ".asm"));
        test::CopyInto(real_ / kMap, p / "output/Pir.map");
        test::CopyInto(real_ / "dist/WirelessPIR690.production.hex", p / "output/Pir.hex");
        // One dump entry for every instruction that follows a C-line comment, at made-up
        // addresses 0x100, 0x101, ...; plus one entry that names no C line.
        std::string dump = "COFF File and Optional Headers\n\nLine Number Table\nLine     Address  Symbol\n";
        auto lines = Lines(test::ReadAll(p / "obj/main.asm"));
        uint32_t address = 0x100;
        for (std::size_t n = 2; n <= lines.size(); ++n)
            if (ParseLineComment(lines[n - 2])) {
                dump += std::to_string(n) + "       0x" + ToLowerHex(address++) + "     obj\\main.asm\n";
                expected_.push_back(n);
            }
        dump += "1       0x" + ToLowerHex(address) + "     obj\\main.asm\n\n";
        test::WriteText(p / "output/Pir.cofv", dump);
    }
    static std::string ToLowerHex(uint32_t v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%x", v);
        return buf;
    }
    DebugProject Project() const {
        return {dir_.path(), "Pir", Sources(dir_.path()), ToolChain::OldC, 4096};
    }

    fs::path real_;
    test::TempDir dir_;
    std::vector<std::size_t> expected_;
};

TEST_F(OldCLoad, LinesMapBackToCAndFunctionsGetRanges) {
    RecordingHost host;
    CDebuggerFormat debug(host);
    ASSERT_TRUE(debug.Load(Project()));
    EXPECT_TRUE(host.boxes.empty());
    ASSERT_FALSE(debug.LineTable().empty());
    EXPECT_LE(debug.LineTable().size(), expected_.size());  // repeated C lines keep their first address

    // main.asm: ";\t.line\t90; \"main.c\"\tvoid receive_intr() ..." stands before the first entry.
    SourceLine first = debug.FindLine(0x100);
    EXPECT_EQ(first.file, 0);
    EXPECT_EQ(first.line, 90);
    EXPECT_EQ(debug.FindAddress(90, 0), 0x100);
    EXPECT_EQ(debug.FindLine(0x100 + static_cast<uint32_t>(expected_.size())), SourceLine{});  // no C line

    EXPECT_EQ(debug.MainAddress(), 0xBFu);
    ASSERT_NE(debug.Symbols().Find("_buf"), nullptr);
    // Word-addressed image: the set holds word addresses only.
    EXPECT_TRUE(debug.IsCodeAddress(0));
    EXPECT_EQ(debug.ProgramImage().size(), 8192u);
    for (const auto& f : debug.Functions()) EXPECT_GE(f.end, f.start) << f.name;
    ASSERT_FALSE(debug.Functions().empty());
}

}  // namespace
}  // namespace qx
