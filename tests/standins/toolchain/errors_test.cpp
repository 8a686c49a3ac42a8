// Bad input to the assembler and the linker: every problem becomes one
// "path:line: Error[code] text" line, the exit status says failure, and no object or image
// is left behind.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/common/temp_dir.h"
#include "tests/standins/toolchain/tool_runner.h"

namespace qx::test {
namespace {

// Opens in binary mode so each "\n" reaches the file unchanged; the temporary stream is closed at
// the end of the statement, so the file is complete before any tool reads it, and an existing file
// is truncated.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// One assembler run: the device and the whole source text, expected to fail on its first reported
// problem.
struct AsmCase {
    const char* device;
    const char* source;
    const char* expected;  // message prefix after "src.asm"
};

// Every case shares one temporary folder and the same file name src.asm, so each run overwrites
// the previous source.
TEST(AssemblerErrors, ReportEachProblemWithFileLineAndCode) {
    const AsmCase cases[] = {
        {"QX2E16", "  FOO 1\n", ":1: Error[1102]"},
        {"QX2E16", "  NOP\n  MOVIA\n", ":2: Error[1108]"},
        {"QX2E16", "  MOVIA 300\n", ":1: Error[1106]"},
        {"QX2E16", "  BSET 0x20,8\n", ":1: Error[1106]"},
        {"QX2E16", "  ADDAR 0x20,2\n", ":1: Error[1106]"},
        {"QX2E16", "  DB 1,300\n", ":1: Error[1106]"},
        {"QX2E16", "  GOTO nowhere\n", ":1: Error[1104]"},
        {"QX2E16", "  ORG later\nlater EQU 4\n", ":1: Error[1104]"},
        {"QX2E16", "  GLOBAL gone\n", ":1: Error[1104]"},
        {"QX2E16", "x: NOP\nx: NOP\n", ":2: Error[1105]"},
        {"QX2E16", "v EQU 1\nv EQU 2\n", ":2: Error[1105]"},
        {"QX2E16", "  INCLUDE \"missing.inc\"\n", ":1: Error[1107]"},
        {"QX2E16", "  MOVIA (1+\n", ":1: Error[1101]"},
        {"QX2E16", "  MOVIA 1/0\n", ":1: Error[1101]"},
        {"QX2E16", "  MOVIA 12Q\n", ":1: Error[1101]"},
        {"QX2E16", "  IF 1\n  NOP\n", ":2: Error[1109]"},
        // data sections: no code, no initial values in UDATA, bytes only in IDATA, no address
        {"QX2E16", "  UDATA\n  NOP\n", ":2: Error[1101]"},
        {"QX2E16", "  UDATA\nx DB 1\n", ":2: Error[1101]"},
        {"QX2E16", "  IDATA\nx DW 1\n", ":2: Error[1101]"},
        {"QX2E16", "  UDATA 0x1000\n", ":1: Error[1106]"},
        {"QX2E16", "v UDATA 0x20\nv UDATA 0x30\n", ":2: Error[1101]"},
        {"QX2E16", "  UDATA 0xFF0\nx RES 0x11\n", ":0: Error[1106]"},
        {"QX2E16", "  BANKBSR0 nothing\n", ":1: Error[1104]"},
        {"QX2E16", "x EQU 1\n  BANKBSR1 x+1\n", ":2: Error[1101]"},
        {"QX2E16", "  ENDIF\n", ":1: Error[1109]"},
        {"Q6F514", "  AGOTO 0\n", ":1: Error[1103]"},
        {"Q6F514", "  MULAR 0x20\n", ":1: Error[1103]"},
        // the PIC18-like core
        {"QX8P18", "  AGOTO 0\n", ":1: Error[1103]"},
        {"QX2E16", "  LDFSR 0,0\n", ":1: Error[1103]"},
        {"QX8P18", "  RDT *x\n", ":1: Error[1101]"},
        {"QX8P18", "  LDFSR 3,0\n", ":1: Error[1106]"},
        {"QX8P18", "  MOVAR 0x1000\n", ":1: Error[1106]"},
        {"QX8P18", "  ADDAR 0x20,1,2\n", ":1: Error[1106]"},
        {"QX8P18", "  ORG 1\n", ":1: Error[1106]"},
        {"QX8P18", "  ORG 0\n  GOTO 3\n", ":2: Error[1106]"},
        {"QX8P18", "  ORG 0\nx: NOP\n  ORG 0x200\n  RJBZ x\n", ":4: Error[1106]"},
        {"QX8P18", "  ORG 0\n  RGOTO 0x802\n", ":2: Error[1106]"},
        {"QX8P18", "  CALL 0,2\n", ":1: Error[1106]"},
    };
    // The obj folder is created once, because the object check below looks for obj/src.o inside
    // the temporary folder.
    TempDir tmp;
    fs::create_directories(tmp.path() / "obj");
    for (const AsmCase& c : cases) {
        Write(tmp.path() / "src.asm", c.source);
        // The previous case's object is deleted first, so the check below proves this run left
        // none. fs::remove returns false rather than throwing when the file is absent.
        fs::remove(tmp.path() / "obj/src.o");
        ToolRun r = RunTool("qxasm.dll", AsmArgs(c.device, "src", "src.asm"), tmp.path());
        EXPECT_EQ(r.exit_status, 1) << c.source;
        // rfind(prefix, 0) can only match at position 0, so this is a starts-with test: the first
        // reported line must carry this line number and code, while the message text and any later
        // lines are not checked.
        EXPECT_EQ(r.output.rfind(std::string("src.asm") + c.expected, 0), 0u)
            << c.source << " gave: " << r.output;
        EXPECT_FALSE(fs::exists(tmp.path() / "obj/src.o")) << c.source;
    }
}

// The assembler keeps going after an error: three faulty lines give three lines in source order,
// the valid NOP adds nothing, and the whole output, messages and trailing newlines included, must
// match exactly.
TEST(AssemblerErrors, ManyErrorsInOneFileAreAllReported) {
    TempDir tmp;
    fs::create_directories(tmp.path() / "obj");
    Write(tmp.path() / "src.asm", "  FOO\n  MOVIA 999\n  GOTO gone\n  NOP\n");
    ToolRun r = RunTool("qxasm.dll", AsmArgs("QX2E16", "src", "src.asm"), tmp.path());
    EXPECT_EQ(r.output,
              "src.asm:1: Error[1102] unknown instruction or directive 'FOO'\n"
              "src.asm:2: Error[1106] literal 999 out of range (-128 to 255)\n"
              "src.asm:3: Error[1104] undefined symbol 'gone'\n");
}

// The PIC18-like core's mnemonics are operations in its sources only: elsewhere a word such
// as RCALL in column 1 is still a label.
TEST(AssemblerErrors, MnemonicsOfThePic18LikeCoreAreLabelsOnTheOtherCores) {
    TempDir tmp;
    fs::create_directories(tmp.path() / "obj");
    Write(tmp.path() / "src.asm", "rcall NOP\nsetr: GOTO rcall\n");
    EXPECT_EQ(RunTool("qxasm.dll", AsmArgs("QX2E16", "src", "src.asm"), tmp.path()).output, "");
    ToolRun r = RunTool("qxasm.dll", AsmArgs("QX8P18", "src", "src.asm"), tmp.path());
    // Only "src.asm:1: Error[" is required, so any error code on the first line passes.
    EXPECT_EQ(r.output.rfind("src.asm:1: Error[", 0), 0u) << r.output;
}

// One link run. Each source is assembled into obj/<stem>.o. Extra inputs are either added to the
// linker command or, for "-s14" and "-s16", only switch the linker script's device, so objects
// built for one core meet a script for another. expected may appear anywhere in the output.
struct LinkCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> sources;  // file, text
    const char* device;
    std::vector<std::string> extra_inputs;
    const char* expected;
};

TEST(LinkerErrors, ReportEachProblemAndLeaveNoImage) {
    const LinkCase cases[] = {
        {"unresolved", {{"a.asm", "  EXTERN foo\n  NOP\n  CALL foo\n"}}, "QX2E16", {}, "a.asm:3: Error[2001]"},
        {"twice", {{"a.asm", "  GLOBAL f\nf: NOP\n"}, {"b.asm", "  GLOBAL f\nf: NOP\n"}}, "QX2E16", {},
         "obj/b.o:0: Error[2009]"},
        {"overlap", {{"a.asm", "  ORG 0x10\n  NOP\n  NOP\n"}, {"b.asm", "  ORG 0x11\n  NOP\n"}}, "QX2E16", {},
         "obj/b.o:0: Error[2003]"},
        {"overlay elsewhere", {{"a.asm", "s UDATA_OVR 0x70\nx RES 1\n"}, {"b.asm", "s UDATA_OVR 0x60\ny RES 1\n"}},
         "QX2E16", {}, "obj/b.o:0: Error[2003]"},
        {"outside", {{"a.asm", "  ORG 0x7FF\n  NOP\n  NOP\n"}}, "Q6F514", {}, "obj/a.o:0: Error[2004]"},
        {"too big", {{"a.asm", "  RES 0x800\n"}}, "QX1A14", {}, "obj/a.o:0: Error[2004]"},
        {"corrupt object", {{"a.asm", "  NOP\n"}}, "QX2E16", {"bad.o"}, "bad.o:0: Error[2005]"},
        {"corrupt library", {{"a.asm", "  NOP\n"}}, "QX2E16", {"bad.A"}, "bad.A:0: Error[2005]"},
        {"missing input", {{"a.asm", "  NOP\n"}}, "QX2E16", {"none.o"}, "none.o:0: Error[2005]"},
        {"wrong core", {{"a.asm", "  NOP\n"}}, "QX2E16", {"-s14"}, "obj/a.o:0: Error[2010]"},
        // the PIC18-like core: a relative branch out of reach and an odd target known at the link
        {"branch reach", {{"a.asm", "  EXTERN far\n  RJBZ far\n"}, {"b.asm", "  GLOBAL far\n  ORG 0x1000\nfar: NOP\n"}},
         "QX8P18", {}, "a.asm:2: Error[2008]"},
        {"odd target", {{"a.asm", "  EXTERN far\n  CALL far+1\n"}, {"b.asm", "  GLOBAL far\n  ORG 0x1000\nfar: NOP\n"}},
         "QX8P18", {}, "a.asm:2: Error[2008]"},
        {"core 18 object, 16 chip", {{"a.asm", "  NOP\n"}}, "QX8P18", {"-s16"}, "obj/a.o:0: Error[2010]"},
        // data at fixed addresses: outside every DATABANK, or on another module's data
        {"data outside", {{"a.asm", "  UDATA 0x10\nx RES 1\n"}}, "QX2E16", {}, "obj/a.o:0: Error[2004]"},
        {"data overlap", {{"a.asm", "  UDATA 0x70\nx RES 4\n"}, {"b.asm", "  UDATA 0x73\ny RES 1\n"}}, "QX2E16", {},
         "obj/b.o:0: Error[2003]"},
        {"overlay elsewhere", {{"a.asm", "s UDATA_OVR 0x70\nx RES 1\n"}, {"b.asm", "s UDATA_OVR 0x60\ny RES 1\n"}},
         "QX2E16", {}, "obj/b.o:0: Error[2003]"},
    };
    for (const LinkCase& c : cases) {
        // A fresh folder for each case, so no object from an earlier case can reach this link.
        TempDir tmp;
        fs::create_directories(tmp.path() / "obj");
        fs::create_directories(tmp.path() / "output");
        // bad.o and bad.A are written for every case but reach the linker only when a case lists
        // them in extra_inputs.
        Write(tmp.path() / "bad.o", "QXOBJ 1\nCORE 16\nSECTION REL 0 1\nITEM I NOP 5 0 1 0 1 0\nEND\n");
        Write(tmp.path() / "bad.A", "QXLIB 1\nMEMBER x.o 99999\nQXOBJ 1\n");
        // A leftover image is planted, so the final check shows that a failed link removes it
        // rather than merely not creating one.
        Write(tmp.path() / "output/P.hex", "stale");
        std::vector<std::string> args{"-m", "-c"};
        for (const auto& [file, text] : c.sources) {
            Write(tmp.path() / file, text);
            const std::string stem = fs::path(file).stem().string();
            // ASSERT ends the whole test if any source fails to assemble, since every link case
            // relies on valid objects.
            ASSERT_EQ(RunTool("qxasm.dll", AsmArgs(c.device, stem, file), tmp.path()).output, "") << c.name;
            // The object is named relative to the working folder, which is why errors from modules
            // are expected as "obj/b.o:0:".
            args.push_back("obj/" + stem + ".o");
        }
        std::string device = c.device;
        // For example "wrong core" assembles for QX2E16, but the "-s14" entry makes the script
        // Q6F514.lkr, and the link must fail with Error[2010].
        for (const std::string& e : c.extra_inputs) {
            if (e == "-s14") device = "Q6F514";
            else if (e == "-s16") device = "QX2E16";
            else args.push_back(e);
        }
        args.insert(args.end(), {"-o", "output\\P", "-s", (ToolchainFolder() / "lkr" / (device + ".lkr")).string()});
        ToolRun r = RunTool("qxlink.dll", args, tmp.path());
        EXPECT_EQ(r.exit_status, 1) << c.name;
        // A substring search rather than a starts-with test, so the expected error may follow
        // other output lines.
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.name << " gave: " << r.output;
        EXPECT_FALSE(fs::exists(tmp.path() / "output/P.hex")) << c.name;
    }
}

// The only fault here is the script path. a.o is an object with one empty section, and the output
// must be exactly the single script error.
TEST(LinkerErrors, MissingScriptIsReported) {
    TempDir tmp;
    Write(tmp.path() / "a.o", "QXOBJ 1\nCORE 0\nSECTION REL 0 0\nEND\n");
    ToolRun r = RunTool("qxlink.dll", {"a.o", "-o", "P", "-s", "nothing.lkr"}, tmp.path());
    EXPECT_EQ(r.output, "nothing.lkr:0: Error[2006] cannot open linker script\n");
}

// The librarian and the dumper follow the same convention: the first output line is "file:0:
// Error[code]", with 3001 for the librarian and 4001 for the dumper, and exit status 1. Only the
// librarian is checked for leaving no output file.
TEST(LibrarianAndDumper, RejectDamagedInput) {
    TempDir tmp;
    Write(tmp.path() / "bad.o", "QXOBJ 1\nSECTION REL 0 1\n");
    ToolRun lib = RunTool("qxlib.exe", {"-c", "out.A", "bad.o"}, tmp.path());
    EXPECT_EQ(lib.exit_status, 1);
    EXPECT_EQ(lib.output.rfind("bad.o:0: Error[3001]", 0), 0u) << lib.output;
    EXPECT_FALSE(fs::exists(tmp.path() / "out.A"));
    Write(tmp.path() / "bad.cof", "QXCOF 1\nLINE 7 1 2\nEND\n");
    ToolRun vo = RunTool("qxvo.dll", {"bad.cof"}, tmp.path());
    EXPECT_EQ(vo.exit_status, 1);
    EXPECT_EQ(vo.output.rfind("bad.cof:0: Error[4001]", 0), 0u) << vo.output;
}

}  // namespace
}  // namespace qx::test
