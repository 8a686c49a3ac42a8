#include "standins/cc/xc8/c_declarations.h"
#include "standins/cc/xc8/c_tokens.h"
#include "standins/cc/xc8/text_util.h"

#include <cctype>
#include <algorithm>
#include <map>
#include <set>

namespace qx::cc {
namespace {

// What the specifiers of a declaration say: a basic type ("uc"), a structure or union ("S"
// with its members), "v" for void, or nothing known (empty code).
struct TypeSpec {
    std::string code;
    unsigned bytes = 0;
    bool isVolatile = false, isConst = false, isTypedef = false, isExtern = false, unknown = false;
    char kind = 0;  // 's' or 'u' for a structure or union
    std::string tag = ".";
    std::vector<CDeclaration> members;
};

// Structure tags ("s name", "u name") and typedef names seen so far in the source.
struct Scope {
    std::map<std::string, TypeSpec> tags;
    std::map<std::string, TypeSpec> typedefs;
};

constexpr int kMaxNesting = 8;  // structures nested deeper are not described

TypeSpec Plain(const char* code, unsigned bytes) {
    TypeSpec t;
    t.code = code;
    t.bytes = bytes;
    return t;
}

const std::map<std::string, TypeSpec>& NamedTypes() {
    static const std::map<std::string, TypeSpec> named = {
        {"uint8_t", Plain("uc", 1)},  {"int8_t", Plain("c", 1)},  {"uint16_t", Plain("ui", 2)}, {"int16_t", Plain("i", 2)},
        {"uint32_t", Plain("ul", 4)}, {"int32_t", Plain("l", 4)}, {"bit", Plain("b", 1)},       {"__bit", Plain("b", 1)}};
    return named;
}

bool IsKeyword(const std::string& s) {
    static const std::set<std::string> words = {
        "volatile", "const", "__code", "static", "extern", "typedef", "__data", "__near", "near", "far",
        "persistent", "inline", "register", "auto", "unsigned", "signed", "char", "short", "int", "long",
        "float", "double", "void"};
    return words.count(s) > 0;
}

// The basic type that keywords name; empty code when they name none.
TypeSpec Basic(const std::vector<std::string>& words) {
    int isUnsigned = -1, longs = 0;
    bool sawChar = false, sawShort = false, sawInt = false, sawFloat = false, sawVoid = false;
    for (const auto& s : words) {
        if (s == "unsigned") isUnsigned = 1;
        else if (s == "signed") isUnsigned = 0;
        else if (s == "char") sawChar = true;
        else if (s == "short") sawShort = true;
        else if (s == "int") sawInt = true;
        else if (s == "long") ++longs;
        else if (s == "float" || s == "double") sawFloat = true;
        else if (s == "void") sawVoid = true;
    }
    if (sawVoid) return Plain("v", 0);
    if (sawFloat) return Plain("f", 4);
    if (sawChar) return Plain(isUnsigned == 0 ? "c" : "uc", 1);
    if (longs) return Plain(isUnsigned == 1 ? "ul" : "l", 4);
    if (sawShort || sawInt || isUnsigned >= 0) return Plain(isUnsigned == 1 ? "ui" : "i", 2);
    return {};
}

// The index of the "}" that closes the "{" at `open`; `to` when there is none before it.
size_t Closing(const std::vector<Token>& toks, size_t open, size_t to) {
    int depth = 0;
    for (size_t k = open; k < to; ++k) {
        if (toks[k].text == "{") ++depth;
        if (toks[k].text == "}" && --depth == 0) return k;
    }
    return to;
}

size_t Specifiers(const std::vector<Token>& toks, size_t from, size_t to, Scope& scope, TypeSpec& spec, int nesting);

// One declarator: pointers, the name, array sizes, a bit-field width (-1: none).
struct Declarator {
    bool ok = false;
    int line = 0;
    std::string name;
    int pointers = 0;
    std::string dims;
    unsigned count = 1;
    long bitWidth = -1;
};

Declarator ReadDeclarator(const std::vector<Token>& toks, size_t from, size_t to) {
    Declarator d;
    d.line = toks[from < toks.size() ? from : to].line;
    size_t i = from;
    while (i < to && toks[i].text == "*") ++d.pointers, ++i;
    if (i >= to || !IsIdentifier(toks[i].text) || IsKeyword(toks[i].text)) return d;
    d.name = toks[i++].text;
    while (i < to && toks[i].text == "[") {
        if (i + 2 >= to || toks[i + 2].text != "]" || !std::isdigit(static_cast<unsigned char>(toks[i + 1].text[0]))) return d;
        const std::string& digits = toks[i + 1].text;
        bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
        long parsed = ParseNumber(digits, hex ? 16 : 10, -1);
        if (parsed <= 0 || parsed > 0xFFFF) return d;
        d.dims += "[" + std::to_string(parsed) + "]";
        d.count *= static_cast<unsigned>(parsed);
        if (d.count > 0xFFFF) return d;
        i += 3;
    }
    if (i + 1 < to && toks[i].text == ":") {
        d.bitWidth = std::isdigit(static_cast<unsigned char>(toks[i + 1].text[0])) ? ParseNumber(toks[i + 1].text, 10, -2) : -2;
        i += 2;
    }
    d.ok = i >= to || toks[i].text == "=";
    return d;
}

// The declarators of a statement's tail [from, to), split at the commas outside brackets.
std::vector<Declarator> Declarators(const std::vector<Token>& toks, size_t from, size_t to) {
    std::vector<Declarator> out;
    int depth = 0;
    for (size_t k = from; k <= to; ++k) {
        const std::string& x = k < to ? toks[k].text : std::string(";");
        if (x == "{" || x == "(" || x == "[") ++depth;
        if (x == "}" || x == ")" || x == "]") --depth;
        if ((x == "," && depth == 0) || k == to) {
            out.push_back(ReadDeclarator(toks, from, k));
            from = k + 1;
        }
    }
    return out;
}

// A declaration of a declarator with the specifiers' type; an empty type when it cannot be
// described (void, an unknown type, a pointer to a structure, a constant structure).
CDeclaration Describe(const TypeSpec& spec, const Declarator& d) {
    CDeclaration out;
    out.line = d.line;
    out.name = d.name;
    bool aggregate = spec.kind != 0;
    if (!d.ok || spec.unknown || spec.code.empty() || spec.code == "v") return out;
    if (aggregate && (d.pointers || spec.isConst)) return out;
    std::string element = d.pointers ? "*.4" + spec.code : spec.code;
    unsigned size = d.pointers ? 2 : spec.bytes;
    out.type = std::string(spec.isVolatile ? "VE" : "") + (spec.isConst && !d.dims.empty() ? "C" : "") + d.dims + element;
    out.bytes = size * d.count;
    if (aggregate) {
        out.kind = spec.kind;
        out.tag = spec.tag;
        out.members = spec.members;
    }
    return out;
}

// Lays out the members of a structure or union body (open, close): offsets in declaration
// order without padding, bit-fields packed from bit 0 of a byte up. False when a member cannot
// be described: the structure is then not described at all.
bool LayOut(const std::vector<Token>& toks, size_t open, size_t close, Scope& scope, TypeSpec& spec, int nesting) {
    if (nesting > kMaxNesting) return false;
    unsigned size = 0, unitOffset = 0;
    int bitsUsed = 0;  // bits of the open bit-field byte in use (0: none open)
    size_t start = open + 1;
    for (size_t k = open + 1; k < close; ++k) {
        if (toks[k].text == "{") k = Closing(toks, k, close);
        if (k >= close || toks[k].text != ";") continue;
        if (k == start) { start = k + 1; continue; }
        TypeSpec member;
        size_t first = Specifiers(toks, start, k, scope, member, nesting + 1);
        if (first >= k || member.isTypedef || member.isExtern) return false;
        for (const Declarator& d : Declarators(toks, first, k)) {
            CDeclaration m = Describe(member, d);
            if (m.type.empty()) return false;
            if (d.bitWidth != -1) {
                bool integer = member.kind == 0 && !d.pointers && d.dims.empty() && member.code != "f";
                if (!integer || d.bitWidth < 1 || d.bitWidth > 8) return false;
                m.type = "uc";
                m.bytes = 1;
                m.bitWidth = static_cast<int>(d.bitWidth);
                if (spec.kind == 'u') {
                    m.offset = 0;
                } else {
                    if (bitsUsed == 0 || bitsUsed + m.bitWidth > 8) unitOffset = size++, bitsUsed = 0;
                    m.offset = unitOffset;
                    m.bitPosition = bitsUsed;
                    bitsUsed += m.bitWidth;
                }
            } else {
                bitsUsed = 0;
                m.offset = spec.kind == 'u' ? 0 : size;
                if (spec.kind != 'u') size += m.bytes;
            }
            if (spec.kind == 'u') size = std::max(size, m.bytes);
            spec.members.push_back(std::move(m));
        }
        start = k + 1;
    }
    spec.bytes = size;
    return !spec.members.empty() && size > 0;
}

// Reads the specifiers of the statement [from, to) into `spec` (a structure or union body among
// them is laid out and its tag remembered); returns the index of the first declarator token.
size_t Specifiers(const std::vector<Token>& toks, size_t from, size_t to, Scope& scope, TypeSpec& spec, int nesting) {
    std::vector<std::string> words;
    bool named = false;  // a type name, a structure or an unknown name was given
    size_t k = from;
    for (; k < to; ++k) {
        const std::string& t = toks[k].text;
        if (t == "struct" || t == "union" || t == "enum") {
            named = true;
            if (t == "enum") spec.unknown = true;
            char kind = t == "union" ? 'u' : 's';
            std::string tag = ".";
            if (k + 1 < to && IsIdentifier(toks[k + 1].text)) tag = toks[++k].text;
            if (k + 1 < to && toks[k + 1].text == "{") {
                size_t close = Closing(toks, k + 1, to);
                if (!spec.unknown) {
                    TypeSpec aggregate;
                    aggregate.code = "S";
                    aggregate.kind = kind;
                    aggregate.tag = tag;
                    if (LayOut(toks, k + 1, close, scope, aggregate, nesting)) {
                        if (tag != ".") scope.tags[std::string(1, kind) + " " + tag] = aggregate;
                        spec.code = "S", spec.kind = kind, spec.tag = tag, spec.members = std::move(aggregate.members);
                        spec.bytes = aggregate.bytes;
                    } else {
                        spec.unknown = true;
                    }
                }
                k = close;
            } else if (!spec.unknown) {
                auto known = scope.tags.find(std::string(1, kind) + " " + tag);
                if (known == scope.tags.end()) spec.unknown = true;
                else spec.code = "S", spec.kind = kind, spec.tag = tag, spec.members = known->second.members, spec.bytes = known->second.bytes;
            }
            continue;
        }
        if (!IsIdentifier(t)) break;
        if (t == "volatile") spec.isVolatile = true;
        else if (t == "const" || t == "__code") spec.isConst = true;
        else if (t == "typedef") spec.isTypedef = true;
        else if (t == "extern") spec.isExtern = true;
        if (IsKeyword(t)) {
            words.push_back(t);
            continue;
        }
        bool basicSeen = !Basic(words).code.empty();
        const TypeSpec* type = nullptr;
        if (auto n = NamedTypes().find(t); n != NamedTypes().end()) type = &n->second;
        if (auto n = scope.typedefs.find(t); n != scope.typedefs.end()) type = &n->second;
        if (type && !named && !basicSeen) {
            named = true;
            spec.code = type->code, spec.bytes = type->bytes, spec.kind = type->kind, spec.tag = type->tag;
            spec.members = type->members;
            spec.isVolatile = spec.isVolatile || type->isVolatile;
            spec.isConst = spec.isConst || type->isConst;
            continue;
        }
        // A name that names no type is the first declarator, unless another name or "*"
        // follows: then it is a type this reader does not know.
        if (!named && !basicSeen && k + 1 < to && (IsIdentifier(toks[k + 1].text) || toks[k + 1].text == "*")) {
            named = true;
            spec.unknown = true;
            continue;
        }
        break;
    }
    if (!named) {
        TypeSpec basic = Basic(words);
        spec.code = basic.code;
        spec.bytes = basic.bytes;
    } else if (!Basic(words).code.empty()) {
        spec.unknown = true;  // a type name together with a basic type
    }
    return k;
}

constexpr int kMaxIncludeDepth = 8;

// The names of a source's quoted includes (`#include "timer.h"`), in order.
std::vector<std::string> QuotedIncludes(std::string_view source) {
    std::vector<std::string> names;
    for (size_t at = 0; at < source.size();) {
        size_t end = source.find('\n', at);
        std::string_view line = source.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? source.size() : end + 1;
        size_t k = line.find_first_not_of(" \t");
        if (k == std::string_view::npos || line[k] != '#') continue;
        k = line.find_first_not_of(" \t", k + 1);
        if (k == std::string_view::npos || line.substr(k, 7) != "include") continue;
        size_t open = line.find_first_not_of(" \t", k + 7);
        if (open == std::string_view::npos || line[open] != '"') continue;
        size_t close = line.find('"', open + 1);
        if (close != std::string_view::npos && close > open + 1) names.emplace_back(line.substr(open + 1, close - open - 1));
    }
    return names;
}

void Scan(std::string_view source, Scope& scope, std::vector<CDeclaration>* out);

// The types of the quoted includes of `source`, each header once, nested ones first.
void ScanIncludes(std::string_view source, const IncludeReader& read, Scope& scope, std::set<std::string>& seen, int depth) {
    if (!read || depth > kMaxIncludeDepth) return;
    for (const std::string& name : QuotedIncludes(source)) {
        if (!seen.insert(name).second) continue;
        std::optional<std::string> text = read(name);
        if (!text) continue;
        ScanIncludes(*text, read, scope, seen, depth + 1);
        Scan(*text, scope, nullptr);
    }
}

// The declarations of `source` into `out` (types only into `scope` when `out` is null).
void Scan(std::string_view source, Scope& scope, std::vector<CDeclaration>* out) {
    std::vector<Token> toks = Tokenize(source);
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
                    size_t nameAt = open - 1;
                    int pointers = 0;
                    for (size_t s = start; s < nameAt; ++s) pointers += toks[s].text == "*";
                    TypeSpec spec;
                    Specifiers(toks, start, nameAt, scope, spec, 0);
                    bool known = !spec.unknown && !spec.code.empty() && spec.kind == 0;
                    std::string ret = !known ? "v" : (pointers ? "*.4" + spec.code : spec.code);
                    CDeclaration function;
                    function.line = toks[nameAt].line;
                    function.name = toks[nameAt].text;
                    function.type = "(" + ret;
                    function.bytes = 1;
                    if (out) out->push_back(std::move(function));
                }
            }
            i = Closing(toks, i, toks.size());
            if (function) start = i + 1;
            continue;
        }
        if (t != ";") continue;
        // A declaration statement [start, i): specifiers, then the declarators.
        bool prototype = false;
        for (size_t k = start; k < i; ++k) prototype = prototype || toks[k].text == "(";
        if (!prototype && i > start) {
            TypeSpec spec;
            size_t first = Specifiers(toks, start, i, scope, spec, 0);
            for (const Declarator& d : first < i ? Declarators(toks, first, i) : std::vector<Declarator>{}) {
                if (spec.isTypedef) {
                    if (d.ok && !d.pointers && d.dims.empty() && !spec.unknown && !spec.code.empty()) {
                        TypeSpec named = spec;
                        named.isTypedef = false;
                        scope.typedefs[d.name] = std::move(named);
                    }
                    continue;
                }
                if (!out || spec.isExtern || d.bitWidth != -1) continue;
                CDeclaration decl = Describe(spec, d);
                if (!decl.type.empty()) out->push_back(std::move(decl));
            }
        }
        start = i + 1;
    }
}

}  // namespace

std::vector<CDeclaration> ScanDeclarations(std::string_view source, const IncludeReader& readInclude) {
    Scope scope;
    std::set<std::string> seen;
    ScanIncludes(source, readInclude, scope, seen, 0);
    std::vector<CDeclaration> out;
    Scan(source, scope, &out);
    return out;
}

}  // namespace qx::cc
