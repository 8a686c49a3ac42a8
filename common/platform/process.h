// The process runner: starts an outside program from an argument vector (never through a
// shell), with standard output and standard error together either in a file or captured in
// memory, in a process group of its own, and waits for it with a time limit. When the limit
// passes, the whole group is killed, so helpers the program started do not outlive it. The
// program also gets the kernel's parent-death signal (SIGKILL): when the caller dies, killed
// or not, the program ends with it and never goes on writing into a build nobody waits for.
//
// RunProcess never throws. Its result says how the run ended: the program exited (with its
// status), it was killed at the time limit, or it could not be started (the output file could
// not be opened, the working folder is missing, the program is missing or not executable);
// `errorNumber` then holds the errno of the failure.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/platform/files.h"

namespace qx {

struct ProcessSpec {
    std::vector<std::string> argv;  // argv[0] is the program's path; no PATH search
    fs::path workingDir;            // empty: the caller's current folder
    fs::path outputFile;            // receives stdout and stderr; empty: discarded
    bool appendOutput = false;      // append instead of truncating the output file
    int timeoutMs = -1;             // negative: wait without limit
    bool ownGroup = true;           // start in a new process group (killed as a whole)
    // Both streams into ProcessResult::output instead of `outputFile` (which is then not
    // touched): the caller keeps what the program said even when no file can hold it.
    bool captureOutput = false;
    std::size_t captureLimit = 64u << 20;  // bytes kept; the rest is read and dropped
};

enum class ProcessOutcome { Exited, TimedOut, CouldNotStart };

struct ProcessResult {
    ProcessOutcome outcome = ProcessOutcome::CouldNotStart;
    int exitStatus = -1;  // exit code, or 128 + signal number when a signal ended it
    int errorNumber = 0;  // errno when the program could not be started
    std::string output;   // captured output (captureOutput)
    bool outputCut = false;  // the program printed more than captureLimit bytes
    bool ended() const { return outcome == ProcessOutcome::Exited; }
};

ProcessResult RunProcess(const ProcessSpec& spec);

}  // namespace qx
