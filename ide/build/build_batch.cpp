// RunBuildBatch: the record obj/Build.bat and the run of its one line.
#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/platform/process.h"
#include "common/text/text.h"
#include "ide/build/batch_line.h"
#include "ide/build/code_generator.h"

namespace qx {
namespace {

bool WriteRecord(const fs::path& path, const std::string& line, BatchKind kind) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << line;
    if (kind == BatchKind::Tool) out << "\r\n";
    out.close();
    return static_cast<bool>(out);
}

// A redirection must name a file inside the project folder.
bool IsInsideTarget(const fs::path& target) {
    if (target.empty() || target.is_absolute()) return false;
    for (const auto& part : target)
        if (part == "..") return false;
    return true;
}

// The interpreter's built-in "copy SOURCE TARGET", used by the one-object library build.
void BuiltinCopy(const BatchCommand& cmd, const fs::path& dir) {
    std::string message;
    std::error_code ec;
    if (cmd.argv.size() != 3) {
        ec = std::make_error_code(std::errc::invalid_argument);
    } else {
        fs::path from = NativeSeparators(cmd.argv[1]);
        fs::path to = NativeSeparators(cmd.argv[2]);
        fs::copy_file(from.is_absolute() ? from : dir / from, to.is_absolute() ? to : dir / to,
                      fs::copy_options::overwrite_existing, ec);
    }
    if (!ec) message = Text("build.copied");
    else
        message = TextF("build.copy_failed", cmd.argv.size() > 1 ? cmd.argv[1].c_str() : "",
                        cmd.argv.size() > 2 ? cmd.argv[2].c_str() : "", ec.message().c_str());
    if (cmd.outputFile.empty()) return;
    std::ofstream out(dir / NativeSeparators(cmd.outputFile),
                      std::ios::binary | (cmd.appendOutput ? std::ios::app : std::ios::trunc));
    out << message << "\r\n";
}

}  // namespace

BatchRun CCodeGenerator::RunBuildBatch(const std::string& line, BatchKind kind, const std::string& program) {
    const fs::path& dir = in_.projectDir;
    if (!WriteRecord(dir / "obj" / "Build.bat", line, kind)) return BatchRun::WriteFailed;
    auto cmd = ParseBatchLine(line);
    bool runnable = cmd && cmd->argv[0] == program &&
                    (cmd->outputFile.empty() || IsInsideTarget(NativeSeparators(cmd->outputFile)));
    if (runnable && EqualsNoCase(program, "copy")) {
        BuiltinCopy(*cmd, dir);
        return BatchRun::Ended;
    }
    if (!runnable) {
        Box(Text("build.cant_launch"));
        return BatchRun::NotEnded;
    }
    ProcessSpec spec;
    spec.argv = cmd->argv;
    spec.workingDir = dir;
    if (!cmd->outputFile.empty()) spec.outputFile = dir / NativeSeparators(cmd->outputFile);
    spec.appendOutput = cmd->appendOutput;
    spec.timeoutMs = kind == BatchKind::Tool ? limits.toolMs : limits.linkMs;
    ProcessResult run = RunProcess(spec);
    if (run.outcome == ProcessOutcome::CouldNotStart) {
        Box(Text("build.cant_launch"));
        return BatchRun::NotEnded;
    }
    return run.ended() ? BatchRun::Ended : BatchRun::NotEnded;
}

}  // namespace qx
