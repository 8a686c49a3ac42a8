// The tools behind the XC8 stand-in: SDCC (PIC14/PIC16 ports, staged beside the stand-in as
// <program folder>/../sdcc) and gputils (gpasm, gplink, found on PATH), the PIC part that stands
// for a family chip in each mode, and running a tool into a captured output text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/platform/files.h"
#include "common/platform/result.h"

namespace qx::cc {

struct Toolset {
    fs::path sdcc;        // bin/sdcc
    fs::path sdccShare;   // share/sdcc (include/, lib/)
    fs::path headers;     // the stand-in's own headers (xc.h, qx_sfr14.c, qx_sfr16.c)
    fs::path gpasm;
    fs::path gplink;
};

// The PIC part standing for a family chip: mid-range 16F887 (PIC14 mode) or 18F4550 (PIC18).
struct PicPart {
    int core = 14;
    std::string name;                // "16f887"
    std::string sdccPort;            // "pic14"
    std::vector<std::string> crt;    // start-up objects before the program's own
    std::vector<std::string> libs;   // run-time libraries after them
    unsigned romWords = 0;           // program memory of the part, in words
    unsigned ramBytes = 0;           // general-purpose RAM the linker script offers
};
const PicPart& PartFor(int core);

// Looks for the tools; the SDCC prefix may be named by QX_SDCC_PREFIX instead.
Result<Toolset> FindToolset();
// SDCC alone (gpasm and gplink left empty), for the stand-ins that assemble with the family tools.
Result<Toolset> FindSdcc();

struct ToolRun {
    bool started = false;
    int status = -1;
    std::string output;  // standard output and error together
};
// Runs argv (argv[0] a full path) in `dir`; the output is collected through a file in `scratch`.
ToolRun RunTool(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& scratch);

// A private scratch folder, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    fs::path path_;
};

}  // namespace qx::cc
