// The editor's rules that do not depend on the editing component: which lexer and keyword
// lists serve a file, the comment commands on line texts, the automatic-indentation states and
// the automatic closing of brackets and quotes. Pure functions; they never fail.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

enum class LexerKind { Cpp, Asm, Other };

struct LexerChoice {
    LexerKind kind = LexerKind::Other;
    int lexerId = 49;         // the component's lexer number: 3 C/C++, 34 assembler, 49 other
    const char* keywords0 = "";
    const char* keywords1 = "";
    const char* commentMarker = "";  // "// " or "; "; empty: no comment commands
};

// By the text after the last "." (lower case): cpp/h/c, asm/inc, anything else.
LexerChoice LexerForPath(std::string_view path);

// --- Comment commands on one line -------------------------------------------------------
enum class CommentMode { Comment, Uncomment, Toggle };

struct LineEdit {
    bool changed = false;
    int column = 0;    // byte column of the change
    int inserted = 0;  // bytes inserted (positive) or removed (negative) at `column`
    std::string text;  // the new line text
};

// Applies a comment command to one line (without its line end). Blank lines are unchanged.
// Comment inserts the marker at the line's indentation; Uncomment removes it when the text
// after the indentation starts with it (without regard to case), or with the marker without
// its trailing blank when the line has none there.
LineEdit ApplyLineComment(std::string_view line, std::string_view marker, CommentMode mode);

// Removes "/*" + optional blank before and optional blank + "*/" after a selected block when
// they surround it. nullopt when the text is no block comment.
std::optional<std::string> RemoveBlockComment(std::string_view text);

// --- Automatic indentation ----------------------------------------------------------------
enum class IndentState { None, KeywordStart, BlockStart, BlockEnd };

// One styled piece of a line: the text of a run of one style.
struct StyledPiece {
    std::string text;
    int style = 0;
};

// The indent state of a line from its style runs (C/C++ styles: 5 and 16 keywords, 10 operators).
IndentState LineIndentState(const std::vector<StyledPiece>& pieces);

// What the indentation code needs to know about lines of the document.
struct IndentLines {
    std::function<int(int)> indentation;      // columns
    std::function<IndentState(int)> state;
    std::function<bool(int)> hasText;         // non-blank text
};

// The block indentation of line `line` (walks back at most 20 lines).
int BlockIndentation(const IndentLines& lines, int line, int indentSize);

// --- Hover tips ----------------------------------------------------------------------------
// The word under the mouse: the run of letters, digits, "_" and bytes of multi-byte characters
// around byte `column` of the line text; empty past the line end or over any other character.
std::string HoverWordAt(std::string_view line, std::size_t column);

// --- Automatic closing ----------------------------------------------------------------------
struct AutoClose {
    enum Kind { Nothing, Insert, RemoveNext } kind = Nothing;
    char ch = 0;  // the character to insert behind the caret
};
// `before`: the character in front of the typed one (0 at the start); `after`: the character
// behind the caret (0 at the end of the text, counted as blank).
AutoClose DecideAutoClose(char typed, char before, char after);

}  // namespace qx
