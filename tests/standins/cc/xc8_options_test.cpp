// The XC8 stand-in's command line: the build's three runs, XC8's message formats, and the
// options XC8 refuses.
#include <gtest/gtest.h>

#include "standins/cc/xc8/messages.h"
#include "standins/cc/xc8/options.h"

namespace qx::cc {
namespace {

// The option string pieces the build writes (format percent signs already single).
std::vector<std::string> Options(std::vector<std::string> leading, std::vector<std::string> tail) {
    // Leading options come first, then the fixed set every run shares, then the run-specific tail,
    // so each case differs only at its two ends.
    std::vector<std::string> a = std::move(leading);
    for (const char* s : {"--opt=+asm,-asmfile,-speed,+space,-debug,-local", "--addrqual=ignore", "--mode=free", "-P",
                          "-N255", "--warn=-3", "--asmlist", "-DXPRJ_default=default",
                          "--summary=default,-psect,-class,+mem,-hex,-file", "--output=default,-inhx032",
                          "--runtime=default,+clear,+init,-keep,-no_startup,-download,-config,+clib,-plib",
                          "--output=+mcof,-elf:multilocs", "--stack=compiled:auto:auto:auto", "--msgdisable=1492",
                          "--errformat=%f:%l: error: (%n) %s", "--warnformat=%f:%l: warning: (%n) %s",
                          "--msgformat=%f:%l: message: (%n) %s"})
        a.push_back(s);
    // The tail goes last, so the output switch and the input files close the line as in the
    // build's own command lines.
    a.insert(a.end(), tail.begin(), tail.end());
    return a;
}

// The run kind follows the switches: --pass1 gives Pass1, --OUTPUT=lpp gives Library, and a line
// with neither gives Link.
TEST(Xc8Options, TheBuildsThreeRuns) {
    Xc8Invocation pass1 = ParseXc8CommandLine(
        Options({"--pass1", "--chip=16QX1A14", "-Q", "-G", "--double=32", "--float=32", "--emi=wordwrite"},
                {"-oobj\\main.p1", "main.c"}));
    EXPECT_TRUE(pass1.errors.empty());
    EXPECT_EQ(pass1.run, Xc8Run::Pass1);
    // The chip switch is a family prefix followed by the chip name: prefix 16 gives core 14 and
    // chip "QX1A14", and prefix 18 in the link run below gives core 16.
    EXPECT_EQ(pass1.core, 14);
    EXPECT_EQ(pass1.chip, "QX1A14");
    // Backslashes come back as forward slashes: -oobj\main.p1 gives obj/main.p1.
    EXPECT_EQ(pass1.output, "obj/main.p1");
    EXPECT_EQ(pass1.inputs, std::vector<std::string>{"main.c"});
    // --warn=-3 from the shared options is read as a signed level.
    EXPECT_EQ(pass1.warnLevel, -3);
    // --msgdisable and -D from the shared options each land in their own list, kept as numbers and
    // as the define's text.
    EXPECT_EQ(pass1.disabledMessages, std::vector<int>{1492});
    EXPECT_EQ(pass1.defines, std::vector<std::string>{"XPRJ_default=default"});

    Xc8Invocation link = ParseXc8CommandLine(
        Options({"--chip=18QX8P18", "-G", "-mlnk\\Timer.map", "--double=32", "--rom=0-7FF", "--codeoffset=100"},
                {"-olnk\\Timer.cof", "obj\\main.p1", "output\\Lib.lpp"}));
    EXPECT_TRUE(link.errors.empty());
    EXPECT_EQ(link.run, Xc8Run::Link);
    EXPECT_EQ(link.core, 16);
    // -m gives the map path, with its separators turned the same way as -o's.
    EXPECT_EQ(link.map, "lnk/Timer.map");
    // The --rom range is kept as the text written, "0-7FF".
    EXPECT_EQ(link.romRanges, std::vector<std::string>{"0-7FF"});
    // Inputs keep their command-line order, with the .lpp library after the object.
    EXPECT_EQ(link.inputs, (std::vector<std::string>{"obj/main.p1", "output/Lib.lpp"}));

    Xc8Invocation lib = ParseXc8CommandLine(
        Options({"--chip=16QX1A14", "-G", "-mlnk\\Lib.map", "--SHROUD"}, {"--OUTPUT=lpp", "-ooutput\\Lib.lpp", "obj\\a.p1"}));
    EXPECT_TRUE(lib.errors.empty());
    // Upper-case --SHROUD and --OUTPUT=lpp are accepted without errors.
    EXPECT_EQ(lib.run, Xc8Run::Library);
}

TEST(Xc8Options, RefusedCommandLines) {
    // Each line has exactly one fault, either a missing required piece or one bad switch, so that
    // fault alone must produce an error.
    const std::vector<std::vector<std::string>> bad = {
        {"--chip=16QX1A14", "--bogus", "-oa.cof", "a.p1"},      // unknown long option
        {"--chip=16QX1A14", "-Z", "-oa.cof", "a.p1"},           // unknown short option
        {"--chip=12QX1A14", "-oa.cof", "a.p1"},                 // no such processor family
        {"--chip=16QX1A14", "--mode=turbo", "-oa.cof", "a.p1"}, // bad argument
        {"--chip=16QX1A14", "--warn=x", "-oa.cof", "a.p1"},
        {"-oa.cof", "a.p1"},                                    // no chip
        {"--chip=16QX1A14", "a.p1"},                            // no output
        {"--chip=16QX1A14", "-oa.cof"},                         // no input
    };
    // args[1] labels the failing case; every list here has at least two entries.
    for (const auto& args : bad) EXPECT_FALSE(ParseXc8CommandLine(args).errors.empty()) << args[1];
}

TEST(Xc8Messages, FormatsAndSdccDiagnostics) {
    // Fields in order: severity, file, line, message number, text.
    Diagnostic d{Severity::Error, "main.c", 12, 195, "syntax error"};
    // %f, %l, %n and %s are replaced by file, line, number and text, and the rest of the format is
    // copied.
    EXPECT_EQ(FormatMessage("%f:%l: error: (%n) %s", d), "main.c:12: error: (195) syntax error");
    EXPECT_EQ(FormatMessage("%f:%l: error: (%n) %s", {Severity::Error, "", 0, 1347, "no room"}), ":: error: (1347) no room");

    // The second argument is the compiler's exit status.
    auto diags = ParseSdccOutput(
        "main.c:5: syntax error: token -> '}' ; column 1\n"
        "main.c:1:10: fatal error: nothere.h: No such file or directory\n"
        "main.c:9: warning 85: in function main unreferenced local variable : 'x'\n"
        "main.c:7: error 20: Undefined identifier 'y'\n",
        1);
    // One diagnostic per line across four SDCC forms: an unnumbered syntax error, a fatal error
    // with a column, a numbered warning and a numbered error.
    ASSERT_EQ(diags.size(), 4u);
    // The unnumbered syntax error gets XC8's number 195, and the line is taken from the text.
    EXPECT_EQ(diags[0].number, 195);
    EXPECT_EQ(diags[0].line, 5);
    // A missing include becomes message 141 in XC8's wording, with the file name quoted.
    EXPECT_EQ(diags[1].number, 141);
    EXPECT_EQ(diags[1].text, "can't open include file \"nothere.h\": No such file or directory");
    EXPECT_EQ(diags[2].severity, Severity::Warning);
    // A numbered SDCC error keeps its own number.
    EXPECT_EQ(diags[3].number, 20);
    // A failed run that printed no diagnostic still reports an error.
    ASSERT_EQ(ParseSdccOutput("Segmentation fault\n", 139).size(), 1u);
    // The arguments are output, exit status and tool name; gplink's out-of-memory text becomes
    // 1347, the same number the ROM-area test below looks for.
    EXPECT_EQ(ParseGputilsOutput("error: No target memory available for section \"code_main\".\n", 1, "gplink")[0].number, 1347);
}

}  // namespace
}  // namespace qx::cc
