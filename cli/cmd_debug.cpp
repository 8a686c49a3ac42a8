// qxcli debug PRJ [--download] [--wait SECONDS]: the console debugger (see debug_console.h).
// The project is built when it is not up to date and its build outputs are loaded; then the
// commands are read from standard input until "quit" or the end of the input:
//   download                      build when needed, download, reset, enter debug mode
//   run | continue, halt, step, next, finish, reset, stop, quit
//   until LINE|FILE:LINE          run to a line
//   break FILE:LINE, delete [FILE:LINE], info breakpoints
//   registers, stack, memory code|data|eeprom ADDR [N], watch [NAME]
//   set register NAME HEX | set memory code|data|eeprom ADDR HEX | set watch NAME VALUE
// ADDR, HEX and the values of "set" are hexadecimal (an optional "0x"); the register W is also
// known by its name on this core, A. A running program is polled until it stops, at most --wait
// seconds (default 10) per command; ctrl-C halts it. At the end of the input a program still
// being debugged is stopped. The exit status is that of the last command (1 when it failed).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

#include "cli/debug_console.h"
#include "common/settings/settings.h"
#include "common/text/text.h"
#include "ide/build/code_generator.h"
#include "ide/emulator/chip_operation_runner.h"

namespace qx::cli {
namespace {

constexpr const char* kUsage = "debug PRJ [--download] [--wait SECONDS]";
constexpr int kConsoleTickMs = 10;  // the console polls at most this long apart

std::atomic<bool> g_interrupted{false};
void OnInterrupt(int) { g_interrupted = true; }

// ctrl-C halts a running program instead of ending qxcli (and ends a pending read of stdin).
class InterruptGuard {
public:
    InterruptGuard() {
        struct sigaction sa {};
        sa.sa_handler = OnInterrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &old_);
    }
    ~InterruptGuard() { sigaction(SIGINT, &old_, nullptr); }

private:
    struct sigaction old_ {};
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

int BuildProject(Context& ctx, CProject& project) {
    auto settings = ReadSettings(ctx.install);
    return CCodeGenerator(ctx.host, ctx.install).IncrementalBuild(project, settings ? settings->cfg : ChipCfg{});
}

}  // namespace

DebugConsole::DebugConsole(Context& ctx, CProject& project, CDebuggerFormat& tables, CEmulator& emulator, int waitMs)
    : ctx_(ctx),
      project_(project),
      tables_(tables),
      emu_(emulator),
      ui_(project),
      session_(emulator, project, tables, ctx.host, ui_),
      views_(emulator, project.Device(), ctx.host, project.Watches()),
      notice_(ctx),
      waitMs_(waitMs) {
    ui_.OpenAllProjectFiles(project_);
    views_.Watch().SetSymbols(&tables_.Symbols(), ToolChainOf(MakeBuildInputs(project_)));
}

bool DebugConsole::Error(const std::string& message) {
    std::cout << std::flush;  // keeps the two streams in order when both go to one file
    std::cerr << "qxcli: " << message << '\n';
    failed_ = true;
    return true;
}

bool DebugConsole::Allowed(DebugCommand command, const std::string& name) {
    if (session_.IsEnabled(command)) return true;
    Error(name + " is not available in state " + session_.StateText());
    return false;
}

// Delivers the timers' ticks until the program stops (or the wait ends, or ctrl-C halts it).
void DebugConsole::Drive() {
    auto start = std::chrono::steady_clock::now();
    const DebugState before = emu_.State();
    for (;;) {
        if (auto refresh = ui_.TimerPeriod(kRefreshTimer)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(*refresh));
            session_.OnTimer(kRefreshTimer);
        }
        std::optional<int> period = ui_.TimerPeriod(kPollTimer);
        if (!period) break;
        if (g_interrupted.exchange(false)) {
            std::cout << "interrupted\n";
            session_.Halt();
            continue;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(waitMs_)) {
            std::cout << "the program is still running (halt stops it)\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(*period, kConsoleTickMs)));
        session_.OnTimer(kPollTimer);
    }
    // The poll gave up on the target or the emulator (the session said why): a failure.
    if (before != DebugState::Edit && emu_.State() == DebugState::Edit) failed_ = true;
    AfterStop();
}

bool DebugConsole::Download() {
    DebugState before = emu_.State();
    if (before == DebugState::Running) return Error("halt the program before a download");
    // After the build the breakpoints move to valid lines of its outputs; the runner downloads
    // the session's list itself (passed by reference), so it gets them as moved.
    ChipOperationRunner runner(project_, emu_, tables_, ctx_.host);
    runner.hooks.updateCheck = [this] { notice_.Check(emu_); };
    runner.hooks.build = [this] {
        int rc = BuildProject(ctx_, project_);
        if (rc == 0 && tables_.Load(DebugProjectOf(MakeBuildInputs(project_)))) session_.ResynchroniseBreakpoints();
        return rc;
    };
    if (!runner.Run(ChipOperation::Download, session_.EmulatorBreakpoints())) return Error("the download failed");
    session_.EnterAfterDownload(before);
    return true;
}

bool DebugConsole::Execute(const std::string& line) {
    Args words = Words(line);
    if (words.empty() || words[0][0] == '#') return true;
    std::string name = words[0];
    Args args(words.begin() + 1, words.end());
    if (name == "quit" || name == "q" || name == "exit") return false;
    failed_ = false;  // the exit status is that of the last command
    ui_.NewCommand();
    if (!RunCommand(name, args) && !ViewCommand(name, args)) Error("unknown command: " + line);
    if (ui_.TimerPeriod(kPollTimer) || ui_.TimerPeriod(kRefreshTimer)) Drive();
    return true;
}

// The run commands and breakpoints; false for a name that is none of them.
bool DebugConsole::RunCommand(const std::string& name, const Args& args) {
    using C = DebugCommand;
    if (name == "help") {
        std::cout << "download | run | halt | step | next | finish | until LINE|FILE:LINE | reset | stop | quit\n"
                     "break FILE:LINE | delete [FILE:LINE] | info breakpoints\n"
                     "registers | stack | memory code|data|eeprom ADDR [N] | watch [NAME]\n"
                     "set register NAME HEX | set memory code|data|eeprom ADDR HEX | set watch NAME VALUE\n";
        return true;
    }
    if (name == "download") return Download();
    if (name == "run" || name == "continue" || name == "c") return !Allowed(C::Run, name) || (session_.Run(), true);
    if (name == "halt") return !Allowed(C::Halt, name) || (session_.Halt(), true);
    if (name == "step" || name == "s") return !Allowed(C::StepInto, name) || (session_.StepInto(), true);
    if (name == "next" || name == "n") return !Allowed(C::StepOver, name) || (session_.StepOver(), true);
    if (name == "finish") return !Allowed(C::StepOut, name) || (session_.StepOut(), true);
    if (name == "reset") return !Allowed(C::Reset, name) || (session_.Reset(), true);
    if (name == "stop") return !Allowed(C::Stop, name) || (session_.Stop(), true);
    if (name == "until") return Until(args);
    if (name == "break" || name == "b") return Break(args);
    if (name == "delete") return Delete(args);
    if (name == "info" && !args.empty() && (args[0] == "breakpoints" || args[0] == "b")) {
        InfoBreakpoints();
        return true;
    }
    return false;
}

void DebugConsole::Finish() {
    if (emu_.State() != DebugState::Edit) session_.Stop();
    ui_.CloseAllProjectFiles(project_);
}

int CmdDebug(Context& ctx, std::vector<std::string>& args) {
    bool download = TakeFlag(args, "--download");
    int waitSeconds = 10;
    if (auto w = TakeOption(args, "--wait")) waitSeconds = std::max(1, std::atoi(w->c_str()));
    if (args.size() != 1) return Usage(kUsage);
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(args[0]), ec).lexically_normal();
    CProject project(ctx.host, ctx.install);
    project.SetRememberRecent(false);
    if (Status st = project.OpenChecked(path); !st) return Fail(st.message().empty() ? "not a project: " + args[0] : st.message());
    if (project.FileCount() == 0) return Fail("the project has no files");
    if (BuildProject(ctx, project) != 0) return Fail("the build failed");
    CDebuggerFormat tables(ctx.host);
    if (!tables.Load(DebugProjectOf(MakeBuildInputs(project)))) return Fail("the build outputs cannot be read");
    auto settings = ReadSettings(ctx.install);
    if (!settings) return Fail(settings.message());
    CEmulator emulator(IdeDeviceTable(*settings), project.Device(), ctx.host);

    InterruptGuard guard;
    DebugConsole console(ctx, project, tables, emulator, waitSeconds * 1000);
    bool go = !download || console.Execute("download");
    bool prompt = ::isatty(STDIN_FILENO);
    for (std::string line; go;) {
        if (prompt) std::cout << "(qx) " << std::flush;
        if (!std::getline(std::cin, line)) break;  // end of input, or ctrl-C while reading
        go = console.Execute(line);
    }
    console.Finish();
    return console.ExitStatus();
}

}  // namespace qx::cli
