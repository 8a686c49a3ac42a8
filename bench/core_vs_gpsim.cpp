// Both core simulators against gpsim on the same tight loop (incf / addwf / decfsz / goto or
// bra), for the same number of instructions, in one run: the 14-bit family core against a
// PIC16F887, the PIC18-like core against a PIC18F4550. Both cores run with their cycle count,
// timer and interrupt checks as in the emulator. Both sides are timed in CPU seconds (gpsim's
// start-up, measured with a short run, is subtracted), and the final RAM of both ends must be
// the same. Prints the rates and the ratio ours / gpsim for each core; goal: at least 4.
// Usage: bench_core_vs_gpsim [iterations of 256 rounds]   (default 100 000: 102.4 M instructions)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform/files.h"
#include "standins/devices/core/p18_core.h"
#include "standins/devices/core/qx_core.h"
#include "tests/standins/devices/gpsim_referee.h"

namespace {

using qx::devsim::P18Core;
using qx::devsim::QxCore;
using qx::devsim::SimCore;
namespace isa = qx::isa;

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Outcome {
    double rate = -1;  // instructions per CPU second
    uint8_t ram[3] = {};
};

// The loop: W = 3; loop: 0x20 += 1; 0x21 += W; if (--0x22 != 0) goto loop; goto loop.
// `rounds` passes of 256 iterations: 1 + 1024 x rounds instructions.
Outcome RunOurs(SimCore& core, uint64_t rounds) {
    uint64_t instructions = 1 + 1024 * rounds, executed = 0;
    double start = CpuSeconds();
    core.Run(instructions, -1, executed);
    Outcome o;
    double seconds = CpuSeconds() - start;
    o.rate = static_cast<double>(executed) / seconds;
    for (int i = 0; i < 3; ++i) o.ram[i] = core.PeekData(0x20 + i);
    std::printf("  ours:  %llu instructions, %llu cycles in %.3f s CPU\n", static_cast<unsigned long long>(executed),
                static_cast<unsigned long long>(core.cycles()), seconds);
    return o;
}

void LoadFamily14(QxCore& core) {
    core.Configure(isa::Core::k14, 1024);
    auto put = [&](uint32_t at, const char* mn, isa::Operands ops) {
        core.WriteProgramWord(at, (*isa::Encode(*isa::FindRow(isa::Core::k14, mn), ops, at))[0]);
    };
    put(0, "MOVIA", {.k = 3});
    put(1, "INCR", {.f = 0x20, .d = 1});
    put(2, "ADDAR", {.f = 0x21, .d = 1});
    put(3, "DJZR", {.f = 0x22, .d = 1});
    put(4, "GOTO", {.addr = 1});
    put(5, "GOTO", {.addr = 1});
}

// The PIC18 loop below in its family form (TranslateInstruction's words).
void LoadPic18Like(P18Core& core) {
    core.Configure(1024);
    const uint16_t words[] = {0x0D03,   // movia 0x3
                              0x1A20,   // incr 0x20,1,0
                              0x1621,   // addar 0x21,1,0
                              0x1E22,   // djzr 0x22,1,0
                              0xE7FC,   // rgoto -4
                              0xE7FB};  // rgoto -5
    for (uint32_t i = 0; i < 6; ++i) core.WriteProgramWord(i, words[i]);
}

// Runs a program and returns its CPU seconds (user + system), or a negative value.
double ChildCpuSeconds(const std::vector<std::string>& argv, const std::string& output) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        std::FILE* out = std::freopen(output.c_str(), "w", stdout);
        (void)out;
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

Outcome RunGpsim(const std::string& processor, const std::string& source, uint64_t rounds) {
    Outcome o;
    auto dir = qx::TempFolder() / ("qx-gpsim-bench-" + std::to_string(getpid()) + "-" + processor);
    qx::fs::create_directories(dir);
    std::string asmFile = (dir / "loop.asm").string(), cod = (dir / "loop.cod").string();
    std::ofstream(asmFile) << source;
    if (ChildCpuSeconds({"gpasm", "-q", "-p" + processor, "-o", (dir / "loop.hex").string(), asmFile},
                        (dir / "gpasm.txt").string()) >= 0) {
        // Each round: 256 iterations of 4 instructions in 5 cycles, one of them 6 (the skip).
        uint64_t instructions = 1 + 1024 * rounds, cycles = 1 + 1281 * rounds;
        // gpsim stops after the instruction that runs in the break cycle: break in the last
        // cycle of the last instruction.
        auto run = [&](uint64_t c, const std::string& out) {
            std::string script = (dir / ("run" + std::to_string(c) + ".stc")).string();
            std::ofstream(script) << "break c " << c - 1 << "\nrun\ndump\nquit\n";
            return ChildCpuSeconds({"gpsim", "-i", "-s", cod, "-c", script}, out);
        };
        std::string out = (dir / "gpsim.txt").string();
        double base = run(1 + 1281, out), full = run(cycles, out);
        if (base >= 0 && full > base) {
            o.rate = static_cast<double>(instructions) / (full - base);
            std::printf("  gpsim: %llu instructions, %llu cycles in %.3f s CPU (start-up %.3f s)\n",
                        static_cast<unsigned long long>(instructions), static_cast<unsigned long long>(cycles),
                        full - base, base);
            std::ifstream in(out);
            std::stringstream text;
            text << in.rdbuf();
            qx::test::GpsimRun dump;
            qx::test::ReadGpsimDump(text.str(), dump);
            for (int i = 0; i < 3; ++i) o.ram[i] = dump.ram[0x20 + i];
        }
    }
    std::error_code ec;
    qx::fs::remove_all(dir, ec);
    return o;
}

const char* kPic14Loop =
    "        include \"p16f887.inc\"\n        __config _CONFIG1, _WDT_OFF & _INTOSCIO & _LVP_OFF\n"
    "        org 0\n        movlw 3\nloop    incf 0x20,f\n        addwf 0x21,f\n"
    "        decfsz 0x22,f\n        goto loop\n        goto loop\n        end\n";
const char* kPic18Loop =
    "        include \"p18f4550.inc\"\n        config WDT = OFF, LVP = OFF, XINST = OFF\n"
    "        org 0\n        movlw 3\nloop    incf 0x20,f,a\n        addwf 0x21,f,a\n"
    "        decfsz 0x22,f,a\n        bra loop\n        bra loop\n        end\n";

bool Compare(const char* name, SimCore& core, const char* processor, const char* source, uint64_t rounds) {
    std::printf("%s:\n", name);
    Outcome ours = RunOurs(core, rounds);
    Outcome theirs = RunGpsim(processor, source, rounds);
    std::printf("  ours %.1f M instructions/s", ours.rate / 1e6);
    if (theirs.rate <= 0) {
        std::printf("; gpsim not available (Debian packages gpsim and gputils), no ratio\n");
        return true;
    }
    bool same = std::equal(ours.ram, ours.ram + 3, theirs.ram);
    std::printf(", gpsim %.1f M instructions/s, ratio ours / gpsim: %.2f (goal >= 4); final RAM %s\n",
                theirs.rate / 1e6, ours.rate / theirs.rate, same ? "equal" : "DIFFERS");
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t rounds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000ULL;
    QxCore family;
    LoadFamily14(family);
    P18Core pic18;
    LoadPic18Like(pic18);
    bool ok = Compare("14-bit family core vs gpsim PIC16F887", family, "16f887", kPic14Loop, rounds);
    ok = Compare("PIC18-like core vs gpsim PIC18F4550", pic18, "18f4550", kPic18Loop, rounds) && ok;
    return ok ? 0 : 1;
}
