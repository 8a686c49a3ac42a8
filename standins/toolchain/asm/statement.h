// Splitting one assembler source line into label, operation and operand texts.
// A label stands in column 1 (its colon is optional) or anywhere when it ends in ':';
// a word in column 1 that is a known operation is taken as the operation unless EQU/SET follow.
// Comments start at ';' outside quotes. Nothing here fails: odd text lands in the fields and
// the assembler reports it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx::tc {

struct Statement {
    std::string label;
    std::string op;        // upper case
    std::string operands;  // trimmed, comment removed
};

// `is_operation` tells whether an upper-cased word is a mnemonic or directive.
Statement SplitStatement(std::string_view line, bool (*is_operation)(std::string_view));

// Splits at commas outside quotes and parentheses; each part trimmed. Empty text gives none.
std::vector<std::string> SplitOperands(std::string_view text);

std::string_view Trim(std::string_view s);

// A symbol or section name: an identifier.
bool ValidSymbolName(std::string_view name);

}  // namespace qx::tc
