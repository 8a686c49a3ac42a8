// The PIC14 translation of XC8 builds: the word table and its exceptions, the pass over a
// listing (blocks, computed jumps, code-table reads, open sequences), the debugger's files made
// from a family listing, and the real XC8 PIC16 outputs run through the family tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/hex/intel_hex.h"
#include "common/platform/files.h"
#include "common/platform/process.h"
#include "common/platform/text_lines.h"
#include "ide/build/c/pic14_debug_files.h"
#include "ide/build/c/pic14_translate.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/build/build_fixture.h"

namespace qx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A chip that maps the PIC14 core registers and bank 0 onto itself and bank 1's 0xA0-0xAF
// onto 0x50-0x5F.
build::Pic14Target Target(uint8_t bankR = 0) {
    build::Pic14Target t;
    for (uint16_t a = 0; a < 0x80; ++a) t.map[a] = a;
    for (uint16_t a = 0xA0; a < 0xB0; ++a) t.map[a] = static_cast<uint16_t>(a - 0x50);
    t.bankR = bankR;
    t.symbols["_tab"] = {0x30, 4};
    t.symbols["??_main"] = {0xA2, 2};
    return t;
}

struct WordCase {
    uint16_t word;
    const char* mnemonic;
    const char* operand;
    const char* expected;
};

TEST(Pic14Word, TableRowsAndExceptions) {
    const WordCase cases[] = {
        {0x00A0, "movwf", "32", "\t\tMOVAR\t\t0x20"},
        {0x01A1, "clrf", "33", "\t\tCLRR\t\t0x21"},
        {0x0820, "movf", "32,w", "\t\tMOVR\t\t0x20,0"},
        {0x0AA0, "incf", "32,f", "\t\tINCR\t\t0x20,1"},
        {0x0FA0, "incfsz", "32,f", "\t\tJZR\t\t0x20,1"},
        {0x1683, "bsf", "3,5", ""},                      // bank selection goes
        {0x1403, "bsf", "3,0", "\t\tBSET\t\t0x3,0"},      // carry stays
        {0x118A, "bcf", "10,3", ""},                     // page selection goes
        {0x1A08, "btfsc", "8,4", "\t\tJBTS0\t\t0x8,4"},
        {0x0103, "clrw", "", "\t\tANDIA\t\t0x00"},       // A = 0 and Z set, as CLRW does
        {0x0063, "sleep", "", ""},
        {0x2005, "call", "_setup", "\t\tCALL\t\t_setup"},
        {0x2805, "goto", "l12 ;loop", "\t\tGOTO\t\tl12 ;loop"},
        {0x3014, "movlw", "20", "\t\tMOVIA\t\t0x14"},
        {0x3405, "retlw", "5", "\t\tRETIA\t\t0x5"},
        {0x3E5F, "addlw", "-161", "\t\tADDIA\t\t0x5F"},
        {0x00A3, "movwf", "??_main+1", "\t\tMOVAR\t\t0x53"},  // bank 1 data symbol, through the map
        {0x3032, "movlw", "low(_tab+2)", "\t\tMOVIA\t\t0x32"},
        {0x3000, "movlw", "low(_str+1)", "\t\tMOVIA\t\tlow(_str+1)"},
        {0x3000, "movlw", "low(_a-_b+5)", "\t\tMOVIA\t\tlow(_a-_b)\n\t\tADDIA\t\t5"},
        {0x3000, "movlw", "high(_a+_b-_c)", "\t\tMOVIA\t\thigh(_a+_b)\n\t\tSUBAI\t\thigh(_c)"},
        {0x3A00, "xorlw", "low(_tab2+1)", "\t\tXORIA\t\tlow(_tab2+1)"},
        {0x3401, "dw", "0x3401", "\t\tdw\t\t0x3401"},
    };
    build::Pic14Target t = Target();
    for (const auto& c : cases) {
        build::Pic14State s;
        s.Reset(t);
        build::Pic14Diagnostics d;
        EXPECT_EQ(build::TranslatePic14Word(c.word, c.mnemonic, c.operand, 0x10, t, s, d), c.expected)
            << c.mnemonic << " " << c.operand;
        EXPECT_TRUE(d.errors.empty() && d.warnings.empty()) << c.mnemonic << " " << c.operand;
    }
}

TEST(Pic14Word, BankOfTheBlockAndPclathStates) {
    build::Pic14Target t = Target(1);
    build::Pic14State s;
    s.Reset(t);
    build::Pic14Diagnostics d;
    // A numeric operand in a block that assumes bank 1: 0x20 is looked up as 0xA0.
    EXPECT_EQ(build::TranslatePic14Word(0x00A0, "movwf", "32", 0, t, s, d), "\t\tMOVAR\t\t0x50");
    EXPECT_EQ(build::TranslatePic14Word(0x0082, "movwf", "2", 0, t, s, d), "\t\tMOVAR\t\t0x2");  // unbanked PCL
    // PCLATH written, then PCL: no line for PCLATH, a computed jump at PCL.
    EXPECT_EQ(build::TranslatePic14Word(0x008A, "movwf", "10", 0, t, s, d), "");
    EXPECT_TRUE(s.pclathPending);
    EXPECT_EQ(build::TranslatePic14Word(0x0082, "movwf", "2", 0, t, s, d), "\t\tMOVAR\t\t0x2");
    EXPECT_TRUE(s.computedJump);
    EXPECT_FALSE(s.pclathPending);
    // PCLATH read and saved: the read, the literal and the save give nothing.
    EXPECT_EQ(build::TranslatePic14Word(0x080A, "movf", "10,w", 0, t, s, d), "");
    EXPECT_EQ(build::TranslatePic14Word(0x3880, "iorlw", "128", 0, t, s, d), "");
    EXPECT_EQ(build::TranslatePic14Word(0x00A1, "movwf", "33", 0, t, s, d), "");
    EXPECT_EQ(build::TranslatePic14Word(0x00A1, "movwf", "33", 0, t, s, d), "\t\tMOVAR\t\t0x51");
    EXPECT_TRUE(d.errors.empty() && d.warnings.empty());
}

// Within a block: BSF/BCF STATUS,RP0 move numeric operands to their bank; a skip before a word
// with no family form skips a NOP in its place; INTCON's bits and OPTION_REG's timer settings
// go to the family's STATUS.GIE, INTE, INTF and T0CON.
TEST(Pic14Word, BanksSkipsAndInterruptRegisters) {
    struct Step {
        uint16_t word;
        const char *mnemonic, *operand, *expected;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{0x1683, "bsf", "3,5", ""}, {0x00A0, "movwf", "32", "\t\tMOVAR\t\t0x50"}, {0x1283, "bcf", "3,5", ""},
         {0x00A0, "movwf", "32", "\t\tMOVAR\t\t0x20"}},
        {{0x1832, "btfsc", "50,0", "\t\tJBTS0\t\t0x32,0"}, {0x1783, "bsf", "3,7", "\t\tNOP"}, {0x0820, "movf", "32,w", "\t\tMOVR\t\t0x20,0"}},
        {{0x3008, "movlw", "0x08", "\t\tMOVIA\t\t0x8"}, {0x1683, "bsf", "3,5", ""},
         {0x0081, "movwf", "_OPTION_REG", "\t\tMOVIA\t\t0x80\n\t\tMOVAR\t\t0x15\n\t\tMOVIA\t\t0x8"}},
        {{0x3003, "movlw", "3", "\t\tMOVIA\t\t0x3"}, {0x1683, "bsf", "3,5", ""},  // prescaler 1:16 on the timer
         {0x0081, "movwf", "1", "\t\tMOVIA\t\t0x84\n\t\tMOVAR\t\t0x15\n\t\tMOVIA\t\t0x3"}},
        {{0x178B, "bsf", "_INTCONbits,7", "\t\tBSET\t\t0x3,7"}, {0x168B, "bsf", "_INTCONbits,5", "\t\tBSET\t\t0x16,0"},
         {0x110B, "bcf", "_INTCONbits,2", "\t\tBCLR\t\t0x17,0"}, {0x1D0B, "btfss", "_INTCONbits,2", "\t\tJBTS1\t\t0x17,0"},
         {0x170B, "bsf", "_INTCONbits,6", "\t\tNOP"}},  // PEIE: nothing to set, the skip keeps its word
    };
    build::Pic14Target t = Target();
    for (const auto& sequence : sequences) {
        build::Pic14State s;
        s.Reset(t);
        build::Pic14Diagnostics d;
        for (const Step& step : sequence)
            EXPECT_EQ(build::TranslatePic14Word(step.word, step.mnemonic, step.operand, 0x10, t, s, d), step.expected)
                << step.mnemonic << " " << step.operand;
        EXPECT_TRUE(d.errors.empty() && d.warnings.empty());
    }
    // OPTION_REG written from anything but a literal has no family form.
    build::Pic14State s;
    s.Reset(t);
    build::Pic14Diagnostics d;
    build::TranslatePic14Word(0x0820, "movf", "32,w", 0x10, t, s, d);
    build::TranslatePic14Word(0x1683, "bsf", "3,5", 0x11, t, s, d);
    EXPECT_EQ(build::TranslatePic14Word(0x0081, "movwf", "1", 0x12, t, s, d), "");
    EXPECT_EQ(d.errors.size(), 1u);
}

TEST(Pic14Word, UnknownWordsStopAndUnmappedDataWarns) {
    build::Pic14Target t = Target();
    struct Bad { uint16_t word; const char* mnemonic; };
    // Enhanced mid-range words: MOVLB, BRA, MOVLP, LSLF, ADDWFC, MOVIW, BRW; and OPTION.
    for (Bad b : {Bad{0x0021, "movlb"}, Bad{0x3205, "bra"}, Bad{0x3181, "movlp"}, Bad{0x3520, "lslf"},
                  Bad{0x3D20, "addwfc"}, Bad{0x0012, "moviw"}, Bad{0x000B, "brw"}, Bad{0x0062, "option"}}) {
        build::Pic14State s;
        s.Reset(t);
        build::Pic14Diagnostics d;
        EXPECT_EQ(build::TranslatePic14Word(b.word, b.mnemonic, "", 0x07F2, t, s, d), "");
        ASSERT_EQ(d.errors.size(), 1u) << b.mnemonic;
        EXPECT_THAT(d.errors[0], HasSubstr(b.mnemonic));
        EXPECT_THAT(d.errors[0], HasSubstr("0x07F2"));
    }
    build::Pic14State s;
    s.Reset(t);
    build::Pic14Diagnostics d;
    build::TranslatePic14Word(0x00B5, "movwf", "53", 0x40, t, s, d);  // 0x35 is mapped
    s.rp0 = 1;
    EXPECT_EQ(build::TranslatePic14Word(0x00B5, "movwf", "53", 0x41, t, s, d), "\t\tMOVAR\t\t0x0");  // 0xB5 is not
    ASSERT_EQ(d.warnings.size(), 1u);
    EXPECT_THAT(d.warnings[0], HasSubstr("0xB5"));
    t.map[0xB6] = 0x96;  // beyond the 14-bit core's reach
    build::TranslatePic14Word(0x00B6, "movwf", "54", 0x42, t, s, d);
    EXPECT_EQ(d.warnings.size(), 2u);
}

// A listing in XC8's layout: data psects, a function with C-line markers, a computed jump
// into a table, a code-table read, and a PCLATH write whose sequence meets the end of its block.
const char kListing[] =
    "     1                           \tpsect\tbssBANK0,global,class=BANK0,space=1,delta=1\n"
    "     2  0020                     _count:\t\n"
    "     3  0020                     \tds\t2\n"
    "     4                           \tpsect\tcinit,global,class=CODE,delta=2\n"
    "     5  0010                     start_initialization:\t\n"
    "     6  0010                     __initialization:\t\n"
    "     7  0010  01A0               \tclrf\t_count\n"
    "     8  0011  120A  118A  2820   \tljmp\t_main\n"
    "     9  007E                     btemp\tset\t126\t;btemp\n"
    "    10                           \tpsect\tmaintext,global,class=CODE,delta=2\n"
    "    11 ;; *************** function _main *****************\n"
    "    12 ;;\t\tline 3 in file \"C:\\p\\main.c\"\n"
    "    13  0020                     _main:\t\n"
    "    14                           ;main.c: 4: count++;\n"
    "    15  0020  0AA0               \tincf\t_count,f\n"
    "    16                           ;main.c: 5: switch (count) {...}\n"
    "    17  0021  3000               \tmovlw\thigh(l30)\n"
    "    18  0022  008A               \tmovwf\t10\n"
    "    19  0023  0820               \tmovf\t_count,w\n"
    "    20  0024  3E30               \taddlw\tlow(l30)\n"
    "    21  0025  0082               \tmovwf\t2\n"
    "    22  0026                     l26:\t\n"
    "    23  0026  3001               \tmovlw\t1\n"
    "    24  0027  008A               \tmovwf\t10\n"
    "    25  0028                     l28:\t\n"
    "    26  0028  2820               \tgoto\t_main\n"
    "    27  0030                     l30:\t\n"
    "    28  0030  2826               \tgoto\tl26\n"
    "    29  0031  2828               \tgoto\tl28\n"
    "    30                           \tpsect\tintentry,global,class=CODE,delta=2\n"
    "    31  0004                     interrupt_function:\t\n"
    "    32  0004  0009               \tretfie\n"
    "Data Sizes:\n"
    "    Strings     0\n";

TEST(Pic14Translate, BlocksJumpsAndTheGeneratedFile) {
    auto r = build::TranslatePic14Listing(kListing, Target());
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_TRUE(r->diag.errors.empty() && r->diag.warnings.empty());
    const std::string& src = r->source;
    EXPECT_THAT(src, HasSubstr("INCLUDE\t \tQX.INC"));
    // Reset: ORG 0 and a jump to the start block, which holds both of its labels.
    EXPECT_THAT(src, HasSubstr("\t\tORG\t\t\t0000H\n\t\tGOTO\t\tstart_initialization\n"));
    EXPECT_THAT(src, HasSubstr("start_initialization:\n__initialization:\n\t\tCLRR\t\t0x20\n\t\tGOTO\t\t_main\n"));
    EXPECT_THAT(src, HasSubstr("\t\tORG\t\t\t0008H\n\ninterrupt_function:\n\t\tRETIE\n"));
    EXPECT_LT(src.find("interrupt_function:"), src.find("start_initialization:\n"));
    EXPECT_THAT(src, HasSubstr(";function:_main\n;file:C:\\p\\main.c\n_main:\n;main.c:4:count++;\n\t\tINCR\t\t0x20,1\n"));
    // The computed jump: the accumulator loads before it go, the table gets its preamble.
    EXPECT_THAT(src, HasSubstr(";main.c:5:switch (count) {...}\n\t\tGOTO\t\tl30\n"));
    EXPECT_THAT(src, HasSubstr("l30:\n\t\tMOVR\t\tFSR0,0\n\t\tADDAR\t\tPCL,1\n\t\tGOTO\t\tl26\n"));
    // A PCLATH write whose block ends first: its words stay, nothing after the label is lost.
    EXPECT_THAT(src, HasSubstr("l26:\n\t\tMOVIA\t\t0x1\n"));
    EXPECT_THAT(src, HasSubstr("l28:\n\t\tGOTO\t\t_main\n"));
    EXPECT_THAT(src, HasSubstr("\n\t\tEND\n"));
}

TEST(Pic14Translate, CodeTableReadAndCutListing) {
    std::string listing =
        "     1                           \tpsect\tcstackCOMMON,global,class=COMMON,space=1,delta=1\n"
        "     2  0070                     ??_get:\t\n"
        "     3  0070                     \tds\t1\n"
        "     4  0072                     btemp\tset\t114\t;btemp\n"
        "     5                           \tpsect\ttext1,global,class=CODE,delta=2\n"
        "     6  0040                     _get:\t\n"
        "     7  0040  3001               \tmovlw\t1\n"
        "     8  0041  008A               \tmovwf\t10\n"
        "     9  0042  0870               \tmovf\t??_get,w\n"
        "    10  0043  0082               \tmovwf\t2\n"
        "Data Sizes:\n";
    auto r = build::TranslatePic14Listing(listing, Target());
    ASSERT_TRUE(r.ok()) << r.message();
    // T = btemp's chip address - 2 = 0x70.
    EXPECT_THAT(r->source, HasSubstr("_get:\n\t\tMOVIA\t\t0x1\n\t\tMOVAR\t\tFSR1\n\t\tMOVR\t\tFSR0,0\n\t\tMOVAR\t\t0x70\n"
                                     "\t\tMOVR\t\t0x70,0\n\t\tMOVAR\t\tFSR0\n\t\tRDT\n"
                                     // A (the word read) and the save byte change places: FSR0 is
                                     // restored and A still holds the word's low byte.
                                     "\t\tXORAR\t\t0x70,1\n\t\tXORAR\t\t0x70,0\n\t\tXORAR\t\t0x70,1\n"
                                     "\t\tMOVAR\t\tFSR0\n\t\tMOVR\t\t0x70,0\n\t\tRETURN\n"));
    listing.resize(listing.find("Data Sizes:"));
    EXPECT_FALSE(build::TranslatePic14Listing(listing, Target()).ok());
}

// A static function called once sits inside its caller (entered by falling through): each
// function's lines are the markers between its first line and the next function's, wherever
// they stand, so the caller keeps the lines after the callee's code and the callee has its own.
TEST(Pic14DebugFiles, FunctionInsideItsCaller) {
    const std::string family =
        " ;function:_main\n"
        " ;file:C:\\p\\main.c\n"
        " _main:\n"
        " ;main.c:5:x = scale(x);\n"
        "000010   0AA0     incr 0x20, 1           \t\tINCR\t\t0x20,1\n"
        " \n"
        " ;function:_scale\n"
        " ;file:C:\\p\\main.c\n"
        " _scale:\n"
        " ;main.c:2:return v * 2;\n"
        "000011   0AA0     incr 0x20, 1           \t\tINCR\t\t0x20,1\n"
        " ;main.c:6:for (;;);\n"
        "000012   2812     goto 0x12              \t\tGOTO\t\t$\n"
        " \n"
        " \t\tEND\n";
    HexImage image;
    const uint8_t words[] = {0xA0, 0x0A, 0xA0, 0x0A, 0x12, 0x28};
    image.SetBytes(0x20, words, sizeof words);
    auto r = build::WritePic14DebugFiles(family, WriteIntelHex(image),
                                         {{"/p/main.c", "int scale(int v) {\nreturn v * 2;\n}\nvoid main(void) {\nx = scale(x);\nfor (;;);\n}\n"}});
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_THAT(r->dump, HasSubstr("\t\t_main       \t\tCODE           \t0005\t0010\t2\t/p/main.c\n"));
    EXPECT_THAT(r->dump, HasSubstr("\t\t_scale       \t\tCODE           \t0002\t0011\t1\t/p/main.c\n"));
}

TEST(Pic14DebugFiles, ListingDumpAndLibraryCode) {
    const std::string family =
        " ;function:_main\n"
        " ;file:C:\\p\\main.c\n"
        " _main:\n"
        " ;main.c:2:x++;\n"
        "000010   0AA0     incr 0x20, 1           \t\tINCR\t\t0x20,1\n"
        " ;main.c:3:goto loop\n"
        "000011   2810     goto 0x10              \t\tGOTO\t\t_main\n"
        " \n"
        " \t\tEND\n";
    // Words 0x10 and 0x11 from the listing, 0x12 only in the image.
    HexImage image;
    const uint8_t words[] = {0xA0, 0x0A, 0x10, 0x28, 0x00, 0x00};
    image.SetBytes(0x20, words, sizeof words);
    std::string hex = WriteIntelHex(image);
    auto r = build::WritePic14DebugFiles(family, hex, {{"/p/main.c", "int x;\nx++;\ngoto loop\n"}});
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_THAT(r->listing, HasSubstr("---- /p/main.c ---"));
    EXPECT_THAT(r->listing, HasSubstr("1:\t\t\t\tint x;\n2:\t\t\t\tx++;\n  000010  0AA0\t\t\t\tincr 0x20, 1\n3:\t\t\t\tgoto loop\n"
                                      "  000011  2810\t\t\t\tgoto 0x10\n---- library_code"));
    EXPECT_THAT(r->listing, HasSubstr("  000012  0000\t\t\t\tNOP\n"));
    EXPECT_THAT(r->listing, Not(HasSubstr("  000010  0AA0\t\t\t\tNOP")));
    EXPECT_THAT(r->dump, HasSubstr("Line Number Table\nLine     Address  Symbol\n2       0x10     /p/main.c\n3       0x11     /p/main.c\n"));
    EXPECT_THAT(r->dump, HasSubstr("\t\t_main       \t\tCODE           \t0002\t0010\t2\t/p/main.c\n"));
    hex[hex.size() - 4] = hex[hex.size() - 4] == '0' ? '1' : '0';  // a bad checksum
    EXPECT_FALSE(build::WritePic14DebugFiles(family, "x" + hex, {}).ok());
}

// Markers and function headers that name files outside the project are never followed: only
// the project's own sources get sections and table lines.
TEST(Pic14DebugFiles, MarkersOfOtherFilesAreLeftOut) {
    const std::string family =
        " ;function:_evil\n"
        " ;file:/etc/passwd\n"
        " ;passwd:1:root\n"
        "000010   0000     nop                    \t\tNOP\n"
        " \n"
        " ;function:_other\n"
        " ;../../secret.c:1:x\n"
        "000011   0000     nop                    \t\tNOP\n"
        " \n"
        " \t\tEND\n";
    auto r = build::WritePic14DebugFiles(family, ":00000001FF\n", {{"/p/main.c", "root\n"}});
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_THAT(r->dump, Not(HasSubstr("CODE")));
    EXPECT_THAT(r->dump, Not(HasSubstr("0x10")));
    EXPECT_THAT(r->listing, Not(HasSubstr("passwd")));
}

class Pic14Filter : public BuildSandbox {};

TEST_F(Pic14Filter, Xc8SummaryGoesAndItsDataFigureReplacesTheLinkersLine) {
    CCodeGenerator gen(host, install);
    gen.Prepare(Inputs({}));
    gen.FilterPic14Text(
        "\nMemory Summary:\n"
        "    Program space        used   3D1h (   977) of  2000h words  ( 11.9%)\n"
        "    Data space           used     Ch (    12) of    80h bytes  (  9.4%)\n"
        "    EEPROM space         used     0h (     0) of   100h bytes  (  0.0%)\n"
        "main.c:3: warning: (520) function never called\n");
    gen.FilterPic14Text("Program memory used: 40 words\nDATA MEMORY USED: 7\n");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"", "main.c:3: warning: (520) function never called",
                                                 "Program memory used: 40 words", "data Memory Used: 12 Bytes"}));
    EXPECT_EQ(gen.WarningCount, 1);
}

// The real XC8 PIC16 outputs: the classic mid-range build translates and goes through the
// family assembler and linker with no error; the enhanced mid-range build stops, naming words.
class RealPic14 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(kReal)) GTEST_SKIP() << "real compiler outputs not found: " << kReal;
        if (!fs::exists(kTools / "bina" / "qxasm.dll")) GTEST_SKIP() << "the family tools are not staged in " << kTools;
    }
    int Run(std::vector<std::string> argv, const fs::path& out) {
        ProcessSpec spec;
        spec.argv = std::move(argv);
        spec.workingDir = dir_.path();
        spec.outputFile = out;
        spec.timeoutMs = 60000;
        ProcessResult r = RunProcess(spec);
        return r.ended() ? r.exitStatus : -1;
    }
    // Every PIC14 data address 0x000-0x1FF onto its bank offset: a map without gaps.
    static build::Pic14Target FullMap() {
        build::Pic14Target t;
        for (uint16_t a = 0; a < 0x200; ++a) t.map[a] = static_cast<uint16_t>(a & 0x7F);
        return t;
    }
    const fs::path kReal = QX_REAL_FIXTURES;
    const fs::path kTools = fs::path(QX_SAMPLE_DIR).parent_path() / "toolchain-stage" / "mcu";
    TempDir dir_;
};

TEST_F(RealPic14, ClassicMidRangeBuildAssemblesAndLinks) {
    auto listing = ReadFileBytes(kReal / "xc8-v1.45-pic16f887-stepper" / "stepper_motor.lst");
    ASSERT_TRUE(listing.ok());
    auto r = build::TranslatePic14Listing(*listing, FullMap());
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_TRUE(r->diag.errors.empty()) << ::testing::PrintToString(r->diag.errors);
    EXPECT_TRUE(r->diag.warnings.empty()) << ::testing::PrintToString(r->diag.warnings);
    EXPECT_THAT(r->source, HasSubstr(";main.c:59:setup();"));
    ASSERT_TRUE(WriteFileAtomic(dir_.path() / "p.asm", r->source).ok());
    int rc = Run({(kTools / "bina" / "qxasm.dll").string(), "-pQ6F514", "-i", "-c", "-r", "dec", "-I" + (kTools / "header").string(),
                  "-o", "p_pic14", (dir_.path() / "p.asm").string()},
                 dir_.path() / "asm.err");
    EXPECT_EQ(rc, 0) << *ReadFileBytes(dir_.path() / "asm.err") << r->source;
    rc = Run({(kTools / "bina" / "qxlink.dll").string(), "-m", "-c", "p_pic14.o", "-o", "p_pic14", "-s",
              (kTools / "lkr" / "Q6F514.lkr").string()},
             dir_.path() / "link.err");
    EXPECT_EQ(rc, 0) << *ReadFileBytes(dir_.path() / "link.err");
    auto image = ReadIntelHexFile(dir_.path() / "p_pic14.hex");
    ASSERT_TRUE(image.ok()) << image.message();
    EXPECT_GT(image->ByteCount(), 400u);
}

TEST_F(RealPic14, EnhancedMidRangeBuildStopsNamingTheInstruction) {
    auto listing = ReadFileBytes(kReal / "xc8-v1.33-pic16f1704-streamdcc" / "main.lst");
    ASSERT_TRUE(listing.ok());
    auto r = build::TranslatePic14Listing(*listing, FullMap());
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_FALSE(r->diag.errors.empty());
    EXPECT_THAT(r->diag.errors[0], ::testing::ContainsRegex("(movlb|movlp|bra|brw|moviw|movwi|lslf|lsrf|asrf|addfsr|addwfc|subwfb|callw|reset).*0x[0-9A-F]{4}"));
}

}  // namespace
}  // namespace qx::test
