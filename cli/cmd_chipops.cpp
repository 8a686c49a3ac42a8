// qxcli program|verify|blank|erase|download PRJ and clear-memory PRJ: the IDE's Programmer menu
// and its Download and Clear Memory commands through the emulator of the installation's device
// table (real hardware or qx-devsim, found through $QX_DEVSIM_DIR). The lines the output pane
// would show go to stdout, boxes to stderr (errors) or stdout; on a terminal a progress
// indicator runs on stderr. The exit status is 0 only when the operation succeeded.
//  - program, verify, blank, erase use the project's last build outputs (--build: Build first,
//    as download always does when the project is not up to date).
//  - clear-memory fills the emulated data memory with 0xFF.
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "cli/cli.h"
#include "cli/update_notice.h"
#include "common/hid/hid.h"
#include "common/settings/settings.h"
#include "ide/build/code_generator.h"
#include "ide/emulator/chip_operation_runner.h"

namespace qx::cli {
namespace {

// The console host with a progress indicator that never mixes with the printed lines: it is
// wiped before each line or box and when the operation hides the progress bar.
class ChipOpsHost : public ConsoleHost {
public:
    void Output(OutputList list, const std::string& line) override {
        Wipe();
        ConsoleHost::Output(list, line);
    }
    MsgAnswer MessageBox(const MessageBoxRequest& box) override {
        Wipe();
        return ConsoleHost::MessageBox(box);
    }
    void ProgressRange(int low, int high) override {
        if (high <= low) Wipe();
        low_ = low;
        high_ = high;
    }
    void ProgressPos(int pos) override {
        if (!showProgress || high_ <= low_) return;
        int percent = std::clamp((pos - low_) * 100 / (high_ - low_), 0, 100);
        if (percent == shown_) return;
        shown_ = percent;
        std::fprintf(stderr, "\r[%3d%%]", percent);
        std::fflush(stderr);
    }

private:
    void Wipe() {
        if (shown_ < 0) return;
        std::fprintf(stderr, "\r      \r");
        std::fflush(stderr);
        shown_ = -1;
    }
    int low_ = 0, high_ = 0, shown_ = -1;
};

// What every command needs: the open project and the emulator of the installation.
struct Session {
    ChipOpsHost host;
    std::unique_ptr<CProject> project;
    std::unique_ptr<CEmulator> emulator;
};

int OpenSession(Context& ctx, const std::string& file, Session& s) {
    s.host.answerYes = ctx.host.answerYes;
    s.host.quiet = ctx.host.quiet;
    s.host.showProgress = ::isatty(STDERR_FILENO) != 0;
    auto settings = ReadSettings(ctx.install);
    if (!settings) return Fail(settings.message());
    std::error_code ec;
    s.project = std::make_unique<CProject>(s.host, ctx.install);
    s.project->SetRememberRecent(false);
    if (Status st = s.project->OpenChecked(fs::absolute(fs::path(file), ec).lexically_normal()); !st)
        return Fail(st.message().empty() ? "not a project: " + file : st.message());
    s.emulator = std::make_unique<CEmulator>(IdeDeviceTable(*settings), s.project->Device(), s.host);
    return 0;
}

int RunChipCommand(Context& ctx, std::vector<std::string>& args, ChipOperation op, const char* usage) {
    bool build = op != ChipOperation::Download && TakeFlag(args, "--build");
    if (args.size() != 1) return Usage(usage);
    Session s;
    if (int rc = OpenSession(ctx, args[0], s); rc != 0) return rc;
    if (build) {
        auto settings = ReadSettings(ctx.install);
        CCodeGenerator generator(s.host, ctx.install);
        if (generator.IncrementalBuild(*s.project, settings ? settings->cfg : ChipCfg{}) != 0) return 1;
    }
    CDebuggerFormat debugInfo(s.host);
    ChipOperationRunner runner(*s.project, *s.emulator, debugInfo, s.host);
    UpdateNotice notice(ctx);
    if (op == ChipOperation::Download) runner.hooks.updateCheck = [&] { notice.Check(*s.emulator); };
    return runner.Run(op) ? 0 : 1;
}

}  // namespace

int CmdProgram(Context& ctx, std::vector<std::string>& args) {
    return RunChipCommand(ctx, args, ChipOperation::Program, "program PRJ [--build]");
}
int CmdVerify(Context& ctx, std::vector<std::string>& args) {
    return RunChipCommand(ctx, args, ChipOperation::Verify, "verify PRJ [--build]");
}
int CmdBlank(Context& ctx, std::vector<std::string>& args) {
    return RunChipCommand(ctx, args, ChipOperation::BlankCheck, "blank PRJ [--build]");
}
int CmdErase(Context& ctx, std::vector<std::string>& args) {
    return RunChipCommand(ctx, args, ChipOperation::Erase, "erase PRJ [--build]");
}
int CmdDownload(Context& ctx, std::vector<std::string>& args) {
    return RunChipCommand(ctx, args, ChipOperation::Download, "download PRJ");
}

int CmdClearMemory(Context& ctx, std::vector<std::string>& args) {
    if (args.size() != 1) return Usage("clear-memory PRJ");
    Session s;
    if (int rc = OpenSession(ctx, args[0], s); rc != 0) return rc;
    ChipOperations ops(*s.emulator, s.project->Device(), s.host);
    bool ok = ops.ClearMemory();
    s.host.ProgressRange(0, 0);
    return ok ? 0 : 1;
}

}  // namespace qx::cli
