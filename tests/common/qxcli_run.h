// Runs qxcli of the sample installation as a separate process: its exit status (-1 when it did
// not end) and its standard output and error together.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/platform/files.h"
#include "common/platform/process.h"

namespace qx::test {

inline std::pair<int, std::string> RunQxcli(const fs::path& scratch, std::vector<std::string> args,
                                            int timeoutMs = 120000) {
    const fs::path sample = QX_SAMPLE_DIR, out = scratch / "qxcli.out";
    args.insert(args.begin(), {(sample / "qxcli").string(), "--install", sample.string()});
    ProcessResult r = RunProcess({args, {}, out, false, timeoutMs, true});
    auto text = ReadFileBytes(out);
    return {r.ended() ? r.exitStatus : -1, text ? *text : std::string()};
}

}  // namespace qx::test
