// The command lines of the old family C compiler's build: the compile run of one .C source,
// and the assembler and linker runs of the fix-up pass that C tool-chain type 1 needs. Pure
// functions; names are assumed to have passed the build's name check (written with BatchArgOf).
#pragma once

#include <string>
#include <vector>

#include "common/platform/files.h"

namespace qx::build {

// The compiler of a C tool-chain type: "bina/qxcc.dll" (0), "bina/qxcc_a.dll" (1),
// "bina/qxcc_b.dll" (2), "bina/qxcc_840.dll" (4); "" for every other type (no old compiler
// exists for such chips).
std::string OldCCompiler(int cType);
// Every old compiler program, as OldCCompiler names them.
std::vector<std::string> OldCCompilerPrograms();

// The compile run of one source. `program` is the compiler (resolved inside `toolDir`), `path`
// the source as it stands on the command line, `object` its "obj/<name>.o", `errorFile` its
// "obj/<name>.err".
std::string OldCCompileLine(const std::string& program, const fs::path& toolDir, const std::string& device,
                            const std::string& path, const std::string& object, const std::string& errorFile);

// The fix-up's assembler run: `object` is what follows "-o" (a stem for .ASM sources, the object
// name with its extension for the compiler's assembly), `path` the assembly source.
std::string ReassembleLine(const std::string& assembler, const fs::path& toolDir, const std::string& object,
                           const std::string& path, const std::string& errorFile);

// The fix-up's link with the plain family linker and the chip's run-time library; the output
// redirection is added by the caller. `objects` is the object list (each entry followed by a
// blank), `script` the linker script.
std::string RelinkLine(const std::string& linker, const fs::path& toolDir, const std::string& objects,
                       const std::string& projectName, const std::string& script, const std::string& device);

// The sources whose objects the fix-up's link takes: every source but XC8 libraries (.LPP).
std::vector<std::string> RelinkSources(const std::vector<std::string>& sources);

}  // namespace qx::build
