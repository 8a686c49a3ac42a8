// Runs gpasm and gpsim as outside programs and reads back what gpsim printed.
#include "tests/standins/devices/gpsim_referee.h"

#include <fstream>
#include <sstream>

#include "common/hex/intel_hex.h"
#include "common/platform/process.h"
#include "tests/common/program_path.h"

namespace qx::test {
namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string rather
// than an error.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The rows of gpsim's `dump`: "0120:  00 05 -- ..." (16 cells, "--" unimplemented).
void ReadGpsimDump(const std::string& text, GpsimRun& run) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Only rows with ':' and a space at columns 4 and 5 after a four-digit hex address are
        // read; any other line is skipped.
        if (line.size() < 7 || line[4] != ':' || line[5] != ' ') continue;
        uint32_t base = 0;
        if (std::sscanf(line.c_str(), "%4x:", &base) != 1) continue;
        std::istringstream cells(line.substr(6));
        // Cells map to base + i, so in "0120:  00 05 -- ..." the value 05 lands at 0x121, while
        // "--" leaves 0x122 out of ram instead of storing zero.
        for (uint32_t i = 0; i < 16; ++i) {
            std::string cell;
            if (!(cells >> cell)) break;
            if (cell == "--") continue;
            run.ram[base + i] = static_cast<uint8_t>(std::stoul(cell, nullptr, 16));
        }
    }
    // The last "W = " line wins, read as two hex digits.
    auto w = text.rfind("\nW = ");
    if (w != std::string::npos) run.w = static_cast<uint8_t>(std::stoul(text.substr(w + 5, 2), nullptr, 16));
    // The stopwatch count follows the last line starting with '$' and is parsed as hex; without it
    // the run is marked as failed.
    auto dollar = text.rfind("\n$");
    if (dollar != std::string::npos) run.cycles = std::stoull(text.substr(dollar + 2), nullptr, 16);
    else run.error = "gpsim printed no stopwatch";
}

bool GpsimAvailable() { return OnPath("gpasm") && OnPath("gpsim"); }

GpsimRun RunOnGpsim(const fs::path& source, const std::string& processor, const fs::path& work) {
    GpsimRun run;
    fs::create_directories(work);
    // The source gets a fixed name, so gpasm writes prog.cod and prog.hex, and its own folder
    // stays on the include path.
    fs::copy_file(source, work / "prog.asm", fs::copy_options::overwrite_existing);
    ProcessSpec gpasm{.argv = {OnPath("gpasm")->string(), "-q", "-p" + processor, "-I", source.parent_path().string(), "prog.asm"},
                      .workingDir = work, .outputFile = work / "gpasm.txt", .timeoutMs = 30000};
    if (ProcessResult r = RunProcess(gpasm); !r.ended() || r.exitStatus != 0) {
        run.error = "gpasm failed: " + Slurp(work / "gpasm.txt");
        return run;
    }
    // The script breaks on execution of `done`, then prints the dump and stopwatch that
    // ReadGpsimDump parses.
    std::ofstream(work / "run.stc") << "p" << processor << ".BreakOnInvalidRegisterWrite = false\n"
                                    << "break e done\nrun\ndump\nstopwatch\nquit\n";
    ProcessSpec gpsim{.argv = {OnPath("gpsim")->string(), "-i", "-s", "prog.cod", "-c", "run.stc"},
                      .workingDir = work, .outputFile = work / "gpsim.txt", .timeoutMs = 60000};
    // gpsim's exit status is not checked; reaching the breakpoint is confirmed from its output
    // instead.
    if (ProcessResult r = RunProcess(gpsim); !r.ended()) {
        run.error = "gpsim did not end";
        return run;
    }
    std::string out = Slurp(work / "gpsim.txt");
    if (out.find("Hit a Breakpoint") == std::string::npos) {
        run.error = "gpsim did not reach done:\n" + out;
        return run;
    }
    ReadGpsimDump(out, run);
    auto image = ReadIntelHexFile(work / "prog.hex");
    if (!image) {
        run.error = image.message();
        return run;
    }
    // Byte pairs become little-endian words at byte address / 2, so bytes FF D7 at byte 0x20 give
    // word 0xD7FF at word 0x10; an odd trailing byte is dropped.
    for (const auto& [start, bytes] : image->segments())
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            run.words[(start + static_cast<uint32_t>(i)) / 2] = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
    return run;
}

}  // namespace qx::test
