#include "ide/build/c/oldc_command.h"

#include "ide/build/build_names.h"

namespace qx::build {

std::string OldCCompiler(int cType) {
    switch (cType) {
        case 0: return "bina/qxcc.dll";
        case 1: return "bina/qxcc_a.dll";
        case 2: return "bina/qxcc_b.dll";
        case 4: return "bina/qxcc_840.dll";
        default: return {};
    }
}

std::string OldCCompileLine(const std::string& program, const fs::path& toolDir, const std::string& device,
                            const std::string& path, const std::string& object, const std::string& errorFile) {
    return "\"" + BatchTextOf(program) + "\"" + " -V --verbose --use-non-free -mmc8x -p" + BatchArgOf(device) + " -Wa" +
           " -I\"" + BatchTextOf(ToolPath(toolDir, "header")) + "\" " + " -I\"" + BatchTextOf(ToolPath(toolDir, "inc")) +
           "\" " + "-o " + BatchArgOf(object) + " " + " --std-c99 --i-code-in-asm -c " + BatchArgOf(path) + " >" +
           BatchArgOf(errorFile) + " 2>&1";
}

std::string ReassembleLine(const std::string& assembler, const fs::path& toolDir, const std::string& object,
                           const std::string& path, const std::string& errorFile) {
    return BatchArgOf(assembler) + " -i -c -r dec" + " -I\"" + BatchTextOf(ToolPath(toolDir, "header")) + "\" " +
           "-o " + BatchArgOf(object) + " " + BatchArgOf(path) + " >" + BatchArgOf(errorFile) + " 2>&1";
}

std::string RelinkLine(const std::string& linker, const fs::path& toolDir, const std::string& objects,
                       const std::string& projectName, const std::string& script, const std::string& device) {
    return BatchArgOf(linker) + " -m -c " + objects + " -o " + BatchArgOf("output/" + projectName) + " -s " +
           BatchArgOf(script) + " " + "-I" + BatchArgOf(ToolPath(toolDir, "liba")) + " " + BatchArgOf(device + ".lib") + " ";
}

std::vector<std::string> RelinkSources(const std::vector<std::string>& sources) {
    std::vector<std::string> out;
    for (const auto& s : sources)
        if (SourceExtension(s) != ".LPP") out.push_back(s);
    return out;
}

}  // namespace qx::build
