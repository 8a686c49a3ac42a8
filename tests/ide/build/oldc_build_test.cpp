// The old family C compiler's build: its command lines, the fix-up's text edits, and whole
// builds with script tools (compile, link, fix-up, reassembly, relink) and their failures.
#include "common/platform/text_lines.h"
#include "common/text/text.h"
#include "ide/build/c/oldc_command.h"
#include "ide/build/c/oldc_fixup.h"
#include "tests/ide/build/build_fixture.h"

namespace qx::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// A compiler script: writes its arguments into obj/<stem>.ccargs, the object, and the assembly
// (a copy of <source>.gen when present); a source holding CERROR gets an error message and no
// object, one holding HANG sleeps.
constexpr const char* kFakeCompiler = R"SH(#!/bin/sh
out=""; src=""; args=""
for a in "$@"; do args="$args$a
"; done
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out="$2"; shift 2;;
    -*) shift;;
    *) src="$1"; shift;;
  esac
done
stem="${out%.o}"
printf '%s' "$args" > "$stem.ccargs"
echo "$(basename "$0")" >> obj/compilers.log
if grep -q HANG "$src"; then sleep 30; fi
if grep -q CERROR "$src"; then echo "$src:1: error 20: undefined identifier"; exit 1; fi
echo "object $src" > "$out"
if [ -f "$src.gen" ]; then cp "$src.gen" "$stem.asm"; else printf '\tradix dec\n\tnop\n' > "$stem.asm"; fi
)SH";

// Each tool's command line is checked as one string. The compile line always quotes the tool path
// and both include folders. The object, source and error file names take quotes only when they
// hold a blank, as the second case shows. Output and errors both go to the .err file.
TEST(OldCCommand, LinesAsTheToolsGetThem) {
    EXPECT_EQ(build::OldCCompileLine("/t/bina/qxcc.dll", "/t", "QX8F01", "main.c", "obj/main.o", "obj/main.err"),
              "\"/t/bina/qxcc.dll\" -V --verbose --use-non-free -mmc8x -pQX8F01 -Wa -I\"/t/header\"  -I\"/t/inc\" "
              "-o obj/main.o  --std-c99 --i-code-in-asm -c main.c >obj/main.err 2>&1");
    EXPECT_EQ(build::OldCCompileLine("/t/bina/qxcc.dll", "/t", "QX8F01", "src/my main.c", "obj/my main.o", "obj/my main.err"),
              "\"/t/bina/qxcc.dll\" -V --verbose --use-non-free -mmc8x -pQX8F01 -Wa -I\"/t/header\"  -I\"/t/inc\" "
              "-o \"obj/my main.o\"  --std-c99 --i-code-in-asm -c \"src/my main.c\" >\"obj/my main.err\" 2>&1");
    // The reassembly line, unlike the compile line, leaves the tool path unquoted, forces decimal
    // radix and passes only the header folder.
    EXPECT_EQ(build::ReassembleLine("/t/bina/qxasm.dll", "/t", "obj/main.o", "obj/main.asm", "obj/main.err"),
              "/t/bina/qxasm.dll -i -c -r dec -I\"/t/header\" -o obj/main.o obj/main.asm >obj/main.err 2>&1");
    // The object list is copied verbatim, trailing blank included, so two blanks come before -o.
    // The image is named without an extension under output/, and the chip's library is taken from
    // liba.
    EXPECT_EQ(build::RelinkLine("/t/bina/qxlink.dll", "/t", "obj/main.o obj/a.o ", "Demo", "/t/lkr/QX8F01.lkr", "QX8F01"),
              "/t/bina/qxlink.dll -m -c obj/main.o obj/a.o  -o output/Demo -s /t/lkr/QX8F01.lkr -I/t/liba QX8F01.lib ");
    // Types 3, 5 and -1 map to an empty string, which means no compiler. Type 4 maps to qxcc_840.
    const std::pair<int, const char*> compilers[] = {{0, "bina/qxcc.dll"}, {1, "bina/qxcc_a.dll"}, {2, "bina/qxcc_b.dll"},
                                                     {3, ""}, {4, "bina/qxcc_840.dll"}, {5, ""}, {-1, ""}};
    for (const auto& [type, tool] : compilers) EXPECT_EQ(build::OldCCompiler(type), tool) << type;
}

// A map fixture whose Symbols section has a header, a dash rule and five entries, one with an
// unreadable address. The empty line ends the section, so the "after" line is never read as a
// symbol.
constexpr const char* kMap =
    "Sections\n  .code 0x000000\n\n"
    "                              Symbols\n"
    "                     Name    Address    Location    Storage File\n"
    "                ---------  ---------   ---------   -------- ---------\n"
    "                    _main   0x000110     program     extern obj/main.asm\n"
    "                  r0x1001   0x000123        data     static obj/main.asm\n"
    "                  r0x1002   0x000023        data     static obj/main.asm\n"
    "                   _count   0x0001FF        data     extern obj/util.asm\n"
    "                  broken    0x00zz        data     static obj/main.asm\n"
    "\n"
    "  after 0x000123 data\n";

TEST(OldCFixup, MapSymbolsSection) {
    auto symbols = build::ReadMapSymbols(kMap);
    ASSERT_TRUE(symbols);
    ASSERT_EQ(symbols->size(), 4u);  // the unreadable line is skipped, the section ends at the empty line
    EXPECT_EQ((*symbols)[1].name, "r0x1001");
    EXPECT_EQ((*symbols)[1].value, 0x123u);
    EXPECT_EQ((*symbols)[1].file, "obj/main.asm");
    std::vector<bool> banked;
    for (const auto& s : *symbols) banked.push_back(build::InSecondBank(s));
    // The data entries at 0x123 and 0x1FF count as the second bank, while data at 0x23 does not.
    EXPECT_EQ(banked, (std::vector<bool>{false, true, false, true}));  // code at 0x110 is no data
    // Text without a Symbols header yields no result. A lowercase, blank-padded header with CR LF
    // line ends and no entries yields an empty list.
    EXPECT_FALSE(build::ReadMapSymbols("Sections\n  .code 0x000000\n"));
    EXPECT_TRUE(build::ReadMapSymbols("  symbols  \r\nh\r\n--\r\n")->empty());
}

// Each case pairs a text, the symbol, the expected text and the count the call returns.
TEST(OldCFixup, BankSelectLinesGoWithTheirOwnLineEndOnly) {
    struct Case {
        std::string text, name, expected;
        int removed;
    } cases[] = {
        {"\tBANKBSR0\tr0x1001\n\tmovar r0x1001\n", "r0x1001", "\tmovar r0x1001\n", 1},
        {"a\r\n\tBANKBSR0\tr0x1001\r\n\r\nb\r\n", "r0x1001", "a\r\n\r\nb\r\n", 1},          // the empty line after stays
        {"\tBANKBSR0\tr0x10011\n\tBANKBSR0\tr0x1001 ; x\n", "r0x1001", "\tBANKBSR0\tr0x10011\n\tBANKBSR0\tr0x1001 ; x\n", 0},
        {"a\n\tBANKBSR0\t_x\n\tBANKBSR0\t_x\nb\n\tBANKBSR0\t_x", "_x", "a\nb\n", 3},   // the last line needs no line end
        {"\tBANKBSR0\t_x\r\tBANKBSR1\t_x\r", "_x", "\tBANKBSR1\t_x\r", 1},
        {"\tbanksel _x\n", "_x", "\tbanksel _x\n", 0},
    };
    // The text is copied because RemoveBankSelects edits it in place and returns how many lines it
    // dropped.
    for (auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(build::RemoveBankSelects(text, c.name), c.removed) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;
    }
    // Only the first radix line goes, and its line end stays behind as an empty line.
    EXPECT_EQ(build::RemoveFirstRadixDec("\tlist p=x\n\tradix dec\n\tradix dec\n"), "\tlist p=x\n\n\tradix dec\n");
}

class OldCBuild : public BuildSandbox {
protected:
    // Every compiler name the type table uses gets the same fake compiler. toolMode reaches
    // PackToolChain, and the last test passes 0644 so that no tool can start.
    void PackOldC(unsigned toolMode = 0755) {
        PackToolChain(toolMode, true,
                      {{"bina/qxcc.dll", kFakeCompiler}, {"bina/qxcc_a.dll", kFakeCompiler}, {"bina/qxcc_b.dll", kFakeCompiler},
                       {"bina/qxcc_840.dll", kFakeCompiler}, {"bina/qxlink_a.dll", kFakeLinker},
                       {"inc/qx.h", "// 1\n// 2\n// 3\n"}, {"liba/QX8F01.lib", "lib\n"}});
    }
    // projectType 2 with cCompiler 1 sends the build down the old C path, and cType picks the
    // compiler as in the table above.
    BuildInputs CInputs(const std::vector<std::string>& sources, int cType) {
        BuildInputs in = Inputs(sources);
        in.projectType = 2;
        in.cCompiler = 1;
        in.cType = cType;
        return in;
    }
    // Reads the non-empty lines of obj/links.log, one per link run. A missing log gives an empty
    // list.
    std::vector<std::string> LinkLog() {
        std::vector<std::string> lines;
        auto log = ReadFileBytes(project / "obj" / "links.log");
        for (const auto& l : SplitLines(log ? *log : std::string()))
            if (!l.empty()) lines.push_back(l);
        return lines;
    }
    // The summary line every build shows last.
    static std::string Summary(int errors) {
        return Format("\"DEMO\" - %d Error(s)   - 0 Warning(s)   -0 Message(s)", errors);
    }
};

// Assembly that the fake compiler copies in when <source>.gen exists. It selects bank 0 for
// r0x1001 and _count (second bank in kMap), for r0x1002 (bank 0) and for _counter, which the map
// lacks.
constexpr const char* kGenerated =
    "\tlist\tp=QX8F01\n\tradix dec\n"
    ";\t.line\t3; \"main.c\"\tcount = 1;\n"
    "\tBANKBSR0\tr0x1001\n\tmovar\tr0x1001\n"
    "\tBANKBSR0\tr0x1002\n\tmovar\tr0x1002\n"
    "\tBANKBSR0\t_count\n\tmovar\t_count\n"
    "\tBANKBSR0\t_counter\n";

// Type one runs compile, link, the map-driven edit of the compiler's assembly, reassembly of every
// source, and a second link.
TEST_F(OldCBuild, TypeOneFixesUpTheAssemblyThenAssemblesAndLinksAgain) {
    PackOldC();
    Source("my main.c.gen", kGenerated);
    // Names a second-bank symbol whose file is the user's own, so the test can show that only the
    // compiler's output is edited.
    Source("outside.asm", "\tBANKBSR0\tr0x1003\n");  // a file of the user's that the map names
    std::string map = kMap;
    const std::string broken = "broken    0x00zz        data     static obj/main.asm";
    map.replace(map.find(broken), broken.size(), "r0x1003   0x000124        data     static outside.asm");
    // Both strings are 12 characters long, so the map's entries come to name the compiled file
    // that has a blank in its name.
    for (std::size_t at; (at = map.find("obj/main.asm")) != std::string::npos;) map.replace(at, 12, "obj/my main.asm");
    WriteFile(project / "link.map", map);
    // The .lpp file is listed only in the first link line, as links[0] shows.
    auto in = CInputs({Source("my main.c", "int count;\n"), Source("util.asm", " nop\n"), Source("x.lpp", "")}, 1);
    CCodeGenerator gen(host, install);

    EXPECT_EQ(gen.Build(in, BuildMode::ProgramBuild), 0);
    EXPECT_EQ(Lines().back(), Summary(0));
    EXPECT_THAT(Lines(), Contains("my main.c"));
    // The compile run: the type's compiler, the name with its blank as one argument.
    EXPECT_EQ(ReadFile(project / "obj" / "compilers.log"), "qxcc_a.dll\n");
    // Tool folder paths appear in the recorded arguments, so the expected strings are built from
    // it.
    std::string t = gen.ToolFolder().string();
    EXPECT_EQ(ReadFile(project / "obj" / "my main.ccargs"),
              "-V\n--verbose\n--use-non-free\n-mmc8x\n-pQX8F01\n-Wa\n-I" + t + "/header\n-I" + t +
                  "/inc\n-o\nobj/my main.o\n--std-c99\n--i-code-in-asm\n-c\nmy main.c\n");
    // Bank-0 selections of what the linker put into the second bank are gone; r0x1002 (bank 0)
    // and the longer name _counter stay, and the user's file is not touched.
    EXPECT_EQ(ReadFile(project / "obj" / "my main.asm"),
              "\tlist\tp=QX8F01\n\n;\t.line\t3; \"main.c\"\tcount = 1;\n\tmovar\tr0x1001\n"
              "\tBANKBSR0\tr0x1002\n\tmovar\tr0x1002\n\tmovar\t_count\n\tBANKBSR0\t_counter\n");
    EXPECT_EQ(ReadFile(project / "outside.asm"), "\tBANKBSR0\tr0x1003\n");
    // Both sources assembled again (the compiler's object named with its extension), then the
    // plain linker without the XC8 library, with the run-time library.
    EXPECT_EQ(ReadFile(project / "obj" / "my main.args"),
              "-i\n-c\n-r\ndec\n-I" + t + "/header\n-o\nobj/my main.o\nobj/my main.asm\n");
    // The assembled user source's object is named without the .o that the compiler's object keeps.
    EXPECT_THAT(ReadFile(project / "obj" / "util.args"), HasSubstr("-o\nobj/util\nutil.asm\n"));
    auto links = LinkLog();
    ASSERT_EQ(links.size(), 2u);
    // The first link uses the type's linker together with the .lpp file. The relink uses plain
    // qxlink without it.
    EXPECT_EQ(links[0], "qxlink_a.dll -m -c obj/my main.o obj/util.o x.lpp -o output/demo -s " + t +
                            "/lkr/QX8F01.lkr -I" + t + "/liba QX8F01.lib");
    EXPECT_EQ(links[1], "qxlink.dll -m -c obj/my main.o obj/util.o -o output/demo -s " + t + "/lkr/QX8F01.lkr -I" + t +
                            "/liba QX8F01.lib");
    EXPECT_TRUE(fs::exists(project / "output" / "demo.hex"));
    EXPECT_TRUE(fs::exists(project / "output" / "demo.cofv"));
    ExpectOnlyProjectTouched();
}

TEST_F(OldCBuild, OtherTypesLinkOnceWithTheirCompiler) {
    PackOldC();
    // Types 0, 2 and 4 each run their own compiler and link once.
    for (const auto& [type, compiler] : {std::pair{0, "qxcc.dll"}, {2, "qxcc_b.dll"}, {4, "qxcc_840.dll"}}) {
        host.lines.clear();
        CCodeGenerator gen(host, install);
        EXPECT_EQ(gen.Build(CInputs({Source("main.c", "")}, type), BuildMode::ProgramBuild), 0) << type;
        EXPECT_EQ(ReadFile(project / "obj" / "compilers.log"), std::string(compiler) + "\n");
        ASSERT_EQ(LinkLog().size(), 1u);
        EXPECT_THAT(LinkLog()[0], HasSubstr("qxlink.dll -m -c obj/main.o "));
        // This is the fake compiler's default output, untouched because no map edit runs for these
        // types.
        EXPECT_EQ(ReadFile(project / "obj" / "main.asm"), "\tradix dec\n\tnop\n");  // no fix-up
    }
}

// Every failure is counted, shown, and leaves no image in output/ that a download would take.
TEST_F(OldCBuild, FailuresAreCountedAndLeaveNoImage) {
    PackOldC();
    // result is Build's return value, shown is text that must appear in the output, and links is
    // how many link runs the log must hold.
    struct Case {
        const char* what;
        int cType;
        std::string source, generated, map;
        int result;
        std::string shown;
        size_t links;
    } cases[] = {
        {"compiler error", 0, "CERROR\n", "", "", 1, "main.c:1: error 20: undefined identifier", 0},
        {"no compiler", 5, "", "", "", 1, "main.c: Error: the chip QX8F01 (C tool-chain type 5) has no old C compiler", 0},
        {"hung compiler", 1, "HANG\n", "", "", 1, "did not finish within 400 ms", 0},
        {"no map", 1, "", "", "", -1, "Error: cannot open " + (project / "output" / "demo.map").string(), 1},
        {"reassembly error", 1, "", "\tradix dec\n ERRORLINE\n", kMap, 1, "obj/main.asm:2: Error: bad instruction", 1},
    };
    // The map and .gen file from the previous case are removed first, so no case inherits them.
    for (const auto& c : cases) {
        host.lines.clear();
        fs::remove(project / "link.map");
        if (!c.map.empty()) WriteFile(project / "link.map", c.map);
        fs::remove(project / "main.c.gen");
        if (!c.generated.empty()) Source("main.c.gen", c.generated);
        CCodeGenerator gen(host, install);
        // With 400 ms the HANG source, which sleeps 30 s, runs out of time.
        gen.limits.toolMs = 400;
        EXPECT_EQ(gen.Build(CInputs({Source("main.c", c.source)}, c.cType), BuildMode::ProgramBuild), c.result) << c.what;
        EXPECT_THAT(Lines(), Contains(HasSubstr(c.shown))) << c.what;
        EXPECT_EQ(Lines().back(), Summary(1)) << c.what;
        EXPECT_EQ(LinkLog().size(), c.links) << c.what;
        EXPECT_FALSE(fs::exists(project / "output" / "demo.hex")) << c.what;
        EXPECT_FALSE(fs::exists(project / "output" / "demo.cofv")) << c.what;
    }
    ExpectOnlyProjectTouched();
}

// A map without a Symbols section leaves every bank select in place, yet the build still relinks.
TEST_F(OldCBuild, MapWithoutSymbolsChangesNothingAndGoesOn) {
    PackOldC();
    Source("main.c.gen", kGenerated);
    WriteFile(project / "link.map", "Sections\n  .code 0x000000\n");
    CCodeGenerator gen(host, install);
    EXPECT_EQ(gen.Build(CInputs({Source("main.c", "")}, 1), BuildMode::ProgramBuild), 0);
    std::string expected = kGenerated;
    // Erasing the 10 characters of "\tradix dec" leaves its line end behind, matching the result
    // of RemoveFirstRadixDec.
    EXPECT_EQ(ReadFile(project / "obj" / "main.asm"), expected.erase(expected.find("\tradix dec"), 10));
    EXPECT_EQ(LinkLog().size(), 2u);
}

// Mode 0644 leaves the compiler script unable to execute, so the build shows a message box instead
// of output lines.
TEST_F(OldCBuild, CompilerThatCannotStartShowsTheBox) {
    PackOldC(0644);
    CCodeGenerator gen(host, install);
    EXPECT_NE(gen.Build(CInputs({Source("main.c", "")}, 0), BuildMode::ProgramBuild), 0);
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes[0].text, "Can't Launch Assembler");
    EXPECT_FALSE(fs::exists(project / "output" / "demo.hex"));
}

}  // namespace
}  // namespace qx::test
