// A source in the form the IDE's PIC14 translation writes (lnk\{N}.asm) assembles and links
// with the translation's command lines, and its listing answers the regular expressions with
// which the IDE rebuilds the listing and the function table from it.
#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <fstream>

#include "tests/common/temp_dir.h"
#include "tests/standins/toolchain/tool_runner.h"

namespace qx::test {
namespace {

// The translation's form: the reset vector at 0000H jumps over the interrupt vector at 0008H to
// the start block, and _main carries ;function:, ;file: and ";main.c:N:" markers before its code.
// The table _tab follows, then END.
constexpr const char* kTranslated =
    "\n\n\n\nINCLUDE\t \tQX.INC\n\n\n\n"
    "\t\tORG\t\t\t0000H\n\t\tGOTO\t\tstart_initialization\n"
    "\t\tORG\t\t\t0008H\n\ninterrupt_function:\n\t\tRETIE\n\n\n"
    "start_initialization:\n\t\tCLRR\t\t0x20\n\t\tGOTO\t\t_main\n\n\n"
    ";function:main\n;file:/src/main.c\n_main:\n"
    ";main.c:3: x = 5;\n\t\tMOVIA\t\t0x5\n\t\tMOVAR\t\t0xA0\n"
    ";main.c:4: y = tab[x];\n\t\tMOVIA\t\tlow(_tab+1)\n\t\tMOVIA\t\tlow(_tab-_main)\n"
    "\t\tSUBAI\t\t5\n\t\tMOVAR\t\tFSR1\n\t\tMOVR\t\tFSR0,0\n\t\tMOVAR\t\t0x5C\n"
    "\t\tMOVAR\t\tFSR0\n\t\tRDT\n\t\tMOVR\t\t0x5C,0\n\t\tMOVAR\t\tFSR0\n"
    "\t\tJBTS0\t\tSTATUS,2\n\t\tINCR\t\t0x5F,1\n\t\tRETURN\n\n\n"
    "_tab:\n\t\tMOVR\t\tFSR0,0\n\t\tADDAR\t\tPCL,1\n\t\tRETIA\t\t0x01\n\t\tdw\t\t0x3FFF\n"
    "\n\n\n\n\t\tEND\n\n\n\n";

// Unlike Lines in samples_test, this keeps trailing carriage returns; Trimmed removes them where
// it matters.
std::vector<std::string> ListingLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Strips spaces, tabs and carriage returns from both ends; a blank line gives "".
std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

TEST(TranslatedSource, AssemblesLinksAndReadsBack) {
    TempDir tmp;
    const fs::path lnk = tmp.path() / "lnk";
    fs::create_directories(lnk);
    std::ofstream(lnk / "P.asm") << kTranslated;
    const std::string header = (ToolchainFolder() / "header").string();
    // The source path is passed in quotes, and the object goes to lnk\P_pic14.
    ToolRun a = RunTool("qxasm.dll", {"-pQ6F514", "-i", "-c", "-r", "dec", "-I" + header, "-o", "lnk\\P_pic14",
                                      "\"" + (lnk / "P.asm").string() + "\""}, tmp.path());
    ASSERT_EQ(a.output, "");
    ToolRun l = RunTool("qxlink.dll", {"-m", "-c", "lnk\\P_pic14.o", "-o", "lnk\\P_pic14", "-s",
                                       (ToolchainFolder() / "lkr/Q6F514.lkr").string()}, tmp.path());
    ASSERT_EQ(l.output, "");
    const auto lines = ListingLines(lnk / "P_pic14.lst");

    // Source sections: from the C-line marker to the next marker or an empty line.
    const boost::regex insn(R"(([0-9a-fA-F]{6})\s+([0-9a-fA-F]{4})\s+(\w+)\s+[\d\D]+)");
    // The marker must be indented for the whole line to match.
    const boost::regex next_marker(R"(\s+;main.c:[0-9]+:[\d\D]+)");
    size_t i = 0;
    while (i < lines.size() && lines[i].find(";main.c:4:") == std::string::npos) ++i;
    ASSERT_LT(i, lines.size());
    std::vector<std::string> mnemonics;
    // The section ends at the next C-line marker or at a blank line.
    for (++i; i < lines.size() && !boost::regex_match(lines[i], next_marker) && !Trimmed(lines[i]).empty(); ++i) {
        boost::smatch m;
        const std::string t = Trimmed(lines[i]);
        // The line is trimmed so that leading blanks and a trailing carriage return do not stop
        // the match; the listing prints mnemonics in lower case.
        if (boost::regex_match(t, m, insn)) mnemonics.push_back(m[3]);
    }
    // The thirteen instructions under main.c:4, in source order.
    const std::vector<std::string> expected{"movia", "movia", "subai", "movar", "movr", "movar",
                                            "movar", "rdt", "movr", "movar", "jbts0", "incr", "return"};
    EXPECT_EQ(mnemonics, expected);

    // Function table: ";function:", ";file:", markers, the entry address, END.
    const boost::regex function(R"(\s+(;function:)(\w+))"), file(R"(\s+(;file:)([\d\D]+))");
    // marker matches any ";text:N:text" line; only main.c:3 and main.c:4 are expected to match.
    const boost::regex marker(R"(\s+(;[\d\D]+:)([0-9]+)(:[\d\D]+))"), end(R"(\s+(END))");
    int functions = 0, files = 0, markers = 0, ends = 0;
    std::string entry;
    for (const std::string& line : lines) {
        boost::smatch m;
        functions += boost::regex_match(line, m, function) && m[2] == "main";
        files += boost::regex_match(line, m, file) && m[2] == "/src/main.c";
        markers += boost::regex_match(line, marker);
        ends += boost::regex_match(line, end);
        // The entry is the address of the first instruction after the ;function: line.
        if (functions && entry.empty() && boost::regex_match(line, m, insn)) entry = m[1];
    }
    EXPECT_EQ(functions, 1);
    EXPECT_EQ(files, 1);
    EXPECT_EQ(markers, 2);
    EXPECT_EQ(ends, 1);
    // GOTO sits at 0, RETIE at 8, then CLRR at 0x09 and GOTO _main at 0x0A, so _main starts at
    // 0x0B.
    EXPECT_EQ(entry, "00000B");  // _main follows the start block (0x09, 0x0A)
}

}  // namespace
}  // namespace qx::test
