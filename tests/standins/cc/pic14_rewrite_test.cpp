// SDCC's PIC14 assembly into family assembly: the instruction table, bank and page selection,
// the shared registers, absolute registers, data labels and the interrupt vector.
#include <gtest/gtest.h>

#include "standins/cc/qxcc/pic14_rewrite.h"

namespace qx::cc {
namespace {

// A match needs whole lines: the prepended newline lets the first line match, and the line must
// end in a newline.
bool Has(const std::string& text, const std::string& line) { return ("\n" + text).find("\n" + line + "\n") != std::string::npos; }

// The expected lines trace the mapping. FSR becomes FSR0 at 0x04. _PORT's udata_ovr address
// becomes an EQU of 0x0017, and STK00 becomes extern. The vector at 0x0004 moves to 0x0008 with a
// GOTO. MOVLW becomes MOVIA, wrapping a bare operand in low(), and CLRW becomes ANDIA 0. BSF
// STATUS,5 becomes BANKBSR1, and BTFSS becomes JBTS1.
TEST(Pic14Rewrite, InstructionsBankingAndSections) {
    const char* sdcc =
        "\tlist\tp=16f887\n"
        "\tradix dec\n"
        "\tinclude \"p16f887.inc\"\n"
        "\textern\t__mulint\n"
        "\tglobal\t_main\n"
        "\tglobal\t_PORT\n"
        "\tglobal STK00\n"
        "sharebank udata_ovr 0x0070\n"
        "STK00\tres 1\n"
        "UD_abs_main_0017\tudata_ovr\t0x0017\n"
        "_PORT\n"
        "\tres\t1\n"
        "UDL_main_0\tudata\n"
        "r0x1001\tres\t1\n"
        "IDD_main_0\tidata\n"
        "_seed\n"
        "\tdb\t0xd2, 0x04\t; 1234\n"
        "STARTUP\tcode 0x0000\n"
        "\tnop\n"
        "\tpagesel __sdcc_gsinit_startup\n"
        "\tgoto\t__sdcc_gsinit_startup\n"
        "c_interrupt\tcode\t0x0004\n"
        "__sdcc_interrupt:\n"
        "\tRETFIE\t\n"
        "S_main__main\tcode\n"
        "_main:\n"
        ";\t.line\t5; \"main.c\"\tx = 1;\n"
        "\tBANKSEL\tr0x1001\n"
        "\tMOVLW\t(_table + 0)\n"
        "\tMOVLW\thigh (_table + 0)\n"
        "\tMOVWF\tr0x1001\n"
        "\tBANKSEL\t_PORT\n"
        "\tCLRF\t_PORT\n"
        "\tBANKSEL\tFSR\n"
        "\tMOVF\tFSR,W\n"
        "\tCLRW\n"
        "\tBSF\tSTATUS,5\n"
        "\tBCF\tSTATUS,6\n"
        "\tBSF\tSTATUS,7\n"
        "\tBTFSS\tSTATUS,0\n"
        "\tPAGESEL\t__mulint\n"
        "\tCALL\t__mulint\n"
        "\tRETURN\t\n"
        "; exit point of _main\n"
        "\tend\n";
    Pic14Rewrite r = RewritePic14Assembly(sdcc);
    EXPECT_TRUE(r.errors.empty());
    const std::string& t = r.text;
    // These are searched anywhere in the text, so any leftover list, include or selection
    // directive fails.
    EXPECT_EQ(t.find("list"), std::string::npos);
    EXPECT_EQ(t.find("p16f887"), std::string::npos);
    EXPECT_EQ(t.find("PAGESEL"), std::string::npos);
    EXPECT_EQ(t.find("pagesel"), std::string::npos);
    EXPECT_EQ(t.find("BANKSEL"), std::string::npos);
    EXPECT_EQ(t.find("global\t_PORT"), std::string::npos) << "absolute registers stay local";
    for (const char* line : {"\tradix dec", "FSR0\tEQU\t0x04", "\textern\t__mulint", "\tglobal\t_main", "\textern\tSTK00",
                             "_PORT\tEQU\t0x0017", "UDL_main_0\tUDATA", "r0x1001\tRES\t1", "IDD_main_0\tIDATA",
                             "_seed\tDB\t0xd2, 0x04\t; 1234", "STARTUP\tcode 0x0000", "\tNOP", "\tGOTO\t__sdcc_gsinit_startup",
                             "c_interrupt\tcode\t0x0008", "\tGOTO\t__sdcc_interrupt", "\tRETIE", "S_main__main\tcode",
                             ";\t.line\t5; \"main.c\"\tx = 1;", "\tBANKBSR0\tr0x1001", "\tMOVIA\tlow ((_table + 0))",
                             "\tMOVIA\thigh (_table + 0)", "\tMOVAR\tr0x1001", "\tBANKBSR0\t_PORT", "\tCLRR\t_PORT",
                             "\tMOVR\tFSR0,W", "\tANDIA\t0", "\tBANKBSR1", "\tBSET\tSTATUS,7", "\tJBTS1\tSTATUS,0", "\tCALL\t__mulint",
                             "\tRETURN", "; exit point of _main"})
        EXPECT_TRUE(Has(t, line)) << line << "\n" << t;
    EXPECT_EQ(t.find("STATUS,6"), std::string::npos) << "RP1 has no counterpart";
    EXPECT_EQ(t.find("STATUS,5"), std::string::npos) << "RP0 is BANKBSR0/BANKBSR1";
    EXPECT_EQ(t.find("STK00\tRES"), std::string::npos) << "the shared registers come from the run-time library";
}

// SDCC's IRP selection after a write of FSR (clear, then set under a bit test) is no GIE write:
// the clear goes, the set keeps its place under the skip as a NOP. Any other write of STATUS
// bit 7 stays the family's GIE, and a dropped word after a skip is a NOP too.
TEST(Pic14Rewrite, IndirectBankBitsAreNoInterruptSwitch) {
    const char* sdcc =
        "S_main__main\tcode\n"
        "_main:\n"
        "\tBANKSEL\tFSR\n"
        "\tMOVWF\tFSR\n"
        "\tBCF\tSTATUS,7\n"
        "\tBANKSEL\tr0x100E\n"
        "\tBTFSC\tr0x100E,0\n"
        "\tBSF\tSTATUS,7\n"
        "\tMOVF\t_v,W\n"
        "\tBSF\tSTATUS,7\n"
        "\tBCF\tSTATUS,7\n"
        "\tBTFSS\t_v,1\n"
        "\tBCF\tSTATUS,6\n"
        "\tRETURN\n";
    Pic14Rewrite r = RewritePic14Assembly(sdcc);
    EXPECT_TRUE(r.errors.empty());
    const std::string& t = r.text;
    // This must appear as one block. The FSR selection and the clear after the FSR write are gone.
    // The set under BTFSC becomes a NOP, so the skip still skips one word. The later set and clear
    // of bit 7 stay as BSET and BCLR, and BCF STATUS,6 under BTFSS becomes a NOP.
    const std::string expected =
        "\tMOVAR\tFSR0\n\tBANKBSR0\tr0x100E\n\tJBTS0\tr0x100E,0\n\tNOP\n\tMOVR\t_v,W\n"
        "\tBSET\tSTATUS,7\n\tBCLR\tSTATUS,7\n\tJBTS1\t_v,1\n\tNOP\n\tRETURN\n";
    EXPECT_NE(t.find(expected), std::string::npos) << t;
}

// OPTION and TRIS have no family form, and each produces one error.
TEST(Pic14Rewrite, InstructionsWithoutFamilyFormAreErrors) {
    Pic14Rewrite r = RewritePic14Assembly("code_main\tcode\n\tOPTION\n\tTRIS\t6\n");
    EXPECT_EQ(r.errors.size(), 2u);
}

}  // namespace
}  // namespace qx::cc
