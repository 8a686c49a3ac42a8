// Message codes of the family tools (the number inside Error[...] / Warning[...]).
#pragma once

namespace qx::tc::msg {

// Assembler
constexpr int kSyntax = 1101;          // malformed statement or expression
constexpr int kUnknownOp = 1102;       // unknown mnemonic or directive
constexpr int kNotOnCore = 1103;       // instruction not available on the chip's core
constexpr int kUndefined = 1104;       // undefined symbol
constexpr int kDuplicate = 1105;       // symbol defined twice
constexpr int kRange = 1106;           // operand out of range
constexpr int kNoFile = 1107;          // source or include file cannot be opened
constexpr int kOperandCount = 1108;    // wrong number of operands
constexpr int kConditional = 1109;     // IF/ELSE/ENDIF out of place
constexpr int kNoOutput = 1110;        // object or listing cannot be written
constexpr int kUsage = 1111;           // bad command line
constexpr int kTruncated = 1201;       // warning: register operand beyond the core's field

// Linker
constexpr int kUnresolved = 2001;
constexpr int kCrossPage = 2002;       // warning: GOTO/CALL across a page boundary
constexpr int kOverlap = 2003;
constexpr int kOutsideScript = 2004;
constexpr int kBadObject = 2005;       // damaged object or library
constexpr int kBadScript = 2006;
constexpr int kLinkOutput = 2007;
constexpr int kLinkRange = 2008;
constexpr int kMultiple = 2009;        // global defined in two objects
constexpr int kCoreMismatch = 2010;
constexpr int kLinkUsage = 2011;
constexpr int kWrongBank = 2012;       // warning: BANKBSR0/1 names a variable of another bank

// Librarian and dumper
constexpr int kLibInput = 3001;
constexpr int kLibOutput = 3002;
constexpr int kLibUsage = 3003;
constexpr int kDumpInput = 4001;

}  // namespace qx::tc::msg
