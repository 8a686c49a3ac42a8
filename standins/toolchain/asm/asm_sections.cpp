// Sections and data of the assembler: ORG, [name] CODE [address], the data sections
// [name] UDATA / UDATA_SHR / IDATA [address], and DB / DW / RES in every kind of section.
#include "standins/toolchain/asm/asm_state.h"
#include "standins/toolchain/support/messages.h"

namespace qx::tc {

// ORG a: a new absolute code section from a.
void AsmState::Org(std::string_view operand, uint32_t file, uint32_t line) {
    auto v = EvalNow(operand, file, line);
    if (!v) return;
    const int64_t scale = isa::AddressScale(core_);
    if (*v < 0 || *v > 0xFFFFF * scale) return Error(file, line, msg::kRange, "ORG address out of range");
    if (*v % scale) return Error(file, line, msg::kRange, "ORG address must be even on this core");
    ObjSection sec;
    sec.absolute = true;
    sec.start = static_cast<uint32_t>(*v / scale);
    obj_.sections.push_back(std::move(sec));
    offsets_.push_back(0);
    section_ = static_cast<uint32_t>(obj_.sections.size() - 1);
}

// [name] CODE [address] (with an address it is ORG), [name] UDATA / UDATA_SHR / UDATA_OVR /
// IDATA [address]: the label names the section; with an address the data lies there, else the
// linker places it. Data sections of the same kind and name are one section; UDATA_OVR
// sections of one name share their place with those of other modules.
void AsmState::SectionDirective(const Statement& st, uint32_t file, uint32_t line) {
    if (st.op == "CODE") {
        if (!Trim(st.operands).empty()) return Org(st.operands, file, line);
        section_ = 0;
        return;
    }
    std::optional<int64_t> at;
    if (!Trim(st.operands).empty()) {
        at = EvalNow(st.operands, file, line);
        if (!at) return;
        if (*at < 0 || *at > 0xFFF) return Error(file, line, msg::kRange, "data address out of range (0 to 0xFFF)");
    }
    if (!st.label.empty() && !ValidSymbolName(st.label))
        return Error(file, line, msg::kSyntax, "bad section name '" + st.label + "'");
    const ObjSection::Kind kind = st.op == "IDATA" ? ObjSection::kIData : ObjSection::kUData;
    const bool overlay = st.op == "UDATA_OVR";
    std::string name = st.label;
    if (name.empty()) name = "." + ToLowerAscii(st.op);
    for (size_t i = 0; i < obj_.sections.size(); ++i) {
        const ObjSection& sec = obj_.sections[i];
        if (sec.kind != kind || sec.overlay != overlay || sec.name != name) continue;
        if (at && (!sec.absolute || sec.start != *at))
            return Error(file, line, msg::kSyntax, "section '" + name + "' is continued at another address");
        section_ = static_cast<uint32_t>(i);
        return;
    }
    ObjSection sec;
    sec.kind = kind;
    sec.name = std::move(name);
    sec.absolute = at.has_value();
    sec.overlay = overlay;
    sec.start = static_cast<uint32_t>(at.value_or(0));
    obj_.sections.push_back(std::move(sec));
    offsets_.push_back(0);
    section_ = static_cast<uint32_t>(obj_.sections.size() - 1);
}

void AsmState::Data(PendingStmt::Kind kind, const Statement& st, uint32_t file, uint32_t line) {
    PendingStmt p;
    p.kind = kind;
    p.line_index = static_cast<uint32_t>(obj_.lines.size() - 1);
    p.file = file;
    p.line = line;
    p.section = section_;
    p.offset = offsets_[section_];
    p.args = SplitOperands(st.operands);
    if (p.args.empty()) return Error(file, line, msg::kOperandCount, st.op + " needs a value");
    const ObjSection::Kind in = obj_.sections[section_].kind;
    if (in == ObjSection::kUData && kind != PendingStmt::kReserve)
        return Error(file, line, msg::kSyntax, st.op + " in a UDATA section: it holds no initial values (RES, or IDATA)");
    if (in == ObjSection::kIData && kind == PendingStmt::kWord)
        return Error(file, line, msg::kSyntax, "DW in an IDATA section: initial values are bytes (DB)");
    if (kind == PendingStmt::kReserve) {
        auto n = EvalNow(p.args[0], file, line);
        if (!n) return;
        if (*n < 0 || *n > 0x10000) return Error(file, line, msg::kRange, "RES count out of range");
        p.words = static_cast<uint32_t>(*n);
    } else {
        for (const std::string& a : p.args) {
            const bool str = a.size() >= 2 && a.front() == '"' && a.back() == '"';
            p.words += str ? static_cast<uint32_t>(a.size() - 2) : 1;
        }
    }
    offsets_[section_] += p.words;
    pending_.push_back(std::move(p));
}

}  // namespace qx::tc
