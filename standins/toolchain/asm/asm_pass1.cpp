// Pass 1 of the assembler: lines, INCLUDE, conditionals, directives, label placement.
#include <algorithm>
#include <system_error>

#include "standins/toolchain/asm/asm_state.h"
#include "standins/toolchain/support/messages.h"
#include "standins/toolchain/support/paths.h"

namespace qx::tc {
namespace {

constexpr int kMaxIncludeDepth = 16;

// The words IsDirective accepts. Conditionals are handled by Conditional and EQU/SET by Line
// before Directive sees them. Words that Directive and Setting do not handle, such as LIST,
// PROCESSOR, TITLE or __CONFIG, are accepted and do nothing.
const char* const kDirectives[] = {
    "INCLUDE", "#INCLUDE", "END", "ORG", "EQU", "SET", "DB", "DW", "DATA", "DE", "DT", "RES",
    "GLOBAL", "EXTERN", "CODE", "LIST", "NOLIST", "PROCESSOR", "RADIX", "TITLE", "SUBTITLE",
    "PAGE", "SPACE", "ERRORLEVEL", "IF", "IFDEF", "IFNDEF", "ELSE", "ENDIF", "#DEFINE",
    "DEFINE", "#UNDEFINE", "UNDEFINE", "CBLOCK", "ENDC", "__CONFIG", "CONFIG", "MESSG",
    "#IF", "#IFDEF", "#IFNDEF", "#ELSE", "#ENDIF", "EXPAND", "NOEXPAND", "UDATA", "UDATA_SHR",
    "UDATA_OVR", "IDATA"};

// Directives whose label names a section rather than defining a symbol.
bool IsSectionDirective(std::string_view upper) {
    // Line checks these before DefineLabel, so a label on such a line names the section and
    // defines no symbol.
    return upper == "CODE" || upper == "UDATA" || upper == "UDATA_SHR" || upper == "UDATA_OVR" || upper == "IDATA";
}

bool IsDirective(std::string_view upper) {
    for (const char* d : kDirectives) {
        if (upper == d) return true;
    }
    return false;
}

// A word in column 1 is an operation when some core knows it; the PIC18-like core's own
// mnemonics count only in its sources, so labels of the other cores keep their meaning.
bool IsOperation(std::string_view upper) {
    return IsDirective(upper) || isa::IsMnemonic(upper, false);
}
bool IsOperationP18(std::string_view upper) { return IsDirective(upper) || isa::IsMnemonic(upper); }

// Trims the operand, then strips one matching pair of double quotes or angle brackets, so
// <p16.inc> becomes p16.inc. A lone or mismatched quote is left as it is.
std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && ((s.front() == '"' && s.back() == '"') || (s.front() == '<' && s.back() == '>')))
        s = s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

AsmState::AsmState(const AsmOptions& options, Diagnostics& diag)
    : opt_(options), diag_(diag), core_(isa::CoreFromNumber(options.core)),
      radix_(options.radix) {
    // offsets_ runs parallel to obj_.sections: one running offset per section, indexed by
    // section_. Every place that adds a section also pushes a 0 here.
    obj_.core = options.core;
    obj_.sections.emplace_back();  // the relocatable code section
    offsets_.push_back(0);
}

void AsmState::Error(uint32_t file, uint32_t line, int code, const std::string& text) {
    // A file index that is not yet registered falls back to the path in the options.
    diag_.Error(file < obj_.files.size() ? obj_.files[file] : opt_.source, line, code, text);
}

void AsmState::Warning(uint32_t file, uint32_t line, int code, const std::string& text) {
    diag_.Warning(file < obj_.files.size() ? obj_.files[file] : opt_.source, line, code, text);
}

// A linear search, so a file included twice reuses its index. The index goes into every line
// record and diagnostic.
uint32_t AsmState::FileIndex(const std::string& path) {
    for (size_t i = 0; i < obj_.files.size(); ++i) {
        if (obj_.files[i] == path) return static_cast<uint32_t>(i);
    }
    obj_.files.push_back(path);
    return static_cast<uint32_t>(obj_.files.size() - 1);
}

// Splits on LF and drops a trailing CR, so CRLF sources work. Numbering starts at 1. Text "a\n"
// yields one line and no empty second one. The loop stops as soon as END sets ended_.
void AsmState::ReadSource(std::string_view text, const std::string& path, int depth) {
    const uint32_t file = FileIndex(path);
    uint32_t lineno = 0;
    size_t pos = 0;
    while (pos < text.size() && !ended_) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = eol + 1;
        Line(line, file, ++lineno, depth);
    }
}

void AsmState::Line(std::string_view text, uint32_t file, uint32_t line, int depth) {
    // Every line is recorded, even skipped ones. Instruction and Data take the last index as their
    // line_index, so this push must come first.
    obj_.lines.push_back({file, line, 0, 0, std::string(text)});
    // While a CBLOCK is open in an active branch, each line is an entry list for CblockLine and is
    // not split as a statement.
    if (in_cblock_ && (conds_.empty() || conds_.back().active)) {
        CblockLine(text, file, line);
        return;
    }
    const Statement st = SplitStatement(text, core_ == isa::Core::k18 ? IsOperationP18 : IsOperation);
    // Conditionals are processed even in inactive branches so that nested IF/ENDIF pairs stay
    // matched.
    if (Conditional(st, file, line)) return;
    if (!conds_.empty() && !conds_.back().active) return;
    // Handled before any label is placed: the label is the constant's name. SET and = may be
    // redefined, EQU may not.
    if (st.op == "EQU" || st.op == "SET" || st.op == "=") {
        if (st.label.empty()) return Error(file, line, msg::kSyntax, st.op + " without a name");
        return DefineConstant(st.label, st.operands, st.op != "EQU", file, line);
    }
    if (IsSectionDirective(st.op)) return SectionDirective(st, file, line);
    // The label is placed before the operation advances the offset, so a label on an instruction
    // line gets that instruction's address.
    if (!st.label.empty()) DefineLabel(st.label, file, line);
    if (st.op.empty()) return;
    if (IsDirective(st.op)) return Directive(st, file, line, depth);
    Instruction(st, file, line);
}

bool AsmState::Conditional(const Statement& st, uint32_t file, uint32_t line) {
    std::string op = st.op;
    // #IF, #IFDEF, #ELSE and #ENDIF behave exactly like the forms without '#'.
    if (!op.empty() && op[0] == '#') op.erase(0, 1);
    const bool outer = conds_.empty() || conds_.back().active;
    if (op == "IF" || op == "IFDEF" || op == "IFNDEF") {
        bool value = false;
        // Inside an inactive branch the condition is not evaluated, so bad or undefined
        // expressions in skipped code give no error.
        if (outer) {
            if (op == "IF") {
                // An expression that fails to evaluate is reported by EvalNow and then counts as
                // false.
                value = EvalNow(st.operands, file, line).value_or(0) != 0;
            } else {
                // Any name in symbols_ counts as defined: labels, constants, EXTERN names and
                // #define names. #UNDEFINE removes a name from this set.
                const bool defined = symbols_.count(std::string(Trim(st.operands))) > 0;
                value = (op == "IFDEF") == defined;
            }
        }
        // The new level is active and taken only when the enclosing branch is active and the
        // condition holds. The third value records whether the enclosing branch is active.
        conds_.push_back({outer && value, outer && value, outer});
        return true;
    }
    if (op == "ELSE" || op == "ENDIF") {
        // An unmatched ELSE or ENDIF is reported but still consumed, so it never reaches
        // Directive.
        if (conds_.empty()) {
            Error(file, line, msg::kConditional, op + " without IF");
            return true;
        }
        if (op == "ENDIF") {
            conds_.pop_back();
        } else {
            Cond& c = conds_.back();
            // Example: IF 0 inside an active branch pushes inactive and untaken. ELSE makes it
            // active and taken. A second ELSE would find it taken and make it inactive again.
            c.active = c.parent && !c.taken;
            c.taken = c.taken || c.active;
        }
        return true;
    }
    return false;
}

void AsmState::DefineLabel(const std::string& name, uint32_t file, uint32_t line) {
    if (!ValidSymbolName(name)) return Error(file, line, msg::kSyntax, "bad label '" + name + "'");
    // Any existing name blocks a label, including constants and EXTERN names.
    if (symbols_.count(name)) return Error(file, line, msg::kDuplicate, "duplicate symbol '" + name + "'");
    ObjSymbol s;
    s.kind = ObjSymbol::kLabel;
    s.name = name;
    s.section = static_cast<int>(section_);
    // The value is the offset within the current section, not an address. Known adds the section
    // start later, and only for absolute sections.
    s.value = offsets_[section_];
    symbols_[name] = obj_.symbols.size();
    obj_.symbols.push_back(std::move(s));
}

void AsmState::DefineConstant(const std::string& name, std::string_view text, bool redefinable,
                              uint32_t file, uint32_t line) {
    if (!ValidSymbolName(name)) return Error(file, line, msg::kSyntax, "bad symbol name '" + name + "'");
    auto expr = ParseExpression(text, radix_);
    if (!expr) return Error(file, line, msg::kSyntax, expr.message());
    ObjSymbol s;
    s.kind = ObjSymbol::kConstant;
    s.name = name;
    // Evaluated with $ as 0 and only symbols known now. Anything else, such as a label in the
    // relocatable code section, keeps the expression for later.
    if (auto v = EvalExpr(*expr, 0, KnownLookup()); v.ok()) s.value = *v;
    else s.expr = std::move(*expr);  // needs symbols defined later or placed by the linker
    auto it = symbols_.find(name);
    if (it != symbols_.end()) {
        // Replacement is allowed only when both the new and the first definition are redefinable.
        // X SET 1 then X SET 2 replaces the record at the same index; X EQU 1 then X SET 2 is a
        // duplicate.
        if (!redefinable || !set_symbols_.count(name))
            return Error(file, line, msg::kDuplicate, "duplicate symbol '" + name + "'");
        obj_.symbols[it->second] = std::move(s);
        return;
    }
    if (redefinable) set_symbols_.insert(name);
    symbols_[name] = obj_.symbols.size();
    obj_.symbols.push_back(std::move(s));
}

std::optional<int64_t> AsmState::EvalNow(std::string_view text, uint32_t file, uint32_t line) {
    auto expr = ParseExpression(text, radix_);
    if (!expr) {
        Error(file, line, msg::kSyntax, expr.message());
        return std::nullopt;
    }
    // $ here is the current section's start plus its offset, without the AddressScale factor that
    // Operand applies.
    const int64_t here = obj_.sections[section_].start + offsets_[section_];
    auto v = EvalExpr(*expr, here, KnownLookup());
    if (!v) {
        Error(file, line, msg::kUndefined, v.message() + " (the value must be known here)");
        return std::nullopt;
    }
    return *v;
}

void AsmState::Directive(const Statement& st, uint32_t file, uint32_t line, int depth) {
    const std::string& op = st.op;
    if (op == "INCLUDE" || op == "#INCLUDE") return Include(st.operands, file, line, depth);
    // ReadSource stops after this line. Include restores the flag, so END only ends the file it
    // appears in.
    if (op == "END") {
        ended_ = true;
        return;
    }
    if (op == "ORG") return Org(st.operands, file, line);
    // DB, DATA, DE and DT all produce bytes.
    if (op == "DB" || op == "DATA" || op == "DE" || op == "DT")
        return Data(PendingStmt::kByte, st, file, line);
    if (op == "DW") return Data(PendingStmt::kWord, st, file, line);
    if (op == "RES") return Data(PendingStmt::kReserve, st, file, line);
    if (op == "GLOBAL" || op == "EXTERN") return Linkage(st, file, line);
    Setting(st, file, line);
}

// GLOBAL and EXTERN lists.
void AsmState::Linkage(const Statement& st, uint32_t file, uint32_t line) {
    for (const std::string& name : SplitOperands(st.operands)) {
        if (!ValidSymbolName(name)) {
            Error(file, line, msg::kSyntax, "bad symbol name '" + name + "'");
        } else if (st.op == "GLOBAL") {
            // GLOBAL names are only collected here. Finish checks them after the whole source is
            // read, so GLOBAL may come before its definition.
            globals_.push_back({name, {file, line}});
        } else if (symbols_.count(name)) {
            Error(file, line, msg::kDuplicate, "duplicate symbol '" + name + "'");
        } else {
            symbols_[name] = obj_.symbols.size();
            // An EXTERN becomes a non-global symbol with section -1. Its name is then taken, so a
            // later label of the same name is a duplicate.
            obj_.symbols.push_back({ObjSymbol::kExtern, name, false, -1, 0, {}});
        }
    }
}

// #define, #undefine, RADIX, CBLOCK; the listing directives change nothing.
void AsmState::Setting(const Statement& st, uint32_t file, uint32_t line) {
    const std::string& op = st.op;
    if (op == "#DEFINE" || op == "DEFINE") {
        std::string_view rest = Trim(st.operands);
        const size_t blank = rest.find_first_of(" \t");
        const std::string name(rest.substr(0, blank));
        // #define NAME with no value defines NAME as 1. Otherwise the trimmed rest of the line
        // after the first blank is the value expression. Either way it may be redefined.
        const std::string_view value = blank == rest.npos ? "1" : Trim(rest.substr(blank));
        return DefineConstant(name, value, true, file, line);
    }
    if (op == "#UNDEFINE" || op == "UNDEFINE") {
        symbols_.erase(std::string(Trim(st.operands)));  // the record stays; it is no longer found
        return;
    }
    if (op == "RADIX") {
        // Case-insensitive. It affects every later ParseExpression call, including those in pass
        // 2.
        const std::string r = ToUpperAscii(Trim(st.operands));
        if (r == "DEC") radix_ = 10;
        else if (r == "HEX") radix_ = 16;
        else Error(file, line, msg::kSyntax, "RADIX must be DEC or HEX");
        return;
    }
    if (op == "CBLOCK") {
        in_cblock_ = true;
        // CBLOCK without an operand continues where the previous block stopped. An operand that
        // fails to evaluate starts the block at 0.
        cblock_next_ = st.operands.empty() ? cblock_next_ : EvalNow(st.operands, file, line).value_or(0);
        return;
    }
    // Reached only when no CBLOCK is open, because lines inside an open block go to CblockLine.
    if (op == "ENDC") return Error(file, line, msg::kSyntax, "ENDC without CBLOCK");
}

void AsmState::CblockLine(std::string_view text, uint32_t file, uint32_t line) {
    const Statement st = SplitStatement(text, core_ == isa::Core::k18 ? IsOperationP18 : IsOperation);
    // ENDC ends the block whether it is split as an operation or stands alone on the line.
    if (st.op == "ENDC" || (st.label.empty() && ToUpperAscii(Trim(text)) == "ENDC")) {
        in_cblock_ = false;
        return;
    }
    const size_t semi = text.find(';');
    std::string_view body = Trim(text.substr(0, semi));
    // Each comma-separated entry is name or name:size. Example: after CBLOCK 0x20, the line a,
    // b:2, c gives a=0x20, b=0x21, c=0x23, and the next block starts at 0x24.
    for (const std::string& entry : SplitOperands(body)) {
        const size_t colon = entry.find(':');
        const std::string name(Trim(std::string_view(entry).substr(0, colon)));
        int64_t size = 1;
        if (colon != std::string::npos) size = EvalNow(entry.substr(colon + 1), file, line).value_or(1);
        // An entry without a name reserves nothing, since the skip comes before the address
        // advances.
        if (name.empty()) continue;
        DefineConstant(name, std::to_string(cblock_next_), false, file, line);
        // A negative size advances by 0.
        cblock_next_ += std::max<int64_t>(size, 0);
    }
}

void AsmState::Include(std::string_view operand, uint32_t file, uint32_t line, int depth) {
    const std::string name = ToolPath(Unquote(operand));
    if (name.empty()) return Error(file, line, msg::kSyntax, "INCLUDE needs a file name");
    // Checked in this order, so an empty name is reported even where INCLUDE is not allowed.
    if (depth >= kMaxIncludeDepth) return Error(file, line, msg::kNoFile, "INCLUDE nested too deeply");
    if (!opt_.allow_include) return Error(file, line, msg::kNoFile, "INCLUDE is not allowed here");
    std::vector<fs::path> candidates;
    const fs::path asked(name);
    if (asked.is_absolute()) {
        candidates.push_back(asked);
    } else {
        // The search order is the including file's directory, then the name as given, then each
        // include directory in turn. The first file found wins.
        candidates.push_back(fs::path(obj_.files[file]).parent_path() / asked);
        candidates.push_back(asked);
        for (const std::string& dir : opt_.include_dirs) candidates.push_back(fs::path(dir) / asked);
    }
    for (const fs::path& c : candidates) {
        if (auto found = FindFile(c)) {
            auto text = ReadFileBytes(*found);
            // A file that is found but cannot be read stops the search and gets the same error as
            // a missing one.
            if (!text) break;
            const bool was_ended = ended_;
            // The normalised path lets FileIndex reuse one index for different spellings of the
            // same file.
            ReadSource(*text, found->lexically_normal().string(), depth + 1);
            ended_ = was_ended;  // END inside an include file ends that file only
            return;
        }
    }
    Error(file, line, msg::kNoFile, "cannot open include file \"" + name + "\"");
}

void AsmState::Instruction(const Statement& st, uint32_t file, uint32_t line) {
    if (obj_.sections[section_].IsData())
        return Error(file, line, msg::kSyntax, "instruction " + st.op + " in a data section (CODE first)");
    PendingStmt p;
    p.kind = PendingStmt::kInsn;
    // The core's own table comes first, then the aliases. The aliases are not stopped at the first
    // match, so the last matching alias decides the row and the implied destination.
    p.row = isa::FindRow(core_, st.op);
    if (!p.row) {
        for (const isa::Alias& a : isa::Aliases()) {
            if (st.op == a.mnemonic) {
                p.row = isa::RowFor(core_, a.insn);
                p.implied_dest = a.dest;
            }
        }
    }
    if (!p.row) {
        // Separates a mnemonic of another core from a word no core knows.
        if (isa::IsMnemonic(st.op))
            return Error(file, line, msg::kNotOnCore, st.op + " is not available on this core");
        return Error(file, line, msg::kUnknownOp, "unknown instruction or directive '" + st.op + "'");
    }
    p.line_index = static_cast<uint32_t>(obj_.lines.size() - 1);
    p.file = file;
    p.line = line;
    p.section = section_;
    // Space is reserved now from the row's word count, so later labels get correct offsets even
    // though operands are parsed only in pass 2, when Finish calls Emit.
    p.offset = offsets_[section_];
    p.words = p.row->words;
    p.args = SplitOperands(st.operands);
    offsets_[section_] += p.words;
    pending_.push_back(std::move(p));
}

}  // namespace qx::tc
