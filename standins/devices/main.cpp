// qx-devsim: serves simulated USB HID devices (the in-circuit emulator with its target chip)
// to the transport's "sim" back end until SIGINT or SIGTERM. Usage in devsim_config.h and
// README.md.
#include <csignal>
#include <cstdio>
#include <iostream>

#include "common/platform/install_folder.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"

namespace {

// The flag is atomic because a signal handler sets it while server.Run reads it.
std::atomic<bool> g_stop{false};

// The handler only stores the flag, so the server loop decides when to stop.
void OnSignal(int) { g_stop = true; }

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is recognized only as the first argument.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "usage: qx-devsim [--dir DIR] [--state DIR | --no-state] [--install DIR] [--config FILE]\n"
                     "                 [--device KIND[:key=value;...]]...\n"
                     "Serves simulated USB HID devices to the QX programs until interrupted.\n\n"
                     "options:\n"
                     "  --dir DIR        the device folder (default $QX_DEVSIM_DIR, else $XDG_RUNTIME_DIR/qx-devsim)\n"
                     "  --state DIR      where chip memories persist (default ~/.local/state/qx-devsim)\n"
                     "  --no-state       keep nothing between runs\n"
                     "  --install DIR    the installation whose CHIP.SYS and chips are used\n"
                     "  --config FILE    an INI file: [devsim] Dir, State, Install and one section per device\n"
                     "  --device SPEC    a device to serve (repeatable): KIND is emulator, writer,\n"
                     "                   emulator+boot or writer+boot, followed by settings such as\n"
                     "                   vid, pid, product, chip, faults\n"
                     "Without --device one emulator is served with the ids of the installation's first\n"
                     "IDE device entry.\n";
        return 0;
    }
    auto opts = qx::devsim::ParseDevSimArgs(args, qx::DefaultInstallFolder());
    if (!opts) {
        std::cerr << "qx-devsim: " << opts.message() << '\n';
        // Exit status 2 means a bad command line or device spec; 1 means the server failed to
        // start.
        return 2;
    }
    qx::devsim::SimServer server(opts->dir);
    qx::devsim::SimEnvironment env{opts->install, opts->state};
    // Every device shares one environment. The first spec that fails aborts before anything is
    // served.
    for (const auto& spec : opts->devices) {
        auto device = qx::devsim::MakeSimDevice(spec, env);
        if (!device) {
            std::cerr << "qx-devsim: " << device.message() << '\n';
            return 2;
        }
        server.Add(std::move(*device));
    }
    if (auto s = server.Start(); !s) {
        std::cerr << "qx-devsim: " << s.message() << '\n';
        return 1;
    }
    // sa_flags stays 0, so SA_RESTART is not set. The handlers are installed only after Start, so
    // an earlier signal still takes its default action.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // With SIGPIPE ignored, a write to a peer that has gone away returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // std::endl flushes, so the line appears at once even when output is piped.
    std::cout << "qx-devsim: serving " << opts->devices.size() << " device(s) in " << opts->dir.string() << std::endl;
    server.Run(g_stop);
    return 0;
}
