/*
 * Turns C source into name or number tokens and single-character punctuation tokens, each with its
 * 1-based line. Line counting also covers newlines inside block comments and continued directives,
 * so tokens after them keep their source line.
 */
#include "standins/cc/xc8/c_tokens.h"

#include <cctype>

namespace qx::cc {

std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    int line = 1;
    bool lineStart = true;
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\n') { ++line; lineStart = true; ++i; continue; }
        if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
        // Only a '#' that is the first non-blank character on a line starts a directive. A
        // backslash-newline continues the directive and still counts a line.
        if (lineStart && c == '#') {  // a directive, with its continuation lines
            while (i < s.size() && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') { ++line; ++i; }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i += 2;
            while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) line += s[i++] == '\n';
            i += 2;
            continue;
        }
        // A literal ends at its closing quote or at the line end. A backslash skips the next
        // character, so an escaped quote does not end the literal.
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < s.size() && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
            out.push_back({std::string(1, c), line});  // a placeholder for the literal
            i = j + 1;
            continue;
        }
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            out.push_back({std::string(s.substr(i, j - i)), line});
            i = j;
            continue;
        }
        out.push_back({std::string(1, c), line});
        ++i;
    }
    return out;
}

// Numbers also pass the name scan in Tokenize, so this first-character test is what tells a name
// from a number token.
bool IsIdentifier(const std::string& t) {
    return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

}  // namespace qx::cc
