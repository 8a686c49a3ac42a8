// The family core simulator's speed on a tight loop against gpsim running the equivalent PIC16
// loop (incf / addwf / decfsz / goto on a 16F84) for the same number of instructions. Both sides
// are timed in CPU seconds (gpsim's start-up, measured with a 1000-cycle run, is subtracted).
// Prints both rates and the ratio ours / gpsim; goal: at least 2.
// Usage: bench_core_vs_gpsim [instructions]   (default 100 million)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "common/platform/files.h"
#include "standins/devices/core/qx_core.h"

namespace {

using qx::devsim::QxCore;
namespace isa = qx::isa;

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// MOVIA 3 / loop: INCR 0x20,1 / ADDAR 0x21,1 / DJZR 0x22,1 / GOTO loop / GOTO loop
double OurRate(uint64_t instructions) {
    QxCore core;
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
    uint64_t executed = 0;
    double start = CpuSeconds();
    core.Run(instructions, -1, executed);
    double seconds = CpuSeconds() - start;
    std::printf("family core: %llu instructions in %.3f s CPU; 0x20=%02X 0x21=%02X 0x22=%02X\n",
                static_cast<unsigned long long>(executed), seconds, core.PeekData(0x20), core.PeekData(0x21),
                core.PeekData(0x22));
    return static_cast<double>(executed) / seconds;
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

double GpsimRate(uint64_t instructions) {
    auto dir = qx::TempFolder() / ("qx-gpsim-bench-" + std::to_string(getpid()));
    qx::fs::create_directories(dir);
    std::string asmFile = (dir / "loop.asm").string(), cod = (dir / "loop.cod").string();
    std::ofstream(asmFile) << "        include \"p16f84.inc\"\n        __config _WDT_OFF & _XT_OSC & _CP_OFF\n"
                              "        org 0\n        movlw 3\nloop    incf 0x20,f\n        addwf 0x21,f\n"
                              "        decfsz 0x22,f\n        goto loop\n        goto loop\n        end\n";
    double rate = -1;
    if (ChildCpuSeconds({"gpasm", "-p16f84", "-o", (dir / "loop.hex").string(), asmFile}, (dir / "gpasm.txt").string()) >= 0) {
        // Per iteration 4 instructions in 5 cycles (6 when decfsz skips, once in 256).
        uint64_t cycles = instructions / 4 * 5 + instructions / 4 / 256;
        auto run = [&](uint64_t c) {
            std::string script = (dir / ("run" + std::to_string(c) + ".stc")).string();
            std::ofstream(script) << "break c " << c << "\nrun\nquit\n";
            return ChildCpuSeconds({"gpsim", "-i", "-s", cod, "-c", script}, (dir / "gpsim.txt").string());
        };
        double base = run(1000), full = run(cycles);
        if (base >= 0 && full > base) {
            rate = static_cast<double>(instructions) / (full - base);
            std::printf("gpsim:       %llu cycles (%llu instructions) in %.3f s CPU (start-up %.3f s)\n",
                        static_cast<unsigned long long>(cycles), static_cast<unsigned long long>(instructions),
                        full - base, base);
        }
    }
    std::error_code ec;
    qx::fs::remove_all(dir, ec);
    return rate;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000'000ULL;
    double ours = OurRate(n);
    double theirs = GpsimRate(n);
    std::printf("family core %.1f M instructions/s\n", ours / 1e6);
    if (theirs <= 0) {
        std::printf("gpsim not available (Debian packages gpsim and gputils); no ratio\n");
        return 0;
    }
    std::printf("gpsim       %.1f M instructions/s\nratio ours / gpsim: %.2f (goal >= 2)\n", theirs / 1e6, ours / theirs);
    return 0;
}
