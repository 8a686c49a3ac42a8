// Line splitting of the family assembler.
#include "standins/toolchain/asm/statement.h"

#include <algorithm>

#include "common/platform/files.h"
#include "standins/toolchain/asm/expr.h"

namespace qx::tc {
namespace {

// Splits one source line into label, operation and operands, and splits operands at commas. Every
// scan goes through ForEachUnquoted, which hides the insides of "strings" and 'c' constants.
// Because of this, a ';' or ',' in quotes neither starts a comment nor splits operands.
// SplitStatement strips the comment, takes words with NextWord, and picks the label by its colon,
// by column 1 or by asking is_operation about the first word. Space, tab, CR, VT and FF all count
// as blanks.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Calls `visit(index)` for every character outside "strings" and 'c' constants until it
// returns false.
template <class Visit>
void ForEachUnquoted(std::string_view text, Visit visit) {
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An unclosed double quote hides the rest of the line, so a ';' after it is not a comment.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"') {
            quote = c;
        } else if (c == '\'' && i + 2 < text.size() && text[i + 2] == '\'') {
            i += 2;  // character constant such as ';' or ','
        } else if (!visit(i)) {
            return;
        }
    }
}

std::string_view StripComment(std::string_view line) {
    size_t end = line.size();
    ForEachUnquoted(line, [&](size_t i) {
        if (line[i] != ';') return true;
        end = i;
        return false;
    });
    return line.substr(0, end);
}

std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    size_t i = 0;
    while (i < rest.size() && !Blank(rest[i])) ++i;
    std::string_view w = rest.substr(0, i);
    rest = Trim(rest.substr(i));
    return w;
}

}  // namespace

std::string_view Trim(std::string_view s) {
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return s;
}

Statement SplitStatement(std::string_view line, bool (*is_operation)(std::string_view)) {
    Statement st;
    std::string_view rest = StripComment(line);
    // Column 1 is judged after the comment is removed but before trimming, so a line starting with
    // a blank has no column-1 word.
    const bool column1 = !rest.empty() && !Blank(rest.front());
    std::string_view first = NextWord(rest);
    if (first.empty()) return st;
    const bool colon = first.back() == ':';
    // "LOOP:NOP" in column 1 gives label LOOP and op NOP; rest is rebuilt from just after the
    // colon to the end of the remaining text.
    if (!colon && first.find(':') != std::string_view::npos && column1) {
        // "label:instruction" written without a blank after the colon
        const size_t c = first.find(':');
        st.label = std::string(first.substr(0, c));
        rest = std::string_view(first.data() + c + 1, rest.data() + rest.size() - (first.data() + c + 1));
        first = NextWord(rest);
        if (first.empty()) return st;
    } else if (colon) {
        st.label = std::string(first.substr(0, first.size() - 1));
        first = NextWord(rest);
        if (first.empty()) return st;
    } else if (column1) {
        // Peeks at the next word on a copy, so rest is unchanged when no label is taken; "X EQU 5"
        // makes X a label even if X names an operation.
        std::string_view probe = rest;
        const std::string next = ToUpperAscii(NextWord(probe));
        const bool defines = next == "EQU" || next == "SET" || next == "=";
        // A column-1 word that is not an operation is a label, so "START NOP" gives label START
        // with op NOP, while "NOP" alone stays the operation.
        if (defines || !is_operation(ToUpperAscii(first))) {
            st.label = std::string(first);
            first = NextWord(rest);
            if (first.empty()) return st;
        }
    }
    st.op = ToUpperAscii(first);
    st.operands = std::string(Trim(rest));
    return st;
}

std::vector<std::string> SplitOperands(std::string_view text) {
    std::vector<std::string> out;
    text = Trim(text);
    if (text.empty()) return out;
    // Parentheses nest, so "f(a,b),c" gives two operands; after an unmatched ')' depth is negative
    // and commas still split.
    int depth = 0;
    size_t start = 0;
    ForEachUnquoted(text, [&](size_t i) {
        const char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth <= 0) {
            out.emplace_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
        return true;
    });
    // The last part is always added, so "a," gives "a" and an empty string.
    out.emplace_back(Trim(text.substr(start)));
    return out;
}

// The first character must start an identifier and the rest continue one: "?x1" is valid, "1x" is
// not.
bool ValidSymbolName(std::string_view name) {
    if (name.empty() || !IsIdentStart(name[0])) return false;
    return std::all_of(name.begin(), name.end(), IsIdentChar);
}

}  // namespace qx::tc
