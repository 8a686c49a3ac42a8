// DebugSession: debug mode after a download. It runs, halts and steps the program in the
// emulator, keeps the program counter on source lines, shows where the program stopped, and
// keeps the emulator's breakpoints in step with the project's. It is a state machine on the
// emulator's debug state (Edit, Debug, Running) driven by command handlers and by the ticks of
// two window timers that the owner delivers through OnTimer (the session says through its
// DebugSessionUi which timer to start with which period and when to stop it).
//
// Failures: a command whose emulator exchange fails leaves debugging (state Edit); a lost
// target (program counter 0xFFFFFFFE) shows text 10011 first. A breakpoint that cannot be set
// shows its box and is not listed. Handlers return nothing; the state tells what happened.
// Everything runs on the caller's (user-interface) thread; a tick never overlaps a command.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/host/host.h"
#include "ide/debuginfo/cdebugger_format.h"
#include "ide/emulator/cemulator.h"
#include "ide/emulator/debug_commands.h"
#include "ide/emulator/debug_session_ui.h"
#include "ide/project/cproject.h"

namespace qx {

// The kind of the last run command: what a stop on a line without source repeats.
enum class StepKind : uint8_t { Into = 0, Over = 1, Out = 2, Halt = 3 };

// One entry of the breakpoint dialog's list.
struct BreakpointEntry {
    bool enabled = true;
    int fileIndex = 0;
    int line = 1;  // 1-based
    std::string text;  // "'" + path + "'. " + line
    bool operator==(const BreakpointEntry&) const = default;
};

// A stepping routine gives up after this many steps without reaching a source line (a
// program without line information would otherwise be stepped for ever); in C code the poll
// then goes on with the same step, so the window stays responsive between rounds.
inline constexpr int kMaxStepsToSourceLine = 10000;

// While the program runs, an emulator that stops answering the poll is lost once it is gone
// from the bus, or when `polls` polls in a row or `ms` milliseconds went unanswered (whichever
// comes first): debugging is then left with text 10011, as for a lost target. The user's
// profile can set both ([Debug] LostEmulatorPolls, LostEmulatorMs).
struct LostEmulatorLimit {
    int polls = 3;
    int ms = 3000;
};

class DebugSession {
public:
    DebugSession(CEmulator& emulator, CProject& project, CDebuggerFormat& tables, Host& host, DebugSessionUi& ui);

    // The per-user settings key that keeps the debug views' visibility ("" keeps nothing).
    void SetProfileKey(std::string key) { profileKey_ = std::move(key); }
    // The most steps a stepping routine makes looking for a source line.
    void SetStepLimit(int steps) { stepLimit_ = steps; }
    // Replaces the profile's (or the default) limit of unanswered polls.
    void SetLostEmulatorLimit(LostEmulatorLimit limit) { lostLimit_ = limit; }

    DebugState State() const { return emu_.State(); }
    StepKind LastStepKind() const { return stepKind_; }
    std::optional<uint32_t> TemporaryBreakpoint() const { return temporary_; }
    // The program counter shown last (kept for the status bar).
    std::optional<uint32_t> ProgramCounter() const { return pc_; }

    // --- Commands (debug_commands.h gives the ids) ---
    bool IsEnabled(DebugCommand command) const;
    void Reset();
    void Run();
    void StepInto();
    void StepOver();
    void StepOut();
    void Halt();
    void Stop();
    void RunToCursor();
    // Toggle Breakpoint on the active editor's caret line.
    void ToggleBreakpoint();
    // The same for a line of a file (a click in the editor's breakpoint margin). False when
    // nothing changed.
    bool ToggleBreakpointAt(const EditorLine& at);
    void ClearAllBreakpoints();
    // The breakpoint dialog: its list, and OK with the list as the user left it.
    std::vector<BreakpointEntry> BreakpointDialogEntries() const;
    void ApplyBreakpointDialog(const std::vector<BreakpointEntry>& entries);

    // A tick of window timer 1 (target poll) or 2 (view refresh).
    void OnTimer(int id);

    // --- Entry and exit ---
    // After a successful download (which set the state Debug): `stateBefore` is the state
    // before the download; from Edit the views and the "DEBUG" layout are restored. Then every
    // document is redrawn and the target reset.
    void EnterAfterDownload(DebugState stateBefore);
    // Back to Edit: closes the listing, saves and hides the views, clears the current line.
    void LeaveDebugging();

    // --- Breakpoints ---
    // Whether a line of a project file has code (a valid breakpoint line).
    bool IsBreakpointLine(const EditorLine& at) const { return ValidLine(at); }
    // The emulator's breakpoint list (what a download sets again).
    const std::vector<_BREAKPOINT>& EmulatorBreakpoints() const { return breakpoints_; }
    // Rebuilds the list from the stored breakpoints and the editors' markers, moving each to
    // a valid line (one box per pass when any moved); in state Debug writes it to the emulator.
    void ResynchroniseBreakpoints();

    // --- Running to an address, showing the PC (also used by the commands above) ---
    bool RunToAddress(uint32_t address);
    bool RunToMain();
    // Reads the PC and shows it; false when it could not be read.
    bool ReadAndShowProgramCounter();
    void ShowProgramCounter(uint32_t pc);

    // Status bar texts: pane 3 (state), pane 4 (chip name), pane 6 ("PC: %04X" in Debug).
    std::string StateText() const;
    std::string ChipNameText() const;
    std::string PcText() const;

private:
    // Stepping routines (debug_stepping.cpp): true when the program counter reached a line.
    bool StepRoutine(StepKind kind);
    bool StepIntoRoutine(bool over);
    bool StepOutRoutine();
    bool HaltRoutine();
    bool StepToSourceLine(uint32_t pc, bool over = false);
    bool TargetLost(uint32_t pc);
    void RunStepCommand(StepKind kind);
    bool RepeatLastStep();

    // Showing the PC (debug_show_pc.cpp).
    bool ShowSourceLine(uint32_t pc);
    void ShowNoSourceLine(uint32_t pc);
    void ShowResetOrListing(uint32_t pc);
    bool IsCProject() const;
    fs::path ProjectListing() const;

    // Breakpoints (debug_breakpoints.cpp).
    bool ValidLine(const EditorLine& at, uint32_t* address = nullptr) const;
    int FileIndexOf(const std::string& path) const;
    std::string FilePath(int fileIndex) const;
    void AddToList(_BREAKPOINT bp);
    void RemoveFromList(uint32_t address);
    void ClearListedInEmulator();
    void SetListedInEmulator();
    std::optional<int> NextValidLine(int fileIndex, int line) const;
    void ResyncStored(bool& boxShown);
    void ResyncMarkers(bool& boxShown);
    void OneTimeBox(bool& boxShown);
    bool AnyBreakpoint() const;

    void StartTimer(int id, int periodMs) { ui_.StartTimer(id, periodMs); }
    void PollTick();
    bool EmulatorLost(std::chrono::steady_clock::time_point pollStart);
    LostEmulatorLimit LostLimitInForce() const;
    void RefreshTick();
    void EnterViews();
    void SaveAndHideViews();

    CEmulator& emu_;
    CProject& project_;
    CDebuggerFormat& tables_;
    Host& host_;
    DebugSessionUi& ui_;
    std::string profileKey_;
    StepKind stepKind_ = StepKind::Into;
    std::optional<uint32_t> temporary_;
    std::vector<_BREAKPOINT> breakpoints_;
    std::optional<uint32_t> pc_;
    int stepLimit_ = kMaxStepsToSourceLine;
    std::optional<LostEmulatorLimit> lostLimit_;
    int unanswered_ = 0;  // polls in a row without an answer
    std::chrono::steady_clock::time_point firstUnanswered_{};
};

}  // namespace qx
