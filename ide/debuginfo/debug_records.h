// The debug tables that CDebuggerFormat fills from the products of a build and that the debug
// session and the views read: line table (_LINEINFO), symbol table (_SYMBOL with its structure
// members), function table (stru_FunctionInfo), and what the reader needs to know about the
// project (DebugProject). Plain records; nothing here fails.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/platform/files.h"
#include "ide/build/build_inputs.h"

namespace qx {

// One code line: code address, 1-based source line, index of the source in the project list.
struct _LINEINFO {
    uint32_t address = 0;
    int32_t line = 0;
    int32_t file = -1;
    bool operator==(const _LINEINFO&) const = default;
};

// XC8 basic types; kTypeUnknown for a type text that is none of them (void, function).
enum SymbolType : int {
    kTypeUnknown = -1, kTypeBit = 0, kTypeChar, kTypeUChar, kTypeShort, kTypeUShort, kTypeInt,
    kTypeUInt, kTypeShortLong, kTypeUShortLong, kTypeLong, kTypeULong, kTypeFloat, kTypeDouble,
};
enum SymbolShape : int { kShapePlain = 0, kShapeEnum = 1, kShapeArray = 2, kShapePointer = 3 };

// A member of a structure or union as the XC8 debug file gives it.
struct _SYMBOL_MEMBER {
    std::string name;            // "." for an unnamed member
    int typeCode = kTypeUnknown;
    int shape = kShapePlain;
    bool aggregate = false;      // a structure or union; `members` is filled
    uint32_t offset = 0;         // byte offset in the enclosing record
    uint32_t size = 0;           // byte size
    int bitWidth = 0;            // bit-fields: width in bits (0: not a bit-field)
    int bitPosition = 0;         //             lowest bit inside the byte at `offset`
    std::vector<_SYMBOL_MEMBER> members;
};

// A register of an older-compiler local (one per byte of the variable).
struct _SYMBOL_REGISTER {
    std::string name;
    uint32_t address = 0;
};

struct _SYMBOL {
    std::string name;            // locals: "function@variable"
    int typeCode = kTypeUChar;   // assembly and older-compiler symbols carry no type
    int shape = kShapePlain;
    bool aggregate = false;
    uint32_t address = 0;        // data address (bit address for XC8 bit variables)
    uint32_t size = 1;           // element count or byte size as the tool chain states it
    std::string owner;           // C locals: the owning function
    std::vector<_SYMBOL_REGISTER> registers;  // older-compiler locals held in registers
    std::vector<_SYMBOL_MEMBER> members;
};

struct stru_FunctionInfo {
    std::string name;
    uint32_t start = 0;
    uint32_t end = 0;
    bool hasLines = false;
    int firstLine = 0;
    int lastLine = 0;
    int file = -1;
};

// The symbol table: an array with unique names, looked up through a map.
class SymbolTable {
public:
    // Adds `symbol` unless its name is taken; false when it was taken.
    bool Add(_SYMBOL symbol);
    const _SYMBOL* Find(const std::string& name) const;
    const std::vector<_SYMBOL>& All() const { return symbols_; }
    std::size_t size() const { return symbols_.size(); }
    void Clear();

private:
    std::vector<_SYMBOL> symbols_;
    std::unordered_map<std::string, std::size_t> index_;
};

// What the reader needs from the project: its folder and name, its file list (full paths, in
// project order), the tool chain it is built with and the chip's program memory in words.
struct DebugProject {
    fs::path directory;
    std::string name;
    std::vector<std::string> sources;
    ToolChain toolChain = ToolChain::Assembly;
    uint32_t romSizeWords = 0;
};

DebugProject DebugProjectOf(const BuildInputs& inputs);

}  // namespace qx
