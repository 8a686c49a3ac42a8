// The tokens of a C source for the XC8 stand-in's declaration reader: comments, preprocessor
// lines, strings and character constants are dropped (a literal leaves one placeholder token).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx::cc {

struct Token {
    std::string text;
    int line = 0;
};

std::vector<Token> Tokenize(std::string_view source);
bool IsIdentifier(const std::string& token);

}  // namespace qx::cc
