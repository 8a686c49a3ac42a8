#include "standins/cc/xc8/c_declarations.h"
#include "standins/cc/xc8/text_util.h"

#include <cctype>
#include <map>

namespace qx::cc {
namespace {

struct Token {
    std::string text;
    int line = 0;
};

// Tokens of the source without comments, preprocessor lines, strings and character constants.
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    int line = 1;
    bool lineStart = true;
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\n') { ++line; lineStart = true; ++i; continue; }
        if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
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

struct BaseType {
    std::string code;
    unsigned bytes = 0;
};

// The base type of a specifier list; empty code when it is not one this reader knows.
BaseType Base(const std::vector<std::string>& specifiers, bool& isVolatile, bool& isConst, bool& isStatic) {
    static const std::map<std::string, BaseType> named = {
        {"uint8_t", {"uc", 1}}, {"int8_t", {"c", 1}}, {"uint16_t", {"ui", 2}}, {"int16_t", {"i", 2}},
        {"uint32_t", {"ul", 4}}, {"int32_t", {"l", 4}}, {"bit", {"b", 1}}, {"__bit", {"b", 1}}};
    int isUnsigned = -1, longs = 0;
    bool sawChar = false, sawShort = false, sawInt = false, sawFloat = false, sawVoid = false;
    BaseType typedefName;
    for (const auto& s : specifiers) {
        if (s == "volatile") isVolatile = true;
        else if (s == "const" || s == "__code") isConst = true;
        else if (s == "static") isStatic = true;
        else if (s == "unsigned") isUnsigned = 1;
        else if (s == "signed") isUnsigned = 0;
        else if (s == "char") sawChar = true;
        else if (s == "short") sawShort = true;
        else if (s == "int") sawInt = true;
        else if (s == "long") ++longs;
        else if (s == "float" || s == "double") sawFloat = true;
        else if (s == "void") sawVoid = true;
        else if (named.count(s)) typedefName = named.at(s);
        else if (s == "extern" || s == "typedef" || s == "struct" || s == "union" || s == "enum") return {};
        else if (s != "__data" && s != "__near" && s != "near" && s != "far" && s != "persistent" && s != "inline" && s != "register" && s != "auto")
            return {};
    }
    if (!typedefName.code.empty()) return typedefName;
    if (sawVoid) return {"v", 0};
    if (sawFloat) return {"f", 4};
    if (sawChar) return {isUnsigned == 0 ? "c" : "uc", 1};
    if (longs) return {isUnsigned == 1 ? "ul" : "l", 4};
    if (sawShort || sawInt || isUnsigned >= 0) return {isUnsigned == 1 ? "ui" : "i", 2};
    return {};
}

bool IsIdentifier(const std::string& t) {
    return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

// One declarator of a statement: pointers, the name, array sizes; the rest (an initializer)
// is ignored.
void Declarator(const std::vector<Token>& toks, size_t from, size_t to, const std::vector<std::string>& specifiers,
                int line, std::vector<CDeclaration>& out) {
    bool isVolatile = false, isConst = false, isStatic = false;
    BaseType base = Base(specifiers, isVolatile, isConst, isStatic);
    if (base.code.empty() || base.code == "v") return;
    size_t i = from;
    int pointers = 0;
    while (i < to && toks[i].text == "*") ++pointers, ++i;
    if (i >= to || !IsIdentifier(toks[i].text)) return;
    CDeclaration d;
    d.line = line;
    d.name = toks[i].text;
    ++i;
    std::string dims;
    unsigned count = 1;
    while (i + 2 < to + 1 && i < to && toks[i].text == "[") {
        if (i + 2 >= to || toks[i + 2].text != "]" || !std::isdigit(static_cast<unsigned char>(toks[i + 1].text[0]))) return;
        const std::string& digits = toks[i + 1].text;
        bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
        long parsed = ParseNumber(digits, hex ? 16 : 10, -1);
        if (parsed <= 0 || parsed > 0xFFFF) return;
        unsigned n = static_cast<unsigned>(parsed);
        dims += "[" + std::to_string(n) + "]";
        count *= n;
        i += 3;
    }
    if (i < to && toks[i].text != "=") return;
    std::string element = pointers ? "*.4" + base.code : base.code;
    unsigned size = pointers ? 2 : base.bytes;
    d.type = std::string(isVolatile ? "VE" : "") + (isConst && !dims.empty() ? "C" : "") + dims + element;
    d.bytes = size * count;
    out.push_back(std::move(d));
}

}  // namespace

std::vector<CDeclaration> ScanDeclarations(std::string_view source) {
    std::vector<Token> toks = Tokenize(source);
    std::vector<CDeclaration> out;
    size_t start = 0;
    for (size_t i = 0; i < toks.size(); ++i) {
        const std::string& t = toks[i].text;
        if (t == "{") {
            // A function body (after ")") or a structure/initializer at file scope: skip it.
            bool function = i > 0 && toks[i - 1].text == ")";
            if (function) {
                size_t open = start;
                while (open < i && toks[open].text != "(") ++open;
                if (open > start && open < i && IsIdentifier(toks[open - 1].text)) {
                    std::vector<std::string> specifiers;
                    size_t nameAt = open - 1, s = start;
                    int pointers = 0;
                    for (; s < nameAt; ++s) {
                        if (toks[s].text == "*") ++pointers;
                        else specifiers.push_back(toks[s].text);
                    }
                    bool v = false, c = false, st = false;
                    BaseType base = Base(specifiers, v, c, st);
                    std::string ret = base.code.empty() ? "v" : (pointers ? "*.4" + base.code : base.code);
                    out.push_back({toks[nameAt].line, toks[nameAt].text, "(" + ret, 1});
                }
            }
            int depth = 0;
            for (; i < toks.size(); ++i) {
                if (toks[i].text == "{") ++depth;
                if (toks[i].text == "}" && --depth == 0) break;
            }
            if (function) start = i + 1;
            continue;
        }
        if (t != ";") continue;
        // A declaration statement [start, i): specifiers up to the first declarator.
        size_t first = start;
        std::vector<std::string> specifiers;
        while (first < i && IsIdentifier(toks[first].text) &&
               !(first + 1 <= i && (toks[first + 1].text == "[" || toks[first + 1].text == "=" ||
                                   toks[first + 1].text == "," || toks[first + 1].text == ";" || toks[first + 1].text == "("))) {
            specifiers.push_back(toks[first].text);
            ++first;
        }
        bool prototype = false;
        for (size_t k = first; k < i; ++k) prototype = prototype || toks[k].text == "(";
        if (!prototype && !specifiers.empty()) {
            size_t from = first;
            int depth = 0;
            for (size_t k = first; k <= i; ++k) {
                const std::string& x = toks[k].text;
                if (x == "{" || x == "(" || x == "[") ++depth;
                if (x == "}" || x == ")" || x == "]") --depth;
                if ((x == "," && depth == 0) || k == i) {
                    Declarator(toks, from, k, specifiers, toks[from < toks.size() ? from : i].line, out);
                    from = k + 1;
                }
            }
        }
        start = i + 1;
    }
    return out;
}

}  // namespace qx::cc
