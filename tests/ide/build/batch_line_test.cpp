/*
 * Tests the parser that turns one line of a generated batch file into a program, its arguments and
 * an optional output file. It also tests the quoting helper that builds such arguments. The cases
 * pin the batch rules: quotes group a word and are dropped, %% becomes %, ^ escapes the next
 * character, and >file with 2>&1 sets the output file and merges errors into it.
 */
#include "ide/build/batch_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qx {
namespace {

using ::testing::ElementsAreArray;

// In the fourth case the quotes end mid-word, so "c d"e joins into the one argument c de, and
// 1>"out put" is a quoted redirect. In the fifth case "" stays as an empty argument.
TEST(BatchLine, SplitsLikeTheBatchInterpreter) {
    struct Case {
        std::string line;
        std::vector<std::string> argv;
        std::string out;
        bool errToOut;
    } cases[] = {
        {"\"/t/bina/qxasm.dll\" -pQX1 -i -I\"/t/header\" -o obj/m m.asm >obj/m.err 2>&1\r\n",
         {"/t/bina/qxasm.dll", "-pQX1", "-i", "-I/t/header", "-o", "obj/m", "m.asm"}, "obj/m.err", true},
        {"/t/qxlink.dll -m  obj/a.o  -s x.lkr  >obj/Build.out  2>&1", {"/t/qxlink.dll", "-m", "obj/a.o", "-s", "x.lkr"},
         "obj/Build.out", true},
        {"xc8 \"--errformat=%%f:%%l: error: (%%n) %%s\" -o1", {"xc8", "--errformat=%f:%l: error: (%n) %s", "-o1"}, "", false},
        {"tool a^&b \"c d\"e 1>\"out put\"", {"tool", "a&b", "c de"}, "out put", false},
        {"tool \"\" x>y", {"tool", "", "x"}, "y", false},
    };
    // Each case is checked whole: argv, then the output file (empty when there is no redirect),
    // then whether 2>&1 was given.
    for (const auto& c : cases) {
        auto cmd = ParseBatchLine(c.line);
        ASSERT_TRUE(cmd.ok()) << c.line << ": " << cmd.message();
        EXPECT_THAT(cmd->argv, ElementsAreArray(c.argv)) << c.line;
        EXPECT_EQ(cmd->outputFile, c.out) << c.line;
        EXPECT_EQ(cmd->errorsToOutput, c.errToOut) << c.line;
    }
}

// Only a single program with at most an output redirect is accepted. Separators, pipes, input
// redirects, a line break inside, blank text, a redirect with no program or no file, and an
// error-only 2> are all refused.
TEST(BatchLine, RefusesAnythingButOneProgramRun) {
    for (const char* line : {"tool a & other", "tool a | other", "tool a && other", "tool < in", "tool\r\nother",
                             "tool a\nother", "", "   ", ">out", "tool 2>err", "tool >"})
        EXPECT_FALSE(ParseBatchLine(line).ok()) << line;
}

// Round trip: for each name, whatever BatchArg produces must come back from ParseBatchLine as the
// exact name in one argument. This covers shell characters, percent signs, carets, an empty name
// and non-ASCII text.
TEST(BatchLine, EveryWritableNameComesBackAsOneArgument) {
    const std::string names[] = {"plain.asm", "a b.asm", "x;y&z|w.asm", "$(rm -rf ~)", "`id`", "100%", "50%%",
                                 "a^b", "(x)", "t>o.asm", "it's", "", "中文 名.asm", "!bang!"};
    for (const auto& name : names) {
        auto arg = BatchArg(name);
        ASSERT_TRUE(arg.ok()) << name;
        auto cmd = ParseBatchLine("tool " + *arg + " >out 2>&1");
        ASSERT_TRUE(cmd.ok()) << name;
        EXPECT_THAT(cmd->argv, ElementsAreArray({std::string("tool"), name})) << *arg;
        EXPECT_EQ(cmd->outputFile, "out");
    }
    // Quotes are added only when the text needs them, as for a blank.
    EXPECT_EQ(*BatchArg("obj/main"), "obj/main");
    EXPECT_EQ(*BatchArg("a b"), "\"a b\"");
    // A quote, a line break, a tab or another control character cannot be carried in an argument,
    // so BatchArg fails instead.
    for (const char* bad : {"a\"b", "line\nbreak", "tab\there", "ctl\x01"}) EXPECT_FALSE(BatchArg(bad).ok()) << bad;
}

}  // namespace
}  // namespace qx
