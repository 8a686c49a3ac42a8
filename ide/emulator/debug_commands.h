// The commands of the "Debug" menu and toolbar that the debug session serves, with their
// command ids, and when each is enabled. Pure rules over a snapshot of the session; nothing
// here fails.
#pragma once

#include "ide/emulator/debug_state.h"

namespace qx {

enum class DebugCommand : int {
    Download = 32818,
    ClearMemory = 32823,
    Reset = 32824,
    Run = 32825,
    Stop = 32826,
    Halt = 32827,
    StepInto = 32828,
    StepOver = 32829,
    StepOut = 32830,
    BreakpointDialog = 32831,
    ClearAllBreakpoints = 32832,
    RunToCursor = 32833,
    ToggleBreakpoint = 32839,
    ClearWatchList = 32842,  // "Clear all" of the watch view
    // The four programmer commands and the build commands share the rule of Download.
    ProgrammerOrBuild = 0,
};

// What the rules look at.
struct DebugCommandContext {
    DebugState state = DebugState::Edit;
    bool projectOpen = false;
    bool projectHasFiles = false;
    bool activeWindowIsEditor = false;
    bool caretOnValidLine = false;  // the active editor's caret line is a valid breakpoint line
    bool anyBreakpoint = false;     // in the emulator list, the stored list or an editor marker
};

bool DebugCommandEnabled(DebugCommand command, const DebugCommandContext& context);

}  // namespace qx
