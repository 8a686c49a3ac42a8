// RunBuildBatch: the record obj/Build.bat and the run of its one line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/platform/process.h"
#include "common/text/text.h"
#include "ide/build/batch_line.h"
#include "ide/build/code_generator.h"

namespace qx {
namespace {

Status WriteRecord(const fs::path& path, const std::string& line, BatchKind kind) {
    return WriteFileAtomic(path, kind == BatchKind::Tool ? line + "\r\n" : line, Durability::NoSync);
}

// A redirection must name a file inside the project folder.
bool IsInsideTarget(const fs::path& target) {
    if (target.empty() || target.is_absolute()) return false;
    for (const auto& part : target)
        if (part == "..") return false;
    return true;
}

// The interpreter's built-in "copy SOURCE TARGET", used by the one-object library build;
// returns what the interpreter prints.
std::string BuiltinCopy(const BatchCommand& cmd, const fs::path& dir) {
    std::error_code ec;
    if (cmd.argv.size() != 3) {
        ec = std::make_error_code(std::errc::invalid_argument);
    } else {
        fs::path from = NativeSeparators(cmd.argv[1]);
        fs::path to = NativeSeparators(cmd.argv[2]);
        fs::copy_file(from.is_absolute() ? from : dir / from, to.is_absolute() ? to : dir / to,
                      fs::copy_options::overwrite_existing, ec);
    }
    if (!ec) return Text("build.copied") + "\r\n";
    return TextF("build.copy_failed", cmd.argv.size() > 1 ? cmd.argv[1].c_str() : "",
                 cmd.argv.size() > 2 ? cmd.argv[2].c_str() : "", ec.message().c_str()) +
           "\r\n";
}

// Appends `bytes` to `path`, every write checked.
Status AppendFile(const fs::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return Status::Fail(path.string() + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    int err = done < bytes.size() ? errno : 0;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && done == bytes.size()) return Status::Ok();
    return Status::Fail(path.string() + ": " + std::strerror(err ? err : EIO));
}

}  // namespace

// The tool's output goes into its redirection file as the batch interpreter would leave it;
// a file that cannot hold it all (a full disk) is an error of the build, named with its reason,
// and the output still reaches the filter from memory.
void CCodeGenerator::StoreToolOutput(const BatchCommand& cmd, bool cut) {
    if (cmd.outputFile.empty()) return;
    fs::path file = in_.projectDir / NativeSeparators(cmd.outputFile);
    Status stored = cmd.appendOutput ? AppendFile(file, toolOutput_) : WriteFileAtomic(file, toolOutput_, Durability::NoSync);
    if (!stored) CountBuildError(stored.message());
    if (cut) CountBuildError(TextF("build.output_cut", file.c_str()));
}

BatchRun CCodeGenerator::RunBuildBatch(const std::string& line, BatchKind kind, const std::string& program) {
    const fs::path& dir = in_.projectDir;
    toolOutput_.clear();
    timedOut_ = false;
    if (Status written = WriteRecord(dir / "obj" / "Build.bat", line, kind); !written) {
        CountBuildError(written.message());
        return BatchRun::WriteFailed;
    }
    auto cmd = ParseBatchLine(line);
    bool runnable = cmd && cmd->argv[0] == program &&
                    (cmd->outputFile.empty() || IsInsideTarget(NativeSeparators(cmd->outputFile)));
    if (runnable && EqualsNoCase(program, "copy")) {
        toolOutput_ = BuiltinCopy(*cmd, dir);
        StoreToolOutput(*cmd, false);
        return BatchRun::Ended;
    }
    if (!runnable) {
        Box(Text("build.cant_launch"));
        return BatchRun::NotEnded;
    }
    ProcessSpec spec;
    spec.argv = cmd->argv;
    spec.workingDir = dir;
    spec.captureOutput = true;
    spec.timeoutMs = kind == BatchKind::Tool ? limits.toolMs : limits.linkMs;
    ProcessResult run = RunProcess(spec);
    if (run.outcome == ProcessOutcome::CouldNotStart) {
        Box(Text("build.cant_launch"));
        return BatchRun::NotEnded;
    }
    timedOut_ = run.outcome == ProcessOutcome::TimedOut;
    toolOutput_ = std::move(run.output);
    StoreToolOutput(*cmd, run.outputCut);
    return run.ended() ? BatchRun::Ended : BatchRun::NotEnded;
}

}  // namespace qx
