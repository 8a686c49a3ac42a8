/*
 * Holds editing rules that keep no state between calls: lexer choice by extension, line- and
 * block-comment edits, auto-indent, bracket and quote closing, and the word at a column.
 * Indentation works in two steps. LineIndentState classifies one line from its styled pieces.
 * BlockIndentation then looks back through those states, via IndentLines, to choose the indent of
 * a new line.
 */
#include "ide/shell/core/editor_rules.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "common/platform/files.h"

namespace qx {
namespace {

constexpr const char* kCppKeywords0 =
    "if else switch case default break goto return for while do continue typedef sizeof NULL new "
    "delete throw try cin cout cerr endl catch using namespace operator this const_cast static_cast "
    "dynamic_cast reinterpreter_cast true false null";
constexpr const char* kCppKeywords1 =
    "void struct union enum char short int long double float signed unsigned const static extern "
    "auto register volatile bool class private protected public friend inline template virtual bit";
constexpr const char* kAsmKeywords0 =
    "bankisel banksel constant end equ org pagesel pageselw processor radix set variable else "
    "endif endw if ifdef ifndef while __badram __badrom __config config __idlocs __maxram __maxrom "
    "cblock da data db de dt dtm dw endc fill res error errorlevel list messg nolist page space "
    "subtitle title endm exitm expand local macro noexpand access_ovr code code_pack extern global "
    "idata idata_acs udata udata_acs udata_ovr udata_shr";
constexpr const char* kAsmKeywords1 =
    "define include undefine addar adcar andar comr decr djzr incr jzr orar movr rlr rlrnc rrr "
    "rrrnc xorar movar clrr subar sbcar subra sbcra swapr mular jbts0 jbts1 bclr bset addia andia "
    "oria movia retia subia xoria adcia sbcia sbcai subai mulia rra rranc rla rlanc inca jza deca "
    "djza retie return rdt nop daa dsa call goto movra movir xchar xora xorr swapa jcmpai jcmpar "
    "jzra djzra push pop jnzr djnzr jcmpar jncmpar jgar jlar xchar jcmpai jncmpai push pop clrwdt "
    "agoto acall bankbsr0 bankbsr1 bankpc";
constexpr const char* kIndentWords[] = {"case", "default", "do",        "else",   "for",
                                        "if",   "private", "protected", "public", "while"};

// These are the piece styles that LineIndentState reads as keywords and operators.
constexpr int kStyleKeyword0 = 5;
constexpr int kStyleKeyword1 = 16;
constexpr int kStyleOperator = 10;

// A 0 char counts as blank too.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0; }
bool IsOpening(char c) { return c == '(' || c == '[' || c == '{'; }
bool IsClosing(char c) { return c == ')' || c == ']' || c == '}'; }
bool IsEmptyPair(char before, char after) {
    return (before == '(' && after == ')') || (before == '[' && after == ']') ||
           (before == '{' && after == '}');
}

std::size_t IndentEnd(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace

LexerChoice LexerForPath(std::string_view path) {
    std::size_t dot = path.rfind('.');
    // The extension is the text after the last dot, lower-cased; without a dot the default
    // LexerChoice comes back.
    std::string ext = dot == std::string_view::npos ? std::string() : ToLowerAscii(path.substr(dot + 1));
    if (ext == "cpp" || ext == "h" || ext == "c")
        return {LexerKind::Cpp, 3, kCppKeywords0, kCppKeywords1, "// "};
    if (ext == "asm" || ext == "inc") return {LexerKind::Asm, 34, kAsmKeywords0, kAsmKeywords1, "; "};
    return {};
}

LineEdit ApplyLineComment(std::string_view line, std::string_view marker, CommentMode mode) {
    LineEdit edit;
    edit.text = std::string(line);
    std::size_t indent = IndentEnd(line);
    // Blank lines and an empty marker leave the line as is, with changed false.
    if (indent == line.size() || marker.empty()) return edit;  // blank line
    std::string_view rest = line.substr(indent);
    std::string_view bare = marker;
    while (!bare.empty() && bare.back() == ' ') bare.remove_suffix(1);
    std::size_t remove = 0;
    // With marker "// " and line "  //x", "// " does not match but "//" does, so 2 characters are
    // removed at column 2.
    if (StartsWithNoCase(rest, marker)) remove = marker.size();
    else if (StartsWithNoCase(rest, bare)) remove = bare.size();
    // In Toggle mode each line decides on its own whether it is commented.
    bool uncomment = mode == CommentMode::Uncomment || (mode == CommentMode::Toggle && remove > 0);
    edit.column = static_cast<int>(indent);
    if (uncomment) {
        // Uncommenting a line that has no marker leaves it unchanged.
        if (remove == 0) return edit;
        edit.text.erase(indent, remove);
        edit.inserted = -static_cast<int>(remove);
    } else {
        edit.text.insert(indent, marker);
        edit.inserted = static_cast<int>(marker.size());
    }
    edit.changed = true;
    return edit;
}

std::optional<std::string> RemoveBlockComment(std::string_view text) {
    std::size_t start = IndentEnd(text);
    std::size_t end = text.size();
    while (end > start && IsBlank(text[end - 1])) --end;
    std::string_view body = text.substr(start, end - start);
    if (body.size() < 4 || body.substr(0, 2) != "/*" || body.substr(body.size() - 2) != "*/") return std::nullopt;
    body = body.substr(2, body.size() - 4);
    if (!body.empty() && body.front() == ' ') body.remove_prefix(1);
    if (!body.empty() && body.back() == ' ') body.remove_suffix(1);
    return std::string(text.substr(0, start)) + std::string(body) + std::string(text.substr(end));
}

IndentState LineIndentState(const std::vector<StyledPiece>& pieces) {
    IndentState state = IndentState::None;
    for (const auto& p : pieces) {
        if (p.style != kStyleKeyword0 && p.style != kStyleKeyword1) continue;
        // A keyword piece may hold several words, and each is checked against kIndentWords.
        std::istringstream words(p.text);
        std::string w;
        while (words >> w)
            if (std::find(std::begin(kIndentWords), std::end(kIndentWords), w) != std::end(kIndentWords))
                state = IndentState::KeywordStart;
    }
    // A ";" cancels a keyword, so "if (a) b;" gives None.
    for (const auto& p : pieces)
        if (p.style == kStyleOperator && p.text.find(';') != std::string::npos) state = IndentState::None;
    for (const auto& p : pieces) {
        if (p.style != kStyleOperator) continue;
        if (p.text.find('}') != std::string::npos) state = IndentState::BlockEnd;
        // "{" is tested after "}", and later pieces override earlier ones, so "} else {" ends as
        // BlockStart.
        if (p.text.find('{') != std::string::npos) state = IndentState::BlockStart;
    }
    return state;
}

int BlockIndentation(const IndentLines& lines, int line, int indentSize) {
    if (line < 0) return 0;
    int indent = lines.indentation(line);
    // Looks back at most 21 lines, this one included, and stops at the first that is not None.
    for (int l = line; l >= std::max(line - 20, 0); --l) {
        IndentState s = lines.state(l);
        if (s == IndentState::None) continue;
        indent = lines.indentation(l);
        if (s == IndentState::BlockStart) indent += indentSize;
        else if (s == IndentState::BlockEnd && lines.hasText(l)) indent = std::max(indent - indentSize, 0);
        else if (s == IndentState::KeywordStart && l == line) indent += indentSize;
        break;
    }
    // When no line in the range is classified, the line keeps its own indentation.
    return indent;
}

AutoClose DecideAutoClose(char typed, char before, char after) {
    bool emptyPair = IsEmptyPair(before, after);
    if (IsOpening(typed)) {
        char close = typed == '(' ? ')' : typed == '[' ? ']' : '}';
        // A bracket is closed only before a blank or inside an empty pair, so typing "(" before
        // "x" inserts nothing.
        if (IsBlank(after) || emptyPair) return {AutoClose::Insert, close};
        return {};
    }
    if (typed != '"' && typed != '\'') return {};
    // Typing over a closing quote; only when the quote is really there behind the caret.
    if (before == typed) return after == typed ? AutoClose{AutoClose::RemoveNext, 0} : AutoClose{};
    // A quote pair is inserted only between blanks, inside an empty pair, after an opening bracket
    // before a blank, or after a blank before a closing bracket.
    if ((IsBlank(before) && IsBlank(after)) || emptyPair || (IsOpening(before) && IsBlank(after)) ||
        (IsBlank(before) && IsClosing(after)))
        return {AutoClose::Insert, typed};
    return {};
}

std::string HoverWordAt(std::string_view line, std::size_t column) {
    auto isWord = [](char c) {
        auto u = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above count as word characters, so UTF-8 names stay whole.
        return u >= 0x80 || std::isalnum(u) || c == '_';
    };
    // A column at the end of the line or off a word character gives an empty string.
    if (column >= line.size() || !isWord(line[column])) return {};
    std::size_t start = column, end = column;
    while (start > 0 && isWord(line[start - 1])) --start;
    while (end < line.size() && isWord(line[end])) ++end;
    return std::string(line.substr(start, end - start));
}

}  // namespace qx
