// qxcli: every capability of the tool set from the command line, over the same core code as
// the desktop programs.  qxcli [--install DIR] [--lang en|zh] [--yes|--no] COMMAND ARGS...
// Exit status: 0 when the command did what was asked, 1 when it failed (the reason on
// standard error), 2 for a call that is not understood.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/platform/install_folder.h"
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

const CommandInfo* FindCommand(const std::string& name) {
    for (const CommandInfo* c = kCommands; c->name; ++c)
        if (name == c->name) return c;
    return nullptr;
}

// `qxcli help CMD` and `qxcli CMD --help`: the command's long help, else its one-line help.
int PrintCommandHelp(const CommandInfo& c) {
    if (const char* text = qx::cli::CommandHelpText(c.name)) std::cout << "usage: qxcli " << text << '\n';
    else std::cout << "usage: qxcli " << c.name << " ...\n" << c.help << '\n';
    return 0;
}

bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

int PrintHelp() {
    std::cout << "usage: qxcli [--install DIR] [--lang en|zh] [--yes|--no] COMMAND [ARGS...]\n"
                 "       qxcli help COMMAND | qxcli COMMAND --help   (the command's arguments and an example)\n"
                 "       qxcli --version\n\ncommands:\n";
    for (const CommandInfo* c = kCommands; c->name; ++c)
        std::cout << "  " << c->name << std::string(c->name && std::strlen(c->name) < 14 ? 14 - std::strlen(c->name) : 1, ' ')
                  << c->help << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    qx::cli::Context ctx;
    ctx.install = qx::DefaultInstallFolder();
    if (auto dir = qx::cli::TakeOption(args, "--install")) ctx.install = *dir;
    // Builds change the working folder to the project's, so the installation must not be relative.
    std::error_code ec;
    ctx.install = qx::fs::absolute(ctx.install, ec).lexically_normal();
    if (auto lang = qx::cli::TakeOption(args, "--lang"))
        qx::SetLanguage(*lang == "zh" ? qx::Language::Chinese : qx::Language::English);
    if (qx::Status key = qx::LoadProtectionKeySetting(ctx.install); !key) return qx::cli::Fail(key.message());
    if (qx::cli::TakeFlag(args, "--yes")) ctx.host.answerYes = true;
    if (qx::cli::TakeFlag(args, "--no")) ctx.host.answerYes = false;
    if (!args.empty() && (args[0] == "--version" || args[0] == "-V")) {
        std::cout << qx::TextF("cli.version", QX_VERSION) << '\n';
        return 0;
    }
    if (args.size() >= 2 && args[0] == "help") args.erase(args.begin()), args.push_back("--help");
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") return PrintHelp();
    std::string name = args[0];
    args.erase(args.begin());
    const CommandInfo* command = FindCommand(name);
    if (!command) {
        std::cerr << "qxcli: " << qx::TextF("cli.unknown_command", name.c_str()) << '\n';
        return 2;
    }
    if (AsksForHelp(args)) return PrintCommandHelp(*command);
    return command->run(ctx, args);
}
