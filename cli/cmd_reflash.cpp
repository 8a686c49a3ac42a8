// qxcli reflash IMAGE [--vid V --pid P]: the firmware upgrade of the Reflash tool without its
// window. Status lines go to stdout as the tool's status line shows them, the mismatch box to
// stderr, block progress to a terminal. Exit status 0 only when the upgrade finished.
#include <unistd.h>

#include <charconv>
#include <iostream>

#include "cli/cli.h"
#include "common/text/text.h"
#include "reflash/core/upgrade_worker.h"

namespace qx::cli {
namespace {

// The console host plus the status line.
class ReflashHost : public Host {
public:
    explicit ReflashHost(ConsoleHost& console) : console_(console) {}
    void Output(OutputList list, const std::string& line) override { console_.Output(list, line); }
    MsgAnswer MessageBox(const MessageBoxRequest& box) override { return console_.MessageBox(box); }
    void ProgressRange(int low, int high) override { console_.ProgressRange(low, high); }
    void ProgressPos(int pos) override { console_.ProgressPos(pos); }
    void StatusText(const std::string& text) override { std::cout << text << '\n' << std::flush; }

private:
    ConsoleHost& console_;
};

std::optional<uint16_t> HexId(std::string s) {
    if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) s.erase(0, 2);
    unsigned v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(v);
}

}  // namespace

int CmdReflash(Context& ctx, std::vector<std::string>& args) {
    if (TakeFlag(args, "--help") || TakeFlag(args, "-h")) {
        std::cout << "usage: qxcli " << Text("reflash.cli_usage") << '\n';
        return 0;
    }
    uint16_t ids[2] = {kReflashDefaultVid, kReflashDefaultPid};
    const char* names[2] = {"--vid", "--pid"};
    for (int i = 0; i < 2; ++i)
        if (auto text = TakeOption(args, names[i])) {
            auto id = HexId(*text);
            if (!id) return Fail(TextF("reflash.cli_bad_id", text->c_str()));
            ids[i] = *id;
        }
    if (args.size() != 1) return Usage(Text("reflash.cli_usage"));
    auto image = reflash::LoadFirmwareImage(args[0]);
    if (!image) return Fail(image.message());
    ctx.host.showProgress = ::isatty(STDERR_FILENO) != 0;
    ReflashHost host(ctx.host);
    reflash::UpgradeWorker worker(host);
    return worker.Run(*image, ids[0], ids[1]).ok() ? 0 : 1;
}

}  // namespace qx::cli
