// Pass 2 of the assembler: operands into expressions, folding, range checks, final checks.
#include "common/platform/files.h"
#include "standins/toolchain/asm/asm_state.h"
#include "standins/toolchain/link/encode.h"
#include "standins/toolchain/support/messages.h"
#include "standins/toolchain/support/paths.h"

namespace qx::tc {
namespace {

// Stops Known after 32 nested constant lookups, so A EQU B together with B EQU A ends as unknown
// instead of recursing without end.
constexpr int kMaxSymbolDepth = 32;

// These are the operand counts after the defaults have been filled in. Forms not listed take one
// operand.
size_t OperandCount(isa::Form form) {
    switch (form) {
        case isa::Form::kNone:
        case isa::Form::kExt: return 0;
        case isa::Form::kRegDest:
        case isa::Form::kRegBit:
        case isa::Form::kRegLit:
        case isa::Form::kFA:
        case isa::Form::kCallS:
        case isa::Form::kLfsr:
        case isa::Form::kMove: return 2;
        case isa::Form::kFDA:
        case isa::Form::kFBA: return 3;
        default: return 1;
    }
}

// Operands left out on the PIC18-like core get their defaults: d = 1 (F), the fast bit 0, and
// the access bit from the register address (access bank for 0x000-0x05F and 0xF60-0xFFF, else
// BSR), computed when the address is known. Table modes and ACCESS/BANKED become numbers.
void P18Defaults(const isa::OpcodeRow& row, std::vector<std::string>& args) {
    using isa::Form;
    const Form form = row.form;
    if (form == Form::kTbl && args.size() == 1) {
        // Table modes become their index: * is 0, *+ is 1, *- is 2 and +* is 3.
        static constexpr const char* kModes[] = {"*", "*+", "*-", "+*"};
        for (int i = 0; i < 4; ++i) {
            if (args[0] == kModes[i]) args[0] = std::to_string(i);
        }
        return;
    }
    // A fast-call form with one operand gets a fast bit of 0.
    if (form == Form::kCallS && args.size() == 1) args.push_back("0");
    if (form != Form::kFA && form != Form::kFDA && form != Form::kFBA) return;
    if (form == Form::kFDA && args.size() == 1) args.push_back("1");
    // The access operand is the second one for the register-and-access form and the third one for
    // the forms with a destination or bit.
    const size_t access = form == Form::kFA ? 1 : 2;
    // The access bit is added as expression text, so Operand folds it when the register is known
    // and otherwise keeps it for the linker. Per the rule above, register 0x20 gives 0 (access)
    // and 0x100 gives 1 (banked).
    if (args.size() == access && !args.empty())
        args.push_back("0x1-((((" + args[0] + ")-0x60&0xFFF)+0x100)>>0xC)");
    if (args.size() == access + 1) {
        const std::string a = ToUpperAscii(args[access]);
        if (a == "ACCESS") args[access] = "0";
        if (a == "BANKED") args[access] = "1";
    }
}

}  // namespace

std::optional<int64_t> AsmState::Known(const std::string& name, int depth) {
    // Reports only values fixed during assembly. An unknown name, an EXTERN or a label in a
    // relocatable section gives nullopt.
    auto it = symbols_.find(name);
    if (it == symbols_.end() || depth > kMaxSymbolDepth) return std::nullopt;
    const ObjSymbol& s = obj_.symbols[it->second];
    switch (s.kind) {
        case ObjSymbol::kLabel: {
            const ObjSection& sec = obj_.sections[static_cast<size_t>(s.section)];
            if (!sec.absolute) return std::nullopt;
            // Data labels are plain data addresses. Code labels are multiplied by the core's
            // address scale.
            if (sec.IsData()) return int64_t{sec.start} + s.value;  // a data address
            return (int64_t{sec.start} + s.value) * isa::AddressScale(core_);
        }
        case ObjSymbol::kConstant: {
            if (s.expr.empty()) return s.value;
            // A saved expression is evaluated again, with $ as 0 and each nested lookup one level
            // deeper.
            auto v = EvalExpr(s.expr, 0, [&](const std::string& n) { return Known(n, depth + 1); });
            return v.ok() ? std::optional<int64_t>(*v) : std::nullopt;
        }
        case ObjSymbol::kExtern: return std::nullopt;
    }
    return std::nullopt;
}

SymbolLookup AsmState::KnownLookup() {
    // The lookup captures this, so it may be used only while this AsmState exists.
    return [this](const std::string& name) { return Known(name, 0); };
}

bool AsmState::CheckSymbols(const PendingStmt& p, const Expr& e) {
    for (const ExprToken& t : e) {
        // Every named symbol must exist by the end of pass 1. Only the first missing one is
        // reported.
        if (t.kind == ExprToken::kSymbol && !symbols_.count(t.name)) {
            Error(p.file, p.line, msg::kUndefined, "undefined symbol '" + t.name + "'");
            return false;
        }
    }
    return true;
}

// Parses one operand; folds it to a number when everything in it is known now.
bool AsmState::Operand(const PendingStmt& p, const std::string& text, Expr& out) {
    if (text.empty()) {
        Error(p.file, p.line, msg::kSyntax, "empty operand");
        return false;
    }
    auto expr = ParseExpression(text, radix_);
    if (!expr) {
        Error(p.file, p.line, msg::kSyntax, expr.message());
        return false;
    }
    if (!CheckSymbols(p, *expr)) return false;
    const ObjSection& sec = obj_.sections[p.section];
    // $ can be folded only in an absolute section. Otherwise an expression that uses $ is kept
    // whole.
    const bool here_known = sec.absolute;
    bool needs_here = false;
    for (const ExprToken& t : *expr) needs_here |= t.kind == ExprToken::kHere;
    if (!needs_here || here_known) {
        auto v = EvalExpr(*expr, (int64_t{sec.start} + p.offset) * isa::AddressScale(core_), KnownLookup());
        if (v.ok()) {
            out = NumberExpr(*v);
            return true;
        }
        // Relies on the message prefix: an unknown symbol keeps the expression for the linker
        // (GOTO start, with start in the relocatable section, stays symbolic), while any other
        // evaluation error is fatal.
        if (v.message().rfind("undefined", 0) != 0) {  // division by zero and the like
            Error(p.file, p.line, msg::kSyntax, v.message());
            return false;
        }
    }
    out = std::move(*expr);
    return true;
}

// BANKBSR0 / BANKBSR1 may name the variable the bank is selected for; the word stays the same,
// the name must be a symbol of the module (defined or EXTERN). The object keeps the name so that
// the linker can check the variable's bank.
bool AsmState::BankOperand(const PendingStmt& p, std::vector<std::string>& args, ObjItem& item) {
    const isa::Insn insn = p.row->insn;
    // Only a one-operand BANKBSR0 or BANKBSR1 is handled here. Every other instruction passes
    // through unchanged.
    if (p.row->form != isa::Form::kNone || (insn != isa::Insn::kBankbsr0 && insn != isa::Insn::kBankbsr1) ||
        args.size() != 1)
        return true;
    auto expr = ParseExpression(args[0], radix_);
    if (!expr || expr->size() != 1 || (*expr)[0].kind != ExprToken::kSymbol) {
        Error(p.file, p.line, msg::kSyntax, std::string(p.row->mnemonic) + " takes only the name of a variable");
        return false;
    }
    if (!CheckSymbols(p, *expr)) return false;
    item.bank_symbol = (*expr)[0].name;
    // With the operand cleared, the count matches the form's zero operands.
    args.clear();
    return true;
}

void AsmState::EmitInsn(const PendingStmt& p, ObjItem& item) {
    item.insn = p.row->insn;
    const size_t want = OperandCount(p.row->form);
    std::vector<std::string> args = p.args;
    if (!BankOperand(p, args, item)) return;
    // Defaults come in a fixed order: the alias's destination, the destination 1 for a lone
    // register operand, then the PIC18-like defaults.
    if (p.implied_dest >= 0) args.push_back(std::to_string(p.implied_dest));
    else if (p.row->form == isa::Form::kRegDest && args.size() == 1) args.push_back("1");
    if (core_ == isa::Core::k18) P18Defaults(*p.row, args);
    const bool has_dest = p.row->form == isa::Form::kRegDest || p.row->form == isa::Form::kFDA;
    // A destination written as a symbol name keeps the symbol's value. Otherwise A or W (in either
    // case) becomes 0, and R or F becomes 1.
    if (has_dest && args.size() >= 2 && !symbols_.count(args[1])) {
        const std::string d = ToUpperAscii(args[1]);
        if (d == "A" || d == "W") args[1] = "0";
        if (d == "R" || d == "F") args[1] = "1";
    }
    // On this or any later error the item keeps fewer operands than its form needs, and Emit drops
    // it.
    if (args.size() != want) {
        Error(p.file, p.line, msg::kOperandCount,
              std::string(p.row->mnemonic) + " takes " + std::to_string(want) + " operand(s)");
        return;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        Expr e;
        if (!Operand(p, args[i], e)) return;
        // Only operands known now are range-checked here.
        if (IsConstant(e)) {
            if (Status st = CheckOperandRange(p.row->form, i, OperandFieldValue(core_, p.row->form, i, e[0].value)); !st)
                return Error(p.file, p.line, msg::kRange, st.message());
        }
        item.operands.push_back(std::move(e));
    }
    // Branch reach and even targets of the PIC18-like core are known here in absolute code.
    const ObjSection& sec = obj_.sections[p.section];
    // A trial encoding with a throwaway note, used only to report reach or alignment errors early.
    // The words it produces are discarded.
    bool known = sec.absolute && core_ == isa::Core::k18;
    for (const Expr& e : item.operands) known = known && IsConstant(e);
    if (known) {
        EncodeNote note;
        auto words = EncodeItem(item, core_, sec.start + p.offset, KnownLookup(), note);
        if (!words) return Error(p.file, p.line, msg::kRange, words.message());
    }
}

void AsmState::Emit(const PendingStmt& p) {
    ObjLine& line = obj_.lines[p.line_index];
    // first_item is set before any item is pushed, and item_count is derived at the end.
    line.first_item = static_cast<uint32_t>(obj_.items.size());
    ObjItem item;
    item.section = p.section;
    item.offset = p.offset;
    item.file = p.file;
    item.line = p.line;
    if (p.kind == PendingStmt::kInsn) {
        item.words = p.words;
        EmitInsn(p, item);
        // An instruction is kept only with its full operand list.
        if (item.operands.size() == OperandCount(p.row->form)) obj_.items.push_back(std::move(item));
    } else if (p.kind == PendingStmt::kReserve) {
        item.kind = ObjItem::kReserve;
        item.words = p.words;
        obj_.items.push_back(std::move(item));
    } else {
        item.kind = ObjItem::kData;
        for (const std::string& a : p.args) {
            std::vector<Expr> values;
            // A quoted string gives one byte per character between the quotes, with no escapes:
            // "AB" gives 0x41 and 0x42. Pass 1 counted the same size - 2 bytes.
            if (a.size() >= 2 && a.front() == '"' && a.back() == '"') {
                for (size_t i = 1; i + 1 < a.size(); ++i)
                    values.push_back(NumberExpr(static_cast<unsigned char>(a[i])));
            } else {
                Expr e;
                if (!Operand(p, a, e)) return;
                if (p.kind == PendingStmt::kByte) {
                    // DB accepts -128 to 255. A known value is masked to its low byte, so -1
                    // becomes 0xFF. An unknown value gets the 'l' operator token appended.
                    if (IsConstant(e) && (e[0].value < -128 || e[0].value > 0xFF))
                        return Error(p.file, p.line, msg::kRange, "byte value out of range");
                    if (!IsConstant(e)) e.push_back({ExprToken::kOp, 'l', {}});
                    else e = NumberExpr(e[0].value & 0xFF);
                }
                values.push_back(std::move(e));
            }
            for (Expr& v : values) {
                // Each value becomes its own item, one offset apart, matching the one-per-value
                // count made in pass 1.
                ObjItem d = item;
                d.operands = {std::move(v)};
                obj_.items.push_back(std::move(d));
                ++item.offset;
            }
        }
    }
    line.item_count = static_cast<uint32_t>(obj_.items.size()) - line.first_item;
}

void AsmState::Finish() {
    // Open IF or CBLOCK blocks are reported against the last recorded line.
    if (!conds_.empty()) Error(0, obj_.lines.empty() ? 0 : obj_.lines.back().line, msg::kConditional, "IF without ENDIF");
    if (in_cblock_) Error(0, obj_.lines.empty() ? 0 : obj_.lines.back().line, msg::kSyntax, "CBLOCK without ENDC");
    // Pending statements are emitted only now, once every label and constant of the module exists.
    for (const PendingStmt& p : pending_) Emit(p);
    for (const auto& [name, where] : globals_) {
        auto it = symbols_.find(name);
        // A GLOBAL name must be defined in this module. An EXTERN of the same name does not count.
        if (it == symbols_.end() || obj_.symbols[it->second].kind == ObjSymbol::kExtern) {
            Error(where.first, where.second, msg::kUndefined, "global symbol '" + name + "' is not defined");
            continue;
        }
        obj_.symbols[it->second].global = true;
    }
    for (size_t i = 0; i < obj_.sections.size(); ++i) {
        obj_.sections[i].size = offsets_[i];
        // Data addresses end at 0xFFF. Code is limited to 0x100000 words. For relocatable
        // sections, whose start is 0, the limit applies to the size alone.
        if (obj_.sections[i].IsData() && obj_.sections[i].start + offsets_[i] > 0x1000)
            Error(0, 0, msg::kRange, "data beyond the largest data address (0xFFF)");
        else if (obj_.sections[i].start + offsets_[i] > 0x100000)
            Error(0, 0, msg::kRange, "code beyond the largest program address");
    }
}

std::optional<ObjectFile> AssembleText(std::string_view text, const AsmOptions& options,
                                       Diagnostics& diag) {
    AsmState state(options, diag);
    // Success means no new errors during this call. Warnings and errors counted earlier do not
    // fail it.
    const int before = diag.errors();
    state.ReadSource(text, options.source, 0);
    state.Finish();
    if (diag.errors() != before) return std::nullopt;
    return std::move(state.object());
}

std::optional<ObjectFile> Assemble(const AsmOptions& options, Diagnostics& diag) {
    const auto path = FindFile(ToolPath(options.source));
    auto text = path ? ReadFileBytes(*path) : Result<std::string>::Fail("missing");
    if (!text) {
        diag.Error(options.source, 0, msg::kNoFile, "cannot open source file");
        return std::nullopt;
    }
    AsmOptions opts = options;
    // The found path replaces the given name, so file index 0 and its messages use the path that
    // was actually read.
    opts.source = path->string();
    return AssembleText(*text, opts, diag);
}

}  // namespace qx::tc
