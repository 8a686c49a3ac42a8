/*
 * Decides whether each Debug menu or toolbar command is enabled, as a pure function of one
 * DebugCommandContext snapshot. A value outside the listed commands falls through to false.
 */
#include "ide/emulator/debug_commands.h"

namespace qx {

bool DebugCommandEnabled(DebugCommand command, const DebugCommandContext& c) {
    const bool withFiles = c.projectOpen && c.projectHasFiles;
    const bool debug = c.state == DebugState::Debug;
    const bool running = c.state == DebugState::Running;
    switch (command) {
        case DebugCommand::Download:
        case DebugCommand::ProgrammerOrBuild: return withFiles;
        case DebugCommand::Reset:
        case DebugCommand::Run:
        case DebugCommand::StepInto:
        case DebugCommand::StepOver:
        case DebugCommand::StepOut:
        case DebugCommand::ClearWatchList: return debug;
        case DebugCommand::Halt: return running;
        // Stop is enabled in both Debug and Running, while Halt needs Running and the step
        // commands need Debug.
        case DebugCommand::Stop: return c.state != DebugState::Edit;
        case DebugCommand::BreakpointDialog:
        case DebugCommand::ClearMemory: return !running && withFiles;
        // With no editor active, Run to Cursor depends on the state alone; with an editor active,
        // its caret must also be on a breakpoint line.
        case DebugCommand::RunToCursor: return debug && (!c.activeWindowIsEditor || c.caretOnValidLine);
        case DebugCommand::ToggleBreakpoint: return debug && c.activeWindowIsEditor && c.caretOnValidLine;
        case DebugCommand::ClearAllBreakpoints: return c.projectOpen && !running && c.anyBreakpoint;
    }
    return false;
}

}  // namespace qx
