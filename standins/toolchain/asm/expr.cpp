// Recursive-descent expression parser producing postfix tokens, and the evaluator.
#include "standins/toolchain/asm/expr.h"

#include <cctype>
#include <charconv>
#include <string>

#include "common/platform/files.h"

namespace qx::tc {
namespace {

// Turns operand text into postfix tokens and evaluates them on a stack. Parser walks the text
// once, with one level per precedence group from | down to * / %, followed by unary operators and
// primaries. Each operator's token is pushed after those of its operands, so "1+2*3" becomes 1 2 3
// * +. Only the first error message is kept, and nesting is bounded by kMaxDepth. EvalExpr replays
// the tokens, asking a SymbolLookup for each symbol and taking '$' from its here argument.
constexpr int kMaxDepth = 64;

// Accepts the whole text as unsigned digits of base, up to 0xFFFFFFFF; a sign, a stray letter or a
// larger value fails, so "1G" in base 16 and "4294967296" are both rejected.
bool DigitsIn(std::string_view s, int base, int64_t& out) {
    if (s.empty()) return false;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || p != s.data() + s.size() || v > 0xFFFFFFFFull) return false;
    out = static_cast<int64_t>(v);
    return true;
}

class Parser {
public:
    Parser(std::string_view text, int radix) : s_(text), radix_(radix) {}

    // The whole text must be consumed: "1 2" parses 1 and then fails with "unexpected '2'".
    Result<Expr> Run() {
        if (!Or(0)) return Error{error_};
        SkipBlanks();
        if (pos_ != s_.size()) return Result<Expr>::Fail("unexpected '" + Rest() + "' in expression");
        return std::move(out_);
    }

private:
    // At most 12 characters of the remaining text, enough to show where a message points.
    std::string Rest() const { return std::string(s_.substr(pos_, 12)); }
    void SkipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    bool Fail(std::string msg) {
        if (error_.empty()) error_ = std::move(msg);
        return false;
    }
    void Op(char c) { out_.push_back({ExprToken::kOp, c, {}}); }
    // Matches one of the binary operators of a level; returns its token character.
    char Match(std::string_view ops) {
        SkipBlanks();
        if (pos_ >= s_.size()) return 0;
        for (char c : ops) {
            // '<' and '>' stand for the two-character shifts << and >>; a single '<' does not
            // match, so "a<b" later fails in Run as unexpected text.
            const bool twice = c == '<' || c == '>';
            if (s_[pos_] != c) continue;
            if (twice) {
                if (pos_ + 1 >= s_.size() || s_[pos_ + 1] != c) continue;
                pos_ += 2;
            } else {
                ++pos_;
            }
            return c;
        }
        return 0;
    }
    // Left-associative climbing: level 0 is '|', level 5 is * / %, and level 6 hands over to
    // Unary. "8-2-1" emits 8 2 - 1 -, giving 5. depth does not grow between levels, so only
    // parentheses, unary operators and low/high count toward kMaxDepth.
    bool Level(int level, int depth) {
        static constexpr std::string_view kLevels[] = {"|", "^", "&", "<>", "+-", "*/%"};
        if (depth > kMaxDepth) return Fail("expression nested too deeply");
        if (level == 6) return Unary(depth);
        if (!Level(level + 1, depth)) return false;
        while (char c = Match(kLevels[level])) {
            if (!Level(level + 1, depth)) return false;
            Op(c);
        }
        return true;
    }
    bool Or(int depth) { return Level(0, depth); }
    bool Unary(int depth) {
        if (depth > kMaxDepth) return Fail("expression nested too deeply");
        SkipBlanks();
        if (pos_ >= s_.size()) return Fail("missing operand in expression");
        const char c = s_[pos_];
        // Unary plus emits nothing, and minus becomes 'n' so that it is told apart from binary
        // '-': "--3" emits 3 n n.
        if (c == '-' || c == '~' || c == '+') {
            ++pos_;
            if (!Unary(depth + 1)) return false;
            if (c != '+') Op(c == '-' ? 'n' : '~');
            return true;
        }
        return Primary(depth);
    }
    bool Primary(int depth);
    bool Word(int depth);

    std::string_view s_;
    int radix_;
    size_t pos_ = 0;
    Expr out_;
    std::string error_;
};

bool Parser::Primary(int depth) {
    // Reads s_[pos_] unchecked; it is reached only through Unary, which has made sure a character
    // remains.
    const char c = s_[pos_];
    if (c == '(') {
        ++pos_;
        if (!Or(depth + 1)) return false;
        SkipBlanks();
        if (pos_ >= s_.size() || s_[pos_] != ')') return Fail("missing ')' in expression");
        ++pos_;
        return true;
    }
    if (c == '\'') {
        // Exactly one character between the quotes: 'A' pushes its unsigned byte value, while ''
        // or 'AB' fails.
        if (pos_ + 2 < s_.size() && s_[pos_ + 2] == '\'') {
            out_.push_back({ExprToken::kNumber, static_cast<unsigned char>(s_[pos_ + 1]), {}});
            pos_ += 3;
            return true;
        }
        return Fail("bad character constant");
    }
    // '$' is the current address only when no identifier character follows; otherwise Word rejects
    // it, since '$' cannot start a name.
    if (c == '$' && (pos_ + 1 >= s_.size() || !IsIdentChar(s_[pos_ + 1]))) {
        ++pos_;
        out_.push_back({ExprToken::kHere, 0, {}});
        return true;
    }
    return Word(depth);
}

// A number, a quoted-radix number (H'1F'), low/high, or a symbol.
bool Parser::Word(int depth) {
    const size_t start = pos_;
    const char c = s_[pos_];
    // A word starting with a digit takes all following letters and digits, so forms such as "1FH"
    // and "0x1F" stay one word.
    if (std::isdigit(static_cast<unsigned char>(c))) {
        while (pos_ < s_.size() && std::isalnum(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    } else if (IsIdentStart(c)) {
        while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
        // A one-letter name directly followed by a quote is a quoted-radix number such as H'1F';
        // the word runs to the closing quote.
        if (pos_ - start == 1 && pos_ < s_.size() && s_[pos_] == '\'') {
            const size_t close = s_.find('\'', pos_ + 1);
            if (close == std::string_view::npos) return Fail("missing quote in number");
            pos_ = close + 1;
        }
    } else {
        return Fail(std::string("unexpected '") + c + "' in expression");
    }
    const std::string_view word = s_.substr(start, pos_ - start);
    if (auto n = ParseNumber(word, radix_)) {
        out_.push_back({ExprToken::kNumber, *n, {}});
        return true;
    }
    // Text that starts with a digit or holds a quote, yet was rejected by ParseNumber, is a bad
    // number and never a symbol.
    if (std::isdigit(static_cast<unsigned char>(c)) || word.find('\'') != std::string_view::npos)
        return Fail("bad number '" + std::string(word) + "'");
    // low and high (any case) act on the following unary operand only: "high X+1" is (high X)+1.
    if (EqualsNoCase(word, "low") || EqualsNoCase(word, "high")) {
        if (!Unary(depth + 1)) return false;
        Op(EqualsNoCase(word, "low") ? 'l' : 'h');
        return true;
    }
    out_.push_back({ExprToken::kSymbol, 0, std::string(word)});
    return true;
}

// Binary arithmetic on 64-bit values; it fails only for division or remainder by zero and for an
// unknown operator. A shift count outside the allowed range yields 0 rather than failing.
bool Apply(char op, int64_t a, int64_t b, int64_t& r) {
    switch (op) {
        case '+': r = a + b; return true;
        case '-': r = a - b; return true;
        case '*': r = a * b; return true;
        case '/': if (b == 0) return false; r = a / b; return true;
        case '%': if (b == 0) return false; r = a % b; return true;
        case '&': r = a & b; return true;
        case '|': r = a | b; return true;
        case '^': r = a ^ b; return true;
        // The shift is done on the unsigned value, so a negative left operand is shifted as bits:
        // 1<<31 gives 2147483648, and x<<40 gives 0.
        case '<': r = (b < 0 || b > 31) ? 0 : static_cast<int64_t>(static_cast<uint64_t>(a) << b); return true;
        case '>': r = (b < 0 || b > 63) ? 0 : (a >> b); return true;
        default: return false;
    }
}

}  // namespace

// Identifiers start with a letter, '_', '?', '.' or '@'; '$' and '#' may appear only after the
// first character.
bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '.' ||
           c == '@';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$' || c == '#';
}

std::optional<int64_t> ParseNumber(std::string_view t, int radix) {
    int64_t v = 0;
    // Quoted-radix form: a letter H, D, B or O in any case, then a quote, digits and a closing
    // quote. "b'101'" gives 5; any other letter gives nullopt.
    if (t.size() >= 3 && t[1] == '\'' && t.back() == '\'') {
        const std::string_view body = t.substr(2, t.size() - 3);
        const char r = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
        const int base = r == 'H' ? 16 : r == 'D' ? 10 : r == 'B' ? 2 : r == 'O' ? 8 : 0;
        if (base && DigitsIn(body, base, v)) return v;
        return std::nullopt;
    }
    if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return std::nullopt;
    // Prefix and suffix forms are checked before the default radix, so "0x1F" and "1FH" both give
    // 31 in either radix.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        return DigitsIn(t.substr(2), 16, v) ? std::optional(v) : std::nullopt;
    if (t.back() == 'h' || t.back() == 'H')
        return DigitsIn(t.substr(0, t.size() - 1), 16, v) ? std::optional(v) : std::nullopt;
    // The 0b prefix counts only in radix 10, because in radix 16 "0b101" is the plain hex number
    // 0xB101.
    if (radix == 10 && t.size() > 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B'))
        return DigitsIn(t.substr(2), 2, v) ? std::optional(v) : std::nullopt;
    return DigitsIn(t, radix, v) ? std::optional(v) : std::nullopt;
}

Result<Expr> ParseExpression(std::string_view text, int radix) {
    return Parser(text, radix).Run();
}

// Each token pushes a value or replaces the top one or two, and a well-formed list leaves exactly
// one. With here = 0x20, "$+2" (tokens here 2 +) gives 0x22.
Result<int64_t> EvalExpr(const Expr& expr, int64_t here, const SymbolLookup& lookup) {
    std::vector<int64_t> st;
    st.reserve(expr.size());
    for (const ExprToken& t : expr) {
        switch (t.kind) {
            case ExprToken::kNumber: st.push_back(t.value); break;
            case ExprToken::kHere: st.push_back(here); break;
            case ExprToken::kSymbol: {
                auto v = lookup(t.name);
                if (!v) return Result<int64_t>::Fail("undefined symbol '" + t.name + "'");
                st.push_back(*v);
                break;
            }
            case ExprToken::kOp: {
                const char op = static_cast<char>(t.value);
                const bool unary = op == 'n' || op == '~' || op == 'l' || op == 'h';
                if (st.size() < (unary ? 1u : 2u)) return Result<int64_t>::Fail("bad expression");
                if (unary) {
                    int64_t& a = st.back();
                    // low keeps bits 0-7 and high bits 8-15: for 0x1234, low gives 0x34 and high
                    // gives 0x12.
                    a = op == 'n' ? -a : op == '~' ? ~a : op == 'l' ? (a & 0xFF) : ((a >> 8) & 0xFF);
                    break;
                }
                const int64_t b = st.back();
                st.pop_back();
                int64_t r = 0;
                if (!Apply(op, st.back(), b, r))
                    return Result<int64_t>::Fail(op == '/' || op == '%' ? "division by zero"
                                                                        : "bad expression");
                st.back() = r;
                break;
            }
        }
    }
    if (st.size() != 1) return Result<int64_t>::Fail("bad expression");
    return st.back();
}

// An expression that passes this check never calls the lookup and never reads here in EvalExpr, so
// it can be folded at once.
bool IsConstant(const Expr& expr) {
    for (const ExprToken& t : expr) {
        if (t.kind == ExprToken::kSymbol || t.kind == ExprToken::kHere) return false;
    }
    return true;
}

}  // namespace qx::tc
