// qxcli debug: a console debugger over the IDE's debug session. It reads one command per line
// (scriptable from a file or a pipe), drives the session's timers itself with real sleeps, and
// prints "file:line" whenever the program stops on another line. The views (registers, stack,
// memory, watches) are the IDE's view data printed as text.
//
// Execute returns false for "quit"; a command that cannot run prints why on stderr and the
// session goes on with the next line. The exit status is that of the last command run: 1 when
// it failed (a script that ends in a failure fails), 0 when it succeeded, whatever failed
// before it. Addresses and values of memory, registers and watches are hexadecimal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/update_notice.h"
#include "ide/debuginfo/cdebugger_format.h"
#include "ide/emulator/cemulator.h"
#include "ide/emulator/debug_session.h"
#include "ide/emulator/headless_editors.h"
#include "ide/emulator/views/view_refresh.h"
#include "ide/project/cproject.h"

namespace qx::cli {

// The console's editors: every project file "open", positions printed as they change.
class ConsoleDebugUi : public HeadlessEditors {
public:
    explicit ConsoleDebugUi(const CProject& project) : project_(project) {}

    void ShowCurrentLine(const EditorLine& at) override;
    void ShowListingLine(const EditorLine& at) override;
    void RefreshViews(uint32_t views) override;

    // A position as printed: the path relative to the project folder and the 1-based line.
    std::string Where(const EditorLine& at) const;
    // Every command starts a fresh stop: the position is printed again even when unchanged.
    void NewCommand() { lastShown_.reset(); }
    bool viewsDue = false;

private:
    void Print(const EditorLine& at);

    const CProject& project_;
    std::optional<EditorLine> lastShown_;
};

class DebugConsole {
public:
    DebugConsole(Context& ctx, CProject& project, CDebuggerFormat& tables, CEmulator& emulator, int waitMs);

    bool Execute(const std::string& line);
    // Leaves debugging when needed and hands the breakpoints back to the project.
    void Finish();
    int ExitStatus() const { return failed_ ? 1 : 0; }

private:
    using Args = std::vector<std::string>;
    bool Error(const std::string& message);
    bool Allowed(DebugCommand command, const std::string& name);
    void Drive();
    bool Download();
    bool RunCommand(const std::string& name, const Args& args);

    // Breakpoints and positions.
    std::optional<EditorLine> Location(const std::string& text);
    bool Break(const Args& args);
    bool Delete(const Args& args);
    bool Until(const Args& args);
    void InfoBreakpoints();

    // Views (cmd_debug_views.cpp).
    bool ViewCommand(const std::string& name, const Args& args);
    bool Registers();
    bool Stack();
    bool Memory(const Args& args);
    bool Watch(const Args& args);
    bool Set(const Args& args);
    void PrintWatches();
    void AfterStop();

    Context& ctx_;
    CProject& project_;
    CDebuggerFormat& tables_;
    CEmulator& emu_;
    ConsoleDebugUi ui_;
    DebugSession session_;
    DebugViews views_;
    UpdateNotice notice_;
    int waitMs_;
    bool failed_ = false;
};

}  // namespace qx::cli
