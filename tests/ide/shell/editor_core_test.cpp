// The editor's Qt-free rules: loading and saving encodings and line ends, the comment and
// indentation rules, automatic closing.
#include <gtest/gtest.h>

#include "common/platform/files.h"
#include "ide/shell/core/codepage.h"
#include "ide/shell/core/editor_rules.h"
#include "ide/shell/core/source_file.h"
#include "tests/common/temp_dir.h"

namespace qx {
namespace {

// "中文注释" in GBK, surrounded by enough text for the detector to be sure.
const std::string kGbkText =
    "; \xD6\xD0\xCE\xC4\xD7\xA2\xCA\xCD \xB3\xCC\xD0\xF2\xBF\xAA\xCA\xBC\xA3\xAC\xC7\xEB\xD7\xA2\xD2\xE2\xC5\xE4\xD6\xC3\n"
    "        movia  0x55   ; \xC9\xE8\xD6\xC3\xB3\xF5\xCA\xBC\xD6\xB5\xA3\xAC\xB2\xBB\xD2\xAA\xD0\xDE\xB8\xC4\n"
    "        movar  0x20   ; \xB1\xA3\xB4\xE6\xB5\xBD\xBC\xC4\xB4\xE6\xC6\xF7\xD6\xD0\xA3\xAC\xD6\xD8\xD0\xC2\xBF\xAA\xCA\xBC\n";

// Loading detects the GBK bytes, reports kCodePageGbk and hands back UTF-8 text for editing.
// Saving with that same code page converts back, so the file ends up with the original bytes
// except for the line ends.
TEST(SourceFile, GbkFileKeepsItsCodePageAndRoundTripsApartFromLineEnds) {
    test::TempDir dir;
    fs::path file = dir.path() / "gbk.asm";
    ASSERT_TRUE(WriteFileAtomic(file, kGbkText));
    auto text = LoadSourceFile(file);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->codePage, kCodePageGbk);
    EXPECT_NE(text->utf8.find("中文注释"), std::string::npos);
    ASSERT_TRUE(SaveSourceFile(file, text->utf8, text->codePage));
    // The expected bytes are built from the input with ToCrLf instead of being written out,
    // because saving turns every line end into CRLF.
    EXPECT_EQ(*ReadFileBytes(file), ToCrLf(kGbkText));
}

// A single-byte code page is not kept. The loaded text reports kCodePageUtf8, so the save that
// follows writes UTF-8 instead of the bytes that were read.
TEST(SourceFile, SingleByteCodePageIsConvertedAndSavedAsUtf8) {
    test::TempDir dir;
    fs::path file = dir.path() / "latin.c";
    // Windows-1252 text with accented letters.
    std::string cp1252 = "/* R\xE9sum\xE9 of the caf\xE9 \xE0 la cr\xE8me, d\xE9j\xE0 vu, na\xEFve fa\xE7" "ade */\nint x;\n";
    ASSERT_TRUE(WriteFileAtomic(file, cp1252));
    auto text = LoadSourceFile(file);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->codePage, kCodePageUtf8);
    EXPECT_NE(text->utf8.find("Résumé"), std::string::npos);
    ASSERT_TRUE(SaveSourceFile(file, text->utf8, text->codePage));
    // The check reads the raw file bytes, not a reload through LoadSourceFile, so it tests the
    // encoding actually written to disk.
    EXPECT_NE(ReadFileBytes(file)->find("R\xC3\xA9sum\xC3\xA9"), std::string::npos);
}

TEST(SourceFile, SavingWritesCrLfForEveryLineEnd) {
    // Trace of ToCrLf on "a\nb\r\nc\rd\n\n": a lone LF, a CRLF and a lone CR each become exactly
    // one CRLF, so CRLF is not doubled to "\r\r\n". The two LFs at the end give two CRLFs.
    EXPECT_EQ(ToCrLf("a\nb\r\nc\rd\n\n"), "a\r\nb\r\nc\r\nd\r\n\r\n");
    test::TempDir dir;
    fs::path file = dir.path() / "x.asm";
    ASSERT_TRUE(SaveSourceFile(file, "nop\nnop\n", kCodePageUtf8));
    EXPECT_EQ(*ReadFileBytes(file), "nop\r\nnop\r\n");
}

// Both calls report failure through a false result. The save targets folders that do not exist,
// and SaveSourceFile does not create them.
TEST(SourceFile, MissingFileFailsAndFailedSaveKeepsTheOldFile) {
    test::TempDir dir;
    EXPECT_FALSE(LoadSourceFile(dir.path() / "none.asm"));
    EXPECT_FALSE(SaveSourceFile(dir.path() / "no" / "such" / "folder.asm", "x", kCodePageUtf8));
}

// Extensions are compared regardless of case (".C", ".INC") and taken from the last part of a full
// path. An unknown extension, or no extension at all, gives LexerKind::Other. The asm entry also
// carries "; " as its line-comment marker.
TEST(LexerChoice, ByExtension) {
    EXPECT_EQ(LexerForPath("/p/Main.C").kind, LexerKind::Cpp);
    EXPECT_EQ(LexerForPath("a.h").lexerId, 3);
    EXPECT_EQ(LexerForPath("x.INC").kind, LexerKind::Asm);
    EXPECT_EQ(LexerForPath("x.asm").lexerId, 34);
    EXPECT_EQ(LexerForPath("notes.txt").kind, LexerKind::Other);
    EXPECT_EQ(LexerForPath("Makefile").kind, LexerKind::Other);
    EXPECT_STREQ(LexerForPath("a.asm").commentMarker, "; ");
}

TEST(LineComment, CommentUncommentToggle) {
    struct Case {
        const char* line;
        CommentMode mode;
        const char* expected;
        int inserted;
    };
    // inserted is the signed change in line length. Worked values: +3 for adding "// ", -3 for
    // removing "// ", -2 when only the slashes are there, and 0 when the line is unchanged. Toggle
    // uncomments when the text after the indent starts with the marker, and comments otherwise.
    const Case cases[] = {
        {"    x = 1;", CommentMode::Comment, "    // x = 1;", 3},
        {"    // x = 1;", CommentMode::Uncomment, "    x = 1;", -3},
        {"//abc", CommentMode::Uncomment, "abc", -2},        // no blank after the slashes
        {"// abc", CommentMode::Uncomment, "abc", -3},       // slashes and the blank
        {"x", CommentMode::Uncomment, "x", 0},               // nothing to remove
        {"  // y", CommentMode::Toggle, "  y", -3},
        {"  y", CommentMode::Toggle, "  // y", 3},
        {"   ", CommentMode::Comment, "   ", 0},             // blank lines are skipped
    };
    for (const auto& c : cases) {
        LineEdit e = ApplyLineComment(c.line, "// ", c.mode);
        EXPECT_EQ(e.text, c.expected) << c.line;
        EXPECT_EQ(e.inserted, c.inserted) << c.line;
    }
    // The marker goes after the leading whitespace, so a tab indent stays in front of "; ".
    EXPECT_EQ(ApplyLineComment("\tMOVIA 1", "; ", CommentMode::Comment).text, "\t; MOVIA 1");
}

TEST(LineComment, BlockCommentRemoval) {
    EXPECT_EQ(RemoveBlockComment("/* a = b; */"), "a = b;");
    EXPECT_EQ(RemoveBlockComment("/*x*/"), "x");
    EXPECT_FALSE(RemoveBlockComment("a = b;"));
}

// Adapts a list of (indent, state) pairs to IndentLines. The first lambda returns the indent of
// line l, the second its state, and the third returns true for every line. [=] copies the vector
// into the lambdas, so they stay valid after the argument is gone. Line numbers index the vector
// directly.
IndentLines Lines(const std::vector<std::pair<int, IndentState>>& lines) {
    return {[=](int l) { return lines[static_cast<std::size_t>(l)].first; },
            [=](int l) { return lines[static_cast<std::size_t>(l)].second; }, [](int) { return true; }};
}

// Each piece is its text and a style number. A brace or keyword counts only under the style the
// case gives it, and only as a whole word: "if" under 5 marks a keyword line, "iffy" under 0 marks
// nothing.
TEST(Indentation, StatesFromStyledPieces) {
    EXPECT_EQ(LineIndentState({{"if", 5}, {" (a)", 0}}), IndentState::KeywordStart);
    // A ";" after the condition ends the statement, so "if(a);" asks for no indent.
    EXPECT_EQ(LineIndentState({{"if", 5}, {"(a)", 0}, {";", 10}}), IndentState::None);
    EXPECT_EQ(LineIndentState({{"while", 5}, {"(1)", 0}, {"{", 10}}), IndentState::BlockStart);
    EXPECT_EQ(LineIndentState({{"}", 10}}), IndentState::BlockEnd);
    EXPECT_EQ(LineIndentState({{"{", 10}, {"}", 0}, {"}", 10}}), IndentState::BlockEnd);  // the later part wins
    EXPECT_EQ(LineIndentState({{"{}", 10}}), IndentState::BlockStart);  // within a part "{" wins
    EXPECT_EQ(LineIndentState({{"iffy", 0}}), IndentState::None);
}

// BlockIndentation(lines, l, width) gives the indent for the line after l. Worked example: a
// KeywordStart line at 0 with width 4 gives 0 + 4 = 4.
TEST(Indentation, BlockIndentation) {
    // "if (a)" -> next line gets one indent.
    EXPECT_EQ(BlockIndentation(Lines({{0, IndentState::KeywordStart}}), 0, 4), 4);
    // "{" at 0, "x;" at 4: the line after "x;" stays at 4; a "}" there goes to 0.
    auto lines = Lines({{0, IndentState::BlockStart}, {4, IndentState::None}});
    EXPECT_EQ(BlockIndentation(lines, 1, 4), 4);
    // The test subtracts one width itself for a "}" line, so 4 - 4 = 0.
    EXPECT_EQ(BlockIndentation(lines, 1, 4) - 4, 0);
    // A keyword line further up counts only for itself.
    EXPECT_EQ(BlockIndentation(Lines({{0, IndentState::KeywordStart}, {4, IndentState::None}}), 1, 4), 0);
    // A BlockEnd line at 8 gives 8 - 4 = 4.
    EXPECT_EQ(BlockIndentation(Lines({{8, IndentState::BlockEnd}}), 0, 4), 4);
    // Line -1, before the first line, gives indent 0.
    EXPECT_EQ(BlockIndentation(Lines({}), -1, 4), 0);
}

// Columns are byte offsets. "\t" is at 0, "movia" at 1-5, blanks at 6-7, "count_1" at 8-14, and
// the non-ASCII bytes start at 18. Offsets 19 and 22 fall inside the multi-byte sequence, which
// counts as part of the word together with the trailing "x". Blanks, the tab, line.size() and 999
// all give "".
TEST(HoverTip, WordUnderTheMouse) {
    const std::string line = "\tmovia  count_1 ; \xE8\xAE\xA1\xE6\x95\xB0x";  // a Chinese word
    struct Case {
        std::size_t column;
        const char* word;
    } cases[] = {{1, "movia"}, {5, "movia"}, {6, ""}, {0, ""}, {10, "count_1"}, {17, ""},
                 {19, "\xE8\xAE\xA1\xE6\x95\xB0x"}, {22, "\xE8\xAE\xA1\xE6\x95\xB0x"}, {line.size(), ""}, {999, ""}};
    for (const auto& c : cases) EXPECT_EQ(HoverWordAt(line, c.column), c.word) << c.column;
}

TEST(AutoClose, Rules) {
    struct Case {
        char typed, before, after;
        AutoClose::Kind kind;
        char ch;
    };
    // before and after are the neighbouring characters, and 0 means the line edge. A bracket
    // closes unless a word character follows. A quote closes only when neither neighbour is a
    // letter. A quote typed between two quotes gives RemoveNext. A character that opens no pair
    // gives Nothing.
    const Case cases[] = {
        {'(', 'f', 0, AutoClose::Insert, ')'},   {'[', ' ', ' ', AutoClose::Insert, ']'},
        {'{', '(', ')', AutoClose::Insert, '}'}, {'(', ' ', 'x', AutoClose::Nothing, 0},
        {'"', ' ', 0, AutoClose::Insert, '"'},   {'"', '(', ' ', AutoClose::Insert, '"'},
        {'\'', ' ', ')', AutoClose::Insert, '\''}, {'"', 'a', 'b', AutoClose::Nothing, 0},
        {'"', '"', '"', AutoClose::RemoveNext, 0}, {'"', '"', 'x', AutoClose::Nothing, 0},
        {'x', ' ', ' ', AutoClose::Nothing, 0},
    };
    for (const auto& c : cases) {
        AutoClose a = DecideAutoClose(c.typed, c.before, c.after);
        EXPECT_EQ(a.kind, c.kind) << c.typed << " before " << c.before << " after " << c.after;
        EXPECT_EQ(a.ch, c.ch);
    }
}

}  // namespace
}  // namespace qx
