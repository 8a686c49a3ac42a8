// The process runner: starts an outside program from an argument vector (never through a
// shell), with standard output and standard error redirected into one file, in a process group
// of its own, and waits for it with a time limit. When the limit passes, the whole group is
// killed, so helpers the program started do not outlive it.
//
// RunProcess never throws. Its result says how the run ended: the program exited (with its
// status), it was killed at the time limit, or it could not be started (the output file could
// not be opened, the working folder is missing, the program is missing or not executable);
// `errorNumber` then holds the errno of the failure.
#pragma once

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
};

enum class ProcessOutcome { Exited, TimedOut, CouldNotStart };

struct ProcessResult {
    ProcessOutcome outcome = ProcessOutcome::CouldNotStart;
    int exitStatus = -1;  // exit code, or 128 + signal number when a signal ended it
    int errorNumber = 0;  // errno when the program could not be started
    bool ended() const { return outcome == ProcessOutcome::Exited; }
};

ProcessResult RunProcess(const ProcessSpec& spec);

}  // namespace qx
