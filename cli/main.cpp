// qxcli: every capability of the tool set from the command line, over the same core code as
// the desktop programs.  qxcli [--install DIR] [--lang en|zh] [--yes|--no] COMMAND ARGS...
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/protect/protect.h"
#include "common/text/text.h"

namespace {

struct CommandInfo {
    const char* name;
    int (*run)(qx::cli::Context&, std::vector<std::string>&);
    const char* help;
};

const CommandInfo kCommands[] = {
#define QX_COMMAND(name, fn, help) {#name, &qx::cli::fn, help},
#include "cli/commands.def"
#undef QX_COMMAND
    {nullptr, nullptr, nullptr}};

// The installation folder defaults to the folder this program runs from.
qx::fs::path OwnFolder() {
    std::error_code ec;
    auto exe = qx::fs::read_symlink("/proc/self/exe", ec);
    return ec ? qx::fs::current_path() : exe.parent_path();
}

int PrintHelp() {
    std::cout << "usage: qxcli [--install DIR] [--lang en|zh] [--yes|--no] COMMAND [ARGS...]\n\ncommands:\n";
    for (const CommandInfo* c = kCommands; c->name; ++c)
        std::cout << "  " << c->name << std::string(c->name && std::strlen(c->name) < 14 ? 14 - std::strlen(c->name) : 1, ' ')
                  << c->help << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    qx::cli::Context ctx;
    ctx.install = OwnFolder();
    if (auto dir = qx::cli::TakeOption(args, "--install")) ctx.install = *dir;
    // Builds change the working folder to the project's, so the installation must not be relative.
    std::error_code ec;
    ctx.install = qx::fs::absolute(ctx.install, ec).lexically_normal();
    if (auto lang = qx::cli::TakeOption(args, "--lang"))
        qx::SetLanguage(*lang == "zh" ? qx::Language::Chinese : qx::Language::English);
    if (qx::Status key = qx::LoadProtectionKeySetting(ctx.install); !key) return qx::cli::Fail(key.message());
    if (qx::cli::TakeFlag(args, "--yes")) ctx.host.answerYes = true;
    if (qx::cli::TakeFlag(args, "--no")) ctx.host.answerYes = false;
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") return PrintHelp();
    std::string name = args[0];
    args.erase(args.begin());
    for (const CommandInfo* c = kCommands; c->name; ++c)
        if (name == c->name) return c->run(ctx, args);
    std::cerr << "qxcli: unknown command '" << name << "' (try qxcli help)\n";
    return 2;
}
