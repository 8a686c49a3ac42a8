/*
 * Builds the old compiler's command lines as plain strings. OldCCompiler and OldCCompilerPrograms
 * both read the one type table, so an entry added there is known to both. The compile and
 * reassemble lines each send the run's output and errors into the given error file. The relink
 * line leaves that redirection to its caller.
 */
#include "ide/build/c/oldc_command.h"

#include <utility>

#include "ide/build/build_names.h"

namespace qx::build {

namespace {

// The old compiler of each C tool-chain type that has one.
constexpr std::pair<int, const char*> kOldCCompilers[] = {
    {0, "bina/qxcc.dll"}, {1, "bina/qxcc_a.dll"}, {2, "bina/qxcc_b.dll"}, {4, "bina/qxcc_840.dll"}};

}  // namespace

// A linear scan of the table. A type with no entry, such as 3, gives the empty string, which
// CompileOldC treats as having no compiler.
std::string OldCCompiler(int cType) {
    for (const auto& [type, program] : kOldCCompilers)
        if (type == cType) return program;
    return {};
}

// One program per table entry, in table order, whatever its type.
std::vector<std::string> OldCCompilerPrograms() {
    std::vector<std::string> out;
    for (const auto& entry : kOldCCompilers) out.push_back(entry.second);
    return out;
}

// The header and inc folders are resolved inside toolDir and placed between quotes written here.
// Errors go to the same file as normal output (2>&1).
std::string OldCCompileLine(const std::string& program, const fs::path& toolDir, const std::string& device,
                            const std::string& path, const std::string& object, const std::string& errorFile) {
    return "\"" + BatchTextOf(program) + "\"" + " -V --verbose --use-non-free -mmc8x -p" + BatchArgOf(device) + " -Wa" +
           " -I\"" + BatchTextOf(ToolPath(toolDir, "header")) + "\" " + " -I\"" + BatchTextOf(ToolPath(toolDir, "inc")) +
           "\" " + "-o " + BatchArgOf(object) + " " + " --std-c99 --i-code-in-asm -c " + BatchArgOf(path) + " >" +
           BatchArgOf(errorFile) + " 2>&1";
}

// Unlike the compile line, the assembler program itself goes through BatchArgOf, not through
// quotes written here.
std::string ReassembleLine(const std::string& assembler, const fs::path& toolDir, const std::string& object,
                           const std::string& path, const std::string& errorFile) {
    return BatchArgOf(assembler) + " -i -c -r dec" + " -I\"" + BatchTextOf(ToolPath(toolDir, "header")) + "\" " +
           "-o " + BatchArgOf(object) + " " + BatchArgOf(path) + " >" + BatchArgOf(errorFile) + " 2>&1";
}

// The image is named output/<projectName>, and <device>.lib is searched in toolDir's liba folder.
// The line ends with a blank so the caller can append its redirection directly.
std::string RelinkLine(const std::string& linker, const fs::path& toolDir, const std::string& objects,
                       const std::string& projectName, const std::string& script, const std::string& device) {
    return BatchArgOf(linker) + " -m -c " + objects + " -o " + BatchArgOf("output/" + projectName) + " -s " +
           BatchArgOf(script) + " " + "-I" + BatchArgOf(ToolPath(toolDir, "liba")) + " " + BatchArgOf(device + ".lib") + " ";
}

// Source order is kept. A list made only of .LPP sources gives an empty list.
std::vector<std::string> RelinkSources(const std::vector<std::string>& sources) {
    std::vector<std::string> out;
    for (const auto& s : sources)
        if (SourceExtension(s) != ".LPP") out.push_back(s);
    return out;
}

}  // namespace qx::build
