// Operand expressions of the family assembler: parsing into postfix tokens, constant folding and
// evaluation against a symbol look-up.
// Grammar (C precedence): | ^ & << >> + - * / %, unary - + ~ low high, parentheses, numbers,
// symbols, '$' (address of the current instruction), character constants 'c'.
// Operators in tokens: + - * / % & | ^ ~ '<' (shift left) '>' (shift right) 'n' (negate)
// 'l' (low byte) 'h' (high byte).
// ParseExpression returns an Error naming the bad character or token; EvalExpr returns an
// Error for an undefined symbol, a division by zero or an expression nested too deeply.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "common/platform/result.h"
#include "standins/toolchain/objfile/object.h"

namespace qx::tc {

// Reads a number written in one of the assembler's forms ("0x1F", "1FH", "H'1F'", "D'31'",
// "B'101'", "0b101", "31", "'c'"); radix is 10 or 16 for plain digits. nullopt when it is none.
std::optional<int64_t> ParseNumber(std::string_view text, int radix);

Result<Expr> ParseExpression(std::string_view text, int radix);

// Resolves a symbol: its value, or nullopt when undefined (EvalExpr then fails with its name).
using SymbolLookup = std::function<std::optional<int64_t>(const std::string&)>;

Result<int64_t> EvalExpr(const Expr& expr, int64_t here, const SymbolLookup& lookup);

// The expression of one number.
inline Expr NumberExpr(int64_t value) { return Expr{{ExprToken::kNumber, value, {}}}; }

// True when the expression names no symbol and no '$'.
bool IsConstant(const Expr& expr);

// Names of identifier characters.
bool IsIdentStart(char c);
bool IsIdentChar(char c);

}  // namespace qx::tc
