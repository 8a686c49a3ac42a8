// The session's command handlers, its two timers, and entering and leaving debug mode.
#include "ide/emulator/debug_session.h"

#include "common/platform/profile.h"
#include "common/text/text.h"

namespace qx {
namespace {

// Profile section that holds the four view flags, one integer key per view.
constexpr const char* kViewSection = "DebugWindows";

// A missing key reads as 0, so a profile that was never written shows no debug view.
DebugViewSet ReadViewSettings(const UserProfile& profile) {
    DebugViewSet v;
    v.memory = profile.GetInt(kViewSection, "MemoryBar", 0) != 0;
    v.registers = profile.GetInt(kViewSection, "RegisterBar", 0) != 0;
    v.watch = profile.GetInt(kViewSection, "WatchBar", 0) != 0;
    v.stack = profile.GetInt(kViewSection, "StackBar", 0) != 0;
    return v;
}

// Only sets the keys; the caller must Save the profile for them to persist.
void WriteViewSettings(UserProfile& profile, const DebugViewSet& v) {
    profile.SetInt(kViewSection, "MemoryBar", v.memory);
    profile.SetInt(kViewSection, "RegisterBar", v.registers);
    profile.SetInt(kViewSection, "WatchBar", v.watch);
    profile.SetInt(kViewSection, "StackBar", v.stack);
}

}  // namespace

DebugSession::DebugSession(CEmulator& emulator, CProject& project, CDebuggerFormat& tables, Host& host,
                           DebugSessionUi& ui)
    : emu_(emulator), project_(project), tables_(tables), host_(host), ui_(ui) {}

// Builds the snapshot afresh on each call; caretOnValidLine stays false when no editor is active,
// because of the short-circuit.
bool DebugSession::IsEnabled(DebugCommand command) const {
    DebugCommandContext c;
    c.state = State();
    c.projectOpen = project_.IsOpen();
    c.projectHasFiles = project_.FileCount() > 0;
    std::optional<EditorLine> active = ui_.ActiveEditor();
    c.activeWindowIsEditor = active.has_value();
    c.caretOnValidLine = active && ValidLine(*active);
    c.anyBreakpoint = AnyBreakpoint();
    return DebugCommandEnabled(command, c);
}

// --- Run commands ---

void DebugSession::Reset() {
    // A failed reset leaves debugging; on success the last step kind becomes Into, so a stop in C
    // code without a line repeats Step Into.
    if (emu_.Reset() != 0) return LeaveDebugging();
    stepKind_ = StepKind::Into;
    StartTimer(kPollTimer, kPollAfterStepMs);
}

void DebugSession::Run() {
    ui_.ClearMarkers(kMarkPosition);
    // The state becomes Running only once the emulator has accepted the run.
    if (emu_.Run() != 0) return LeaveDebugging();
    emu_.SetState(DebugState::Running);
    StartTimer(kPollTimer, kPollAfterRunMs);
}

void DebugSession::RunStepCommand(StepKind kind) {
    ui_.ClearMarkers(kMarkPosition);
    // stepKind_ is recorded only after a successful step, because RepeatLastStep later repeats
    // exactly this kind.
    if (!StepRoutine(kind)) return LeaveDebugging();
    stepKind_ = kind;
    StartTimer(kPollTimer, kPollAfterStepMs);
}

void DebugSession::StepInto() { RunStepCommand(StepKind::Into); }
void DebugSession::StepOver() { RunStepCommand(StepKind::Over); }
void DebugSession::StepOut() { RunStepCommand(StepKind::Out); }

void DebugSession::Halt() {
    if (!HaltRoutine()) {
        // Nothing answers any more: reading the PC would only add a second box.
        LeaveDebugging();
        return;
    }
    // Kind Halt makes a stop without a source line stay where it is instead of stepping on.
    stepKind_ = StepKind::Halt;
    StartTimer(kPollTimer, kPollAfterStepMs);
    ReadAndShowProgramCounter();
    ui_.RefreshViews(kRefreshAllViews);
}

void DebugSession::Stop() {
    ui_.StopTimer(kPollTimer);
    // The halt's result is ignored, since debugging is left either way.
    HaltRoutine();
    LeaveDebugging();
}

void DebugSession::RunToCursor() {
    ui_.ClearMarkers(kMarkPosition);
    // Position markers are cleared even while running, but nothing else happens then.
    if (State() == DebugState::Running) return;
    std::optional<EditorLine> at = ui_.ActiveEditor();
    uint32_t address = 0;
    // The address is filled in only for a valid line, so an invalid caret line runs nothing.
    if (at && ValidLine(*at, &address)) RunToAddress(address);
}

bool DebugSession::RunToAddress(uint32_t address) {
    // The user's breakpoints are removed from the emulator so that only the temporary one stops
    // the run; PollTick restores them after the stop.
    ClearListedInEmulator();
    if (emu_.SetBreakpoint(address) != 0) {
        host_.Error(Text("session.set_breakpoint_error"), Text("common.error_caption"));
        SetListedInEmulator();  // the user's breakpoints stay in force
        return false;
    }
    // Kept so that PollTick can clear this address from the emulator once the target halts.
    temporary_ = address;
    if (emu_.Run() != 0) {
        LeaveDebugging();
        return false;
    }
    emu_.SetState(DebugState::Running);
    StartTimer(kPollTimer, kPollAfterRunToMs);
    return true;
}

bool DebugSession::RunToMain() {
    std::optional<uint32_t> main = tables_.MainAddress();
    if (!main) return false;
    return RunToAddress(*main);
}

// --- Timers ---

void DebugSession::OnTimer(int id) {
    // Edit means debugging ended, so the stale timer is stopped instead of polling a target that
    // is no longer debugged.
    if (State() == DebugState::Edit) {  // a tick still queued when debugging ended
        ui_.StopTimer(id);
        return;
    }
    if (id == kPollTimer) PollTick();
    if (id == kRefreshTimer) RefreshTick();
}

void DebugSession::PollTick() {
    uint32_t value = 0;
    auto pollStart = std::chrono::steady_clock::now();
    uint8_t status = emu_.QueryTarget(value);
    bool unanswered = status == kEmuUnreachable;
    // Any answer resets the count, so only polls left unanswered in a row move toward the lost
    // limit.
    if (!unanswered) unanswered_ = 0;
    // A lost session has two causes: the emulator is silent past its limit, or it answers but
    // reports the lost-target value as the program counter.
    if ((unanswered && EmulatorLost(pollStart)) || (!unanswered && value == kEmuTargetLost)) {
        unanswered_ = 0;
        ui_.StopTimer(kPollTimer);
        LeaveDebugging();
        host_.MessageBox({Text("ide.10011"), "", MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    if (status & kEmuRunBit) return;  // still running (or not answering for now): keep polling
    ui_.StopTimer(kPollTimer);
    // The temporary breakpoint is cleared before the user's list goes back in, so the emulator
    // never holds both.
    if (temporary_) {
        emu_.ClearBreakpoint(*temporary_);
        temporary_.reset();
        SetListedInEmulator();
    }
    emu_.SetState(DebugState::Debug);
    // Per the interface, this comes before the PC read so that the views' data and the PC arrive
    // together.
    ui_.ReadViewsAhead();
    ReadAndShowProgramCounter();
}

void DebugSession::RefreshTick() {
    // The refresh timer is one-shot, so it stops itself before refreshing.
    ui_.StopTimer(kRefreshTimer);
    ui_.RefreshStatusBar();
    ui_.RefreshViews(kRefreshAllViews);
}

// --- Entering and leaving ---

void DebugSession::EnterAfterDownload(DebugState stateBefore) {
    // Views and the layout are restored only when coming from Edit; Reset then starts the poll.
    if (stateBefore == DebugState::Edit) EnterViews();
    emu_.SetState(DebugState::Debug);
    ui_.RefreshDocuments();
    Reset();
}

void DebugSession::EnterViews() {
    DebugViewSet views;
    // With no profile key, the default set keeps every view hidden.
    if (!profileKey_.empty()) views = ReadViewSettings(UserProfile(profileKey_));
    ui_.ShowDebugViews(views);
    ui_.ApplyLayout(kDebugLayoutName);
}

void DebugSession::SaveAndHideViews() {
    DebugViewSet shown = ui_.DebugViewsShown();
    if (!profileKey_.empty()) {
        UserProfile profile(profileKey_);  // read afresh so other settings survive
        WriteViewSettings(profile, shown);
        // A failed save is only reported in the debug output; leaving still goes on.
        if (Status st = profile.Save(); !st) host_.Output(OutputList::Debug, st.message());
    }
    ui_.SaveLayout(kDebugLayoutName);
    ui_.ShowDebugViews(DebugViewSet{});
}

void DebugSession::LeaveDebugging() {
    // A timer left running would poll a target that is no longer debugged.
    ui_.StopTimer(kPollTimer);
    ui_.StopTimer(kRefreshTimer);
    // From here on, OnTimer stops any tick that is still queued.
    emu_.SetState(DebugState::Edit);
    temporary_.reset();
    // Closes the project's listing, the project name with .lst in the output directory, which
    // ShowResetOrListing may have opened.
    ui_.CloseDocuments(ProjectListing().string());
    ui_.RefreshDocuments();
    SaveAndHideViews();
    ui_.ClearMarkers(kMarkCurrent);
    ui_.RefreshStatusBar();
}

// --- Status bar ---

std::string DebugSession::StateText() const { return DebugStateName(State()); }

std::string DebugSession::ChipNameText() const {
    return TextF("session.chip_name", Text("ide.10021").c_str(), project_.Device().deviceName.c_str());
}

std::string DebugSession::PcText() const {
    // pc_ is not cleared when debugging ends, so the state check hides a stale value behind three
    // blank characters.
    if (State() != DebugState::Debug || !pc_) return "   ";
    return TextF("session.pc", static_cast<unsigned>(*pc_));
}

}  // namespace qx
