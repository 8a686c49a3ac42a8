// The stepping routines: every one keeps stepping until the program counter lies on a source
// line, so that a stop always has a line to show.
#include "common/text/text.h"
#include "ide/emulator/debug_session.h"

namespace qx {
namespace {

constexpr uint32_t kNoProgramCounter = 0xFFFFFFFF;  // QueryStatus: nothing to search from

}  // namespace

// A lost target (runaway or chip gone) goes into the output pane; the routine then fails.
bool DebugSession::TargetLost(uint32_t pc) {
    if (pc != kEmuTargetLost) return false;
    host_.Output(OutputList::Debug, Text("ide.10011"));
    return true;
}

// Inside an opening: steps until the program counter has a source line. Step Over keeps
// stepping over, so calls made from code without lines are not entered.
bool DebugSession::StepToSourceLine(uint32_t pc, bool over) {
    for (int steps = 0; tables_.FindLine(pc).line < 0 && steps < stepLimit_; ++steps) {
        if (over) {
            emu_.StepOver(pc);  // a failed transfer reports the lost-target value
        } else {
            emu_.StepInto(pc);
        }
        if (TargetLost(pc)) return false;
    }
    return true;
}

bool DebugSession::StepIntoRoutine(bool over) {
    if (emu_.Open() != 0) return false;
    uint32_t pc = kEmuTargetLost;
    if (over) {
        emu_.StepOver(pc);
    } else {
        emu_.StepInto(pc);
    }
    bool ok = !TargetLost(pc) && StepToSourceLine(pc, over);
    emu_.SetState(DebugState::Running);
    emu_.Close();
    return ok;
}

bool DebugSession::StepOutRoutine() {
    if (emu_.StepOut() != 0) return false;
    uint32_t pc = kNoProgramCounter;
    emu_.QueryTarget(pc);
    if (TargetLost(pc)) return false;
    bool ok = true;
    if (pc != kNoProgramCounter) {
        if (emu_.Open() != 0) return false;
        ok = StepToSourceLine(pc);
        emu_.Close();
    }
    emu_.SetState(DebugState::Running);
    return ok;
}

bool DebugSession::HaltRoutine() {
    if (emu_.Halt() != 0) return false;
    uint32_t pc = kNoProgramCounter;
    if (emu_.QueryTarget(pc) == kEmuUnreachable || TargetLost(pc)) return false;
    if (emu_.Open() != 0) return false;
    bool ok = StepToSourceLine(pc);
    emu_.Close();
    emu_.SetState(DebugState::Debug);
    return ok;
}

bool DebugSession::StepRoutine(StepKind kind) {
    switch (kind) {
        case StepKind::Into: return StepIntoRoutine(false);
        case StepKind::Over: return StepIntoRoutine(true);
        case StepKind::Out: return StepOutRoutine();
        case StepKind::Halt: return HaltRoutine();
    }
    return false;
}

// A stop in C code without a source line: the last step goes on (a halt stays where it is).
bool DebugSession::RepeatLastStep() {
    if (stepKind_ == StepKind::Halt) return true;
    return StepRoutine(stepKind_);
}

}  // namespace qx
