/*
 * Gives the status-bar name of a debug state; Edit, and any value outside the enumerators, yields
 * "Edit".
 */
#include "ide/emulator/debug_state.h"

namespace qx {

const char* DebugStateName(DebugState state) {
    switch (state) {
        case DebugState::Debug: return "Debug";
        case DebugState::Running: return "Running";
        case DebugState::Edit: break;
    }
    return "Edit";
}

}  // namespace qx
