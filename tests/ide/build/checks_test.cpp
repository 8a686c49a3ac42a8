// The checks of a build: far jumps after skips (Error[10001]), GOTO/CALL across 0x2000
// (Error[10002]) and the image against the ROM space (Error[10003]), on fixture projects.
#include "common/text/text.h"
#include "tests/ide/build/build_fixture.h"

namespace qx::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class Checks : public BuildSandbox {};

const std::string kFar = "There cannot be a jump instruction before the AGOTO or ACALL instruction";
const std::string kGoto = "Incorrect use of GOTO or CALL instructions";

TEST_F(Checks, FarJumpAfterASkipIsReportedAtTheSkip) {
    std::string src = Source("far.asm",
                             "    JBTS0 STATUS,2\n"      // 1: skip ...
                             "; a comment\n"
                             "\n"
                             "    AGOTO faraway\n"       // 4: ... reported at line 1
                             "    JZR COUNT\n"           // 5
                             "    NOP ; AGOTO inside\n"  // 6: in a comment: fine
                             "    DJZR COUNT\n"          // 7: holds JZR
                             "    acall sub\n"           // 8: reported at line 7
                             "    MOVAR X ; JBTS0\n"     // 9: skip word only in the comment
                             "    AGOTO x\n"             // 10
                             "    JNZR A\n"              // 11
                             "    JBTS1 B\n"             // 12: tested, not examined as a skip
                             "    AGOTO y\n");           // 13
    CCodeGenerator gen(host, install);
    gen.Prepare(Inputs({src}));
    gen.CheckFarJumps(src);
    EXPECT_THAT(Lines(), ElementsAre(src + ":1:Error[10001] " + kFar, src + ":7:Error[10001] " + kFar));
    EXPECT_EQ(gen.ErrorCount, 2);
}

TEST_F(Checks, FarJumpCheckRunsOnIncludeFilesOfSeries19ChipsOnly) {
    PackToolChain();
    std::string inc = Source("defs.inc", " JZA\n AGOTO x\n");
    std::string asmFile = Source("main.asm", " nop\n");
    auto in = Inputs({asmFile, inc});
    CCodeGenerator gen(host, install);
    EXPECT_EQ(gen.Build(in, BuildMode::ProgramBuild), 0);  // other chips: no check
    host.lines.clear();
    in.chipSeries = 19;
    EXPECT_EQ(gen.Build(in, BuildMode::ProgramBuild), 1);
    EXPECT_THAT(Lines(), Contains(inc + ":1:Error[10001] " + kFar));
    EXPECT_THAT(Lines(), Not(Contains("defs.inc")));  // never assembled
    EXPECT_FALSE(fs::exists(project / "obj" / "defs.args"));
    ExpectOnlyProjectTouched();
}

TEST_F(Checks, ListingJumpsAcrossTheBoundaryAreReportedAtTheirSourceLine) {
    PackToolChain();
    std::string src = Source("main.asm", " nop\n");
    WriteFile(src + ".sym",
              "SYMBOL TABLE\n  LABEL  VALUE\nFARSUB  00002100\nNEARSUB 0020\nstart 0000\n"
              " indented 1234\na,b 1\nFARSUB 3000\n\nLATE 2100\n");
    WriteFile(project / "listing.lst",
              "001FFF  2802  goto 0x2002  goto $+3\n"            // 0x2002: reported (line 5)
              "002001  2800  goto 0x1FFE  goto $ - 3 ; back\n"   // 0x1FFE: reported (line 6)
              "001F00  2810  goto 0x1F10  goto $+10\n"           // 0x1F10, hexadecimal offset: fine
              "000010  3000  call 0x2100  call FARSUB\n"         // reported (line 8)
              "000011  3000  call 0x0020  call nearsub ; near\n" // fine
              "000012  3000  call 0x2100  call LATE\n"           // symbol after the table's end: skipped
              "002002  2800  goto 0x0000  goto START\n"          // no line-table entry: not shown
              "  000013  2800  goto 0x3000  goto $+3000\n");      // not a whole-line match
    WriteFile(project / "dump.cofv",
              "COFF File and Optional Headers\n\nLine Number Table\nLine     Address  Symbol\n"
              "5       0x1fff     main.asm\n6       0x2001     " + src + "\n7       0x1f00     main.asm\n"
              "8       0x10       main.asm\n9       0x11       main.asm\n10      0x12       main.asm\n"
              "99      0x1fff     other.asm\n\n");
    auto in = Inputs({src});
    in.chipSeries = 19;
    CCodeGenerator gen(host, install);
    EXPECT_EQ(gen.Build(in, BuildMode::ProgramBuild), 3);
    // The entry of a file outside the project is dropped; 0x1FFF stays main.asm's line 5.
    for (int line : {5, 6, 8}) EXPECT_THAT(Lines(), Contains(src + ":" + std::to_string(line) + ":Error[10002] " + kGoto));
    EXPECT_EQ(Lines().back(), "\"DEMO\" - 3 Error(s)   - 0 Warning(s)   -0 Message(s)");

    // Without the dump the check shows the box and finds nothing it can place.
    host.lines.clear();
    WriteFile(project / "dump.cofv", "");
    EXPECT_EQ(gen.Build(in, BuildMode::ProgramBuild), 0);
    ExpectOnlyProjectTouched();
}

TEST_F(Checks, RomRangeDecidesWhetherBurnFilesAreWritten) {
    struct Case {
        std::string space, image;
        bool pass, message;
    } cases[] = {
        {"0-7FF,1000-1FFF", ":0207FE000000F9\n:0210000000\n:00000001FF\n", true, false},
        {"0-7FF,1000-1FFF", ":02080000000000\n:00000001FF\n", false, true},
        {"0-7FF 1000-1FFF", ":0110000000\n:00000001FF\n:0130000000\n", true, false},  // type 1 ends it
        {"", ":02800000000000\n", true, false},
        {"0-FFFF", ":020000040001F9\n:02000000000000\n", false, true},  // 0x10000 after type 4
        {"0-7FF", ":0407FC000000\n", true, false},                     // short record: pass
        {"0-7FF", "garbage\n", false, false},
        {"0-7FF", "", true, false},
    };
    CCodeGenerator gen(host, install);
    for (const auto& c : cases) {
        host.lines.clear();
        auto in = Inputs({});
        in.romSpace = c.space;
        gen.Prepare(in);
        WriteFile(project / "output" / "demo.hex", c.image);
        EXPECT_EQ(gen.CheckRomRange(), c.pass) << c.space << " " << c.image;
        if (c.message)
            EXPECT_THAT(Lines(), ElementsAre("Error[10003]: Out of Rom space range, Rom space range is:" + c.space));
        else
            EXPECT_TRUE(Lines().empty());
    }
    fs::remove(project / "output" / "demo.hex");
    EXPECT_FALSE(gen.CheckRomRange());

    PackToolChain();
    WriteFile(project / "image.hex", ":02300000000000\n:00000001FF\n");
    int burnCalls = 0;
    gen.writeBurnFiles = [&](const BuildInputs&) {
        ++burnCalls;
        return Status::Ok();
    };
    host.lines.clear();
    EXPECT_EQ(gen.Build(Inputs({Source("main.asm", "")}), BuildMode::ProgramBuild), 0);
    EXPECT_EQ(burnCalls, 0);
    EXPECT_THAT(Lines().back(), HasSubstr("Error[10003]"));
    EXPECT_THAT(Lines()[Lines().size() - 2], HasSubstr("\"DEMO\" - 0 Error(s)"));
}

}  // namespace
}  // namespace qx::test
