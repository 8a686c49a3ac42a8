// Shared plumbing of qxcli's subcommands: the installation folder, the console host,
// and small argument helpers. Subcommands return the process exit status.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/host/host.h"
#include "common/platform/files.h"

namespace qx::cli {

// Prints output lines to stdout, message boxes to stderr (errors) or stdout (notices), and
// answers questions from --yes/--no (default: the box's first button).
class ConsoleHost : public Host {
public:
    void Output(OutputList list, const std::string& line) override;
    MsgAnswer MessageBox(const MessageBoxRequest& box) override;
    void ProgressRange(int low, int high) override;
    void ProgressPos(int pos) override;

    std::optional<bool> answerYes;  // --yes / --no
    bool quiet = false;
    bool showProgress = false;

private:
    int low_ = 0, high_ = 0, lastShown_ = -1;
};

struct Context {
    fs::path install;  // the installation folder (holds Bin/, Device/, Pats/, mcu.packet)
    ConsoleHost host;
};

// Takes "--name value" or "--name=value" out of args; nullopt when absent.
std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name);
// Takes a bare "--name" flag out of args.
bool TakeFlag(std::vector<std::string>& args, const std::string& name);
// Prints "qxcli: <message>" to stderr and returns exit status 1 (2 for usage errors).
int Fail(const std::string& message);
int Usage(const std::string& usage);

// The long help of a subcommand (usage, arguments, example); nullptr when it has none.
const char* CommandHelpText(std::string_view name);

// 0 when `name` is a chip of the installation's catalogue (compared without regard to case;
// the catalogue's spelling is stored in `name`); otherwise prints the refusal with the nearest
// catalogue names on stderr and returns 1.
int CheckCatalogueChip(const Context& ctx, std::string& name);

}  // namespace qx::cli

// Declarations of every subcommand.
#define QX_COMMAND(name, fn, help) \
    namespace qx::cli {            \
    int fn(Context&, std::vector<std::string>&); \
    }
#include "cli/commands.def"
#undef QX_COMMAND
