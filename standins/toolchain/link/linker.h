// The family linker: objects and libraries plus a linker script into one program.
// Link() loads the inputs (libraries are searched for symbols still undefined), checks the
// globals, places the data sections (first fit in the DATABANK ranges, link/data.h), generates
// `__cinit` when it is asked for, places the absolute sections (inside the script's CODEPAGE
// ranges, without overlaps) and the relocatable ones (first fit in unprotected pages), then
// evaluates and encodes every item and checks the bank selections that name a variable
// (link/banks.h, warnings only). Every problem becomes a message in `diag` with the object's source file
// and line; Link returns false when an error was reported, and the outputs must not be written.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "standins/toolchain/link/resolve.h"
#include "standins/toolchain/link/script.h"
#include "standins/toolchain/objfile/object.h"
#include "standins/toolchain/support/diag.h"

namespace qx::tc {

struct LinkOptions {
    std::vector<std::string> inputs;    // objects and libraries in command-line order
    std::vector<std::string> lib_dirs;  // -I folders searched for inputs not found as written
    std::string script;                 // -s
    std::string out;                    // -o: output path without extension
};

struct Module {
    std::string path;          // the object file, or "library(member)"
    bool from_library = false;
    ObjectFile obj;
    std::unique_ptr<ObjectSymbols> symbols;
    std::vector<uint32_t> base;                     // address of every section
    std::vector<std::array<uint16_t, 2>> words;     // encoded items
};

struct LinkState {
    LinkerScript script;
    std::vector<std::unique_ptr<Module>> modules;
    std::unordered_map<std::string, size_t> globals;  // name -> module
    std::map<uint32_t, uint16_t> image;               // word address -> word
    mutable int depth = 0;                            // guards cyclic constant definitions
    static constexpr size_t kNoCinit = static_cast<size_t>(-1);
    size_t cinit = kNoCinit;                          // the generated __cinit module, if any
    std::vector<size_t> cinit_values;                 // its MOVIA items of the IDATA bytes

    int core() const { return script.core; }
    // Value of a global symbol once the modules are placed.
    std::optional<int64_t> Global(const std::string& name) const;
    SymbolLookup GlobalLookup() const;
};

bool Link(const LinkOptions& options, LinkState& state, Diagnostics& diag);

// "14-bit core", "16-bit core" or "PIC18-like core" for messages and the map.
std::string CoreName(int core);

// Writes <out>.hex, <out>.cof, <out>.lst, <out>.map and refreshes the listings of the objects
// that came from files (their code addresses become final). Reports write failures to `diag`.
void WriteLinkOutputs(const LinkOptions& options, const LinkState& state, Diagnostics& diag);

}  // namespace qx::tc
