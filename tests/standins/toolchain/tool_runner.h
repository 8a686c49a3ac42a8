// Runs the staged family tools the way the IDE does: an argument vector, no shell, output of
// both streams into one file, a project folder as working directory.
#pragma once

#include <string>
#include <vector>

#include "common/platform/files.h"
#include "common/platform/process.h"

namespace qx::test {

inline fs::path ToolchainFolder() { return fs::path(QX_TOOLCHAIN_STAGE) / "mcu"; }

struct ToolRun {
    int exit_status = -1;
    std::string output;
};

inline ToolRun RunTool(const std::string& tool, std::vector<std::string> args, const fs::path& cwd) {
    ProcessSpec spec;
    spec.argv.push_back((ToolchainFolder() / "bina" / tool).string());
    for (std::string& a : args) spec.argv.push_back(std::move(a));
    spec.workingDir = cwd;
    spec.outputFile = cwd / "tool.out";
    spec.timeoutMs = 60000;
    const ProcessResult r = RunProcess(spec);
    ToolRun run;
    run.exit_status = r.ended() ? r.exitStatus : -1;
    auto text = ReadFileBytes(spec.outputFile);
    if (text) run.output = *text;
    std::error_code ec;
    fs::remove(spec.outputFile, ec);
    return run;
}

// The assembler command of an assembly-project build for one source (stem without extension).
inline std::vector<std::string> AsmArgs(const std::string& device, const std::string& stem,
                                        const std::string& source) {
    return {"-p" + device, "-i", "-c", "-r", "dec",
            "-I" + (ToolchainFolder() / "header").string(), "-o", "obj\\" + stem, source};
}

}  // namespace qx::test
