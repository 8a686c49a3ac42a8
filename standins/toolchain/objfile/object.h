// Object files and libraries of the family tool chain.
// An object holds one relocatable section (placed by the linker) and any number of absolute
// sections (from ORG), the symbols, the items (instructions with operand expressions in postfix
// form, data words, reserved space) and the source lines for the listings.
// Both are line-oriented text ("QXOBJ 1", "QXLIB 1"); ParseObject / ParseLibrary return a
// failed Result naming the first bad line when the text is damaged, and never a partial object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/result.h"
#include "standins/toolchain/isa/isa.h"

namespace qx::tc {

// One token of an operand expression in postfix order.
struct ExprToken {
    enum Kind : uint8_t { kNumber, kSymbol, kHere, kOp } kind = kNumber;
    int64_t value = 0;  // kNumber; kOp: the operator character (see expr.h)
    std::string name;   // kSymbol
};
using Expr = std::vector<ExprToken>;

// Code sections hold program words; data sections (UDATA: reserved bytes, IDATA: bytes with
// initial values) hold data memory, placed by the linker into the script's DATABANK ranges.
struct ObjSection {
    enum Kind : uint8_t { kCode, kUData, kIData };
    bool absolute = false;
    uint32_t start = 0;  // word address of an absolute section
    uint32_t size = 0;   // words (data sections: bytes)
    Kind kind = kCode;
    std::string name;    // data sections: the name given in the source, or the default name
    bool overlay = false;  // UDATA_OVR: shares its place with the sections of that name

    bool IsData() const { return kind != kCode; }
};

struct ObjSymbol {
    enum Kind : uint8_t { kLabel, kConstant, kExtern } kind = kLabel;
    std::string name;
    bool global = false;
    int section = -1;    // kLabel: section index
    int64_t value = 0;   // kLabel: offset in the section (words, or bytes in data sections); kConstant: value when `expr` is empty
    Expr expr;           // kConstant defined by an expression the assembler could not fold
};

struct ObjItem {
    enum Kind : uint8_t { kInsn, kData, kReserve } kind = kInsn;
    isa::Insn insn = isa::Insn::kNop;  // kInsn
    uint32_t section = 0;
    uint32_t offset = 0;  // word offset in the section (byte offset in a data section)
    uint32_t words = 1;   // kReserve: reserved words
    uint32_t file = 0;
    uint32_t line = 0;
    std::vector<Expr> operands;  // kInsn: per form (see isa::Form); kData: one value
};

// A source line as the listing shows it, with the items it produced.
struct ObjLine {
    uint32_t file = 0;
    uint32_t line = 0;
    uint32_t first_item = 0;
    uint32_t item_count = 0;
    std::string text;
};

struct ObjectFile {
    int core = 0;  // 14, 16, or 0 when the assembler did not know the chip
    std::vector<std::string> files;
    std::vector<ObjSection> sections;  // section 0 is the relocatable code section
    std::vector<ObjSymbol> symbols;
    std::vector<ObjItem> items;
    std::vector<ObjLine> lines;
};

struct LibraryMember {
    std::string name;
    ObjectFile object;
};

std::string SerializeObject(const ObjectFile& obj);
Result<ObjectFile> ParseObject(std::string_view text);

std::string SerializeLibrary(const std::vector<LibraryMember>& members);
Result<std::vector<LibraryMember>> ParseLibrary(std::string_view text);

bool LooksLikeObject(std::string_view text);
bool LooksLikeLibrary(std::string_view text);

// Escapes a free text into one blank-free field and back (%XX for blanks, '%' and controls).
std::string EscapeField(std::string_view text);
std::string UnescapeField(std::string_view field);

}  // namespace qx::tc
