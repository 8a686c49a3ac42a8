// qxcli debug: source positions, breakpoints and running to a line.
#include <iostream>

#include "cli/debug_console.h"
#include "common/text/text.h"

namespace qx::cli {
namespace {

std::optional<int> PositiveNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    int n = std::stoi(text);
    return n > 0 ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

// "FILE:LINE" (FILE: a project file by its path below the project folder or its name, in any
// case) or "LINE" in the file of the current line (else the first project file).
std::optional<EditorLine> DebugConsole::Location(const std::string& text) {
    std::size_t colon = text.rfind(':');
    std::optional<int> line = PositiveNumber(colon == std::string::npos ? text : text.substr(colon + 1));
    if (!line) {
        Error("not a line: " + text);
        return std::nullopt;
    }
    std::string file;
    if (colon == std::string::npos) {
        std::optional<EditorLine> current = ui_.CurrentLine();
        file = current ? current->path : project_.Files()[0];
    } else {
        std::string name = text.substr(0, colon);
        for (const std::string& path : project_.Files().Paths()) {
            fs::path p(path);
            if (EqualsNoCase(p.filename().string(), name) ||
                EqualsNoCase(p.lexically_relative(project_.Folder()).generic_string(), name)) {
                file = path;
                break;
            }
        }
        if (file.empty()) {
            Error("not a file of the project: " + name);
            return std::nullopt;
        }
    }
    return EditorLine{file, *line - 1};
}

bool DebugConsole::Break(const Args& args) {
    if (args.size() != 1) return Error("usage: break FILE:LINE");
    std::optional<EditorLine> at = Location(args[0]);
    if (!at) return true;
    // Delete passes a marked line to the same ToggleBreakpointAt call to remove its breakpoint, so
    // a line that already has one is reported here instead of being passed on.
    if (ui_.MarkersAt(at->path, at->line) & kMarkBreakpoints) {
        std::cout << "breakpoint already at " << ui_.Where(*at) << '\n';
        return true;
    }
    // Only while a debug session runs is the line checked for code; otherwise the breakpoint is
    // set without that check.
    if (session_.State() == DebugState::Debug && !session_.IsBreakpointLine(*at))
        return Error("no code at " + ui_.Where(*at));
    // The existing breakpoint was ruled out above, so this toggle can only add one here.
    if (!session_.ToggleBreakpointAt(*at)) {
        failed_ = true;  // the session's box said why
        return true;
    }
    std::cout << "breakpoint at " << ui_.Where(*at) << '\n';
    return true;
}

bool DebugConsole::Delete(const Args& args) {
    if (args.empty()) {
        // With no argument every breakpoint is cleared, but only when Allowed permits the command;
        // otherwise nothing else happens here.
        if (Allowed(DebugCommand::ClearAllBreakpoints, "delete")) session_.ClearAllBreakpoints();
        return true;
    }
    if (args.size() != 1) return Error("usage: delete [FILE:LINE]");
    std::optional<EditorLine> at = Location(args[0]);
    if (!at) return true;
    // Only a marked line reaches the toggle below, so in Delete it can only remove a breakpoint.
    if (!(ui_.MarkersAt(at->path, at->line) & kMarkBreakpoints)) return Error("no breakpoint at " + ui_.Where(*at));
    if (!session_.ToggleBreakpointAt(*at)) failed_ = true;
    return true;
}

bool DebugConsole::Until(const Args& args) {
    if (args.size() != 1) return Error("usage: until LINE|FILE:LINE");
    std::optional<EditorLine> at = Location(args[0]);
    if (!at) return true;
    // The line is activated before the code check and the Allowed check, so this happens even when
    // the command then fails.
    ui_.Activate(at->path, at->line);
    if (session_.State() == DebugState::Debug && !session_.IsBreakpointLine(*at))
        return Error("no code at " + ui_.Where(*at));
    if (!Allowed(DebugCommand::RunToCursor, "until")) return true;
    // RunToCursor is given no location; in this method the target reaches the UI only through the
    // Activate call above.
    session_.RunToCursor();
    return true;
}

void DebugConsole::InfoBreakpoints() {
    for (const BreakpointEntry& e : session_.BreakpointDialogEntries()) {
        // Entries carry a 1-based line and an index into the project's files, so the line becomes
        // 0-based here and Where adds the 1 back when printing.
        EditorLine at{project_.Files()[static_cast<std::size_t>(e.fileIndex)], e.line - 1};
        std::cout << ui_.Where(at) << (e.enabled ? "" : " (disabled)") << '\n';
    }
    // Emulator breakpoints have only an address, printed as at least four hex digits with its
    // enabled state.
    for (const _BREAKPOINT& bp : session_.EmulatorBreakpoints())
        std::cout << Format("emulator: %04X%s", static_cast<unsigned>(bp.address), bp.enabled ? "" : " (disabled)") << '\n';
}

}  // namespace qx::cli
