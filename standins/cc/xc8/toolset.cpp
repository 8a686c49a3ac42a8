#include "standins/cc/xc8/toolset.h"

#include <unistd.h>

#include <cstdlib>

#include "common/platform/process.h"
#include "standins/toolchain/support/paths.h"

namespace qx::cc {

// Any core but 16 gets the PIC14 part, including 0 from a missing --chip. Its RAM is 0x50 + 0x10 +
// 0x20 = 0x80 bytes from the three ranges named below.
const PicPart& PartFor(int core) {
    // Data: the linker script keeps to bank 0 (0x20-0x6F), the shared 0x70-0x7F and 0xA0-0xBF of
    // bank 1 on the mid-range part, which every PIC14-mode family chip maps.
    static const PicPart pic14{14, "16f887", "pic14", {}, {"libsdcc.lib", "libm.lib", "libc.lib"}, 0x2000, 0x80};
    static const PicPart pic18{16, "18f4550", "pic16", {"crt0iz.o"}, {"libc18f.lib", "libm18f.lib", "libsdcc.lib"}, 0x4000, 0x400};
    return core == 16 ? pic18 : pic14;
}

namespace {

std::optional<fs::path> OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // Running while at <= size visits a trailing empty entry. An empty entry gives a candidate
    // with no parent and is skipped rather than taken as the current folder. The first executable
    // match wins.
    for (size_t at = 0; at <= dirs.size();) {
        size_t colon = dirs.find(':', at);
        if (colon == std::string::npos) colon = dirs.size();
        fs::path candidate = fs::path(dirs.substr(at, colon - at)) / name;
        if (!candidate.parent_path().empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = colon + 1;
    }
    return std::nullopt;
}

}  // namespace

Result<Toolset> FindSdcc() {
    Toolset t;
    fs::path prefix = tc::ProgramFolder().parent_path() / "sdcc";
    // QX_SDCC_PREFIX is used only when the staged copy beside the program has no bin/sdcc.
    if (const char* env = std::getenv("QX_SDCC_PREFIX"); env && *env && !fs::exists(prefix / "bin/sdcc")) prefix = env;
    t.sdcc = prefix / "bin/sdcc";
    t.sdccShare = prefix / "share/sdcc";
    t.headers = prefix / "qx";
    // Only the sdcc program is checked; the share and header folders are assumed.
    if (::access(t.sdcc.c_str(), X_OK) != 0) return Result<Toolset>::Fail("SDCC not found at " + prefix.string());
    return t;
}

Result<Toolset> FindToolset() {
    auto found = FindSdcc();
    if (!found) return found;
    Toolset t = *found;
    auto gpasm = OnPath("gpasm");
    auto gplink = OnPath("gplink");
    if (!gpasm || !gplink) return Result<Toolset>::Fail("gputils (gpasm, gplink) not found on PATH");
    t.gpasm = *gpasm;
    t.gplink = *gplink;
    return t;
}

ToolRun RunTool(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& scratch) {
    // The serial gives each run in this process its own capture file name.
    static int serial = 0;
    fs::path out = scratch / ("tool" + std::to_string(++serial) + ".out");
    ProcessSpec spec;
    spec.argv = argv;
    spec.workingDir = dir;
    spec.outputFile = out;
    spec.timeoutMs = 240000;
    ProcessResult r = RunProcess(spec);
    ToolRun run;
    run.started = r.outcome != ProcessOutcome::CouldNotStart;
    // The status is -1 unless the process ended, so a run that could not start or did not end
    // reads as failed.
    run.status = r.ended() ? r.exitStatus : -1;
    if (auto text = ReadFileBytes(out)) run.output = std::move(*text);
    std::error_code ec;
    fs::remove(out, ec);
    return run;
}

ScratchFolder::ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qx-xc8.XXXXXX";
    // mkdtemp fills in the X's. On failure path_ stays empty, ok() is false and the destructor
    // removes nothing.
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace qx::cc
