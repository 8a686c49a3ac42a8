// Internal state of one assembler run, shared by pass 1 (asm_pass1.cpp) and pass 2
// (asm_pass2.cpp). Not used outside the assembler.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "standins/toolchain/asm/assembler.h"
#include "standins/toolchain/asm/expr.h"
#include "standins/toolchain/asm/statement.h"
#include "standins/toolchain/isa/isa.h"

namespace qx::tc {

struct PendingStmt {
    enum Kind : uint8_t { kInsn, kByte, kWord, kReserve } kind = kInsn;
    uint32_t line_index = 0;
    uint32_t file = 0;
    uint32_t line = 0;
    uint32_t section = 0;
    uint32_t offset = 0;
    uint32_t words = 0;
    const isa::OpcodeRow* row = nullptr;
    int implied_dest = -1;  // aliases such as XORA
    std::vector<std::string> args;
};

class AsmState {
public:
    AsmState(const AsmOptions& options, Diagnostics& diag);

    // Pass 1 over one file's text; `path` as it names the file in messages.
    void ReadSource(std::string_view text, const std::string& path, int depth);
    // Pass 2 and the final checks.
    void Finish();

    ObjectFile& object() { return obj_; }

private:
    struct Cond {
        bool active;       // lines are assembled
        bool taken;        // some branch was active
        bool parent;       // enclosing block active
    };

    // pass 1
    void Line(std::string_view text, uint32_t file, uint32_t line, int depth);
    bool Conditional(const Statement& st, uint32_t file, uint32_t line);
    void Directive(const Statement& st, uint32_t file, uint32_t line, int depth);
    void Org(std::string_view operand, uint32_t file, uint32_t line);
    void SectionDirective(const Statement& st, uint32_t file, uint32_t line);
    void Linkage(const Statement& st, uint32_t file, uint32_t line);
    void Setting(const Statement& st, uint32_t file, uint32_t line);
    void Include(std::string_view operand, uint32_t file, uint32_t line, int depth);
    void Instruction(const Statement& st, uint32_t file, uint32_t line);
    void Data(PendingStmt::Kind kind, const Statement& st, uint32_t file, uint32_t line);
    void CblockLine(std::string_view text, uint32_t file, uint32_t line);
    void DefineLabel(const std::string& name, uint32_t file, uint32_t line);
    void DefineConstant(const std::string& name, std::string_view expr, bool redefinable,
                        uint32_t file, uint32_t line);
    std::optional<int64_t> EvalNow(std::string_view text, uint32_t file, uint32_t line);
    uint32_t FileIndex(const std::string& path);

    // pass 2
    void Emit(const PendingStmt& p);
    void EmitInsn(const PendingStmt& p, ObjItem& item);
    bool Operand(const PendingStmt& p, const std::string& text, Expr& out);
    bool BankOperand(const PendingStmt& p, std::vector<std::string>& args);
    bool CheckSymbols(const PendingStmt& p, const Expr& e);

    // Symbol values known before the link (constants, absolute labels).
    std::optional<int64_t> Known(const std::string& name, int depth);
    SymbolLookup KnownLookup();

    void Error(uint32_t file, uint32_t line, int code, const std::string& text);
    void Warning(uint32_t file, uint32_t line, int code, const std::string& text);

    const AsmOptions& opt_;
    Diagnostics& diag_;
    ObjectFile obj_;
    isa::Core core_;
    int radix_;
    uint32_t section_ = 0;
    std::vector<uint32_t> offsets_;  // current offset per section (words; bytes in data sections)
    std::unordered_map<std::string, size_t> symbols_;
    std::unordered_set<std::string> set_symbols_;  // defined by SET (redefinable)
    std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> globals_;
    std::vector<PendingStmt> pending_;
    std::vector<Cond> conds_;
    bool ended_ = false;
    bool in_cblock_ = false;
    int64_t cblock_next_ = 0;
};

}  // namespace qx::tc
