// Showing the program counter: its source line in an editor, or for C code without a line the
// run on to main after a reset, the repetition of the last step, or the listing line.
#include "ide/emulator/debug_session.h"

namespace qx {
namespace {

constexpr uint8_t kChipSeriesWithHighReset = 0x22;  // also resets to 0x3FFC (third option, bit 7)
constexpr uint32_t kHighResetAddress = 0x3FFC;
constexpr uint8_t kCTypeXc8Pic18 = 3;

// A chip whose configuration words select no reset vector starts at address 0.
bool IsResetOf(const CDevice& device, uint32_t pc) {
    if (device.IsResetAddress(pc)) return true;
    for (const auto& word : device.option.words)
        for (const auto& item : word.items)
            if (item.resetBit == 1) return false;
    return pc == 0;
}

}  // namespace

bool DebugSession::IsCProject() const { return project_.Settings().projectType == kCProject; }

fs::path DebugSession::ProjectListing() const { return project_.OutputDir() / (project_.Name() + ".lst"); }

bool DebugSession::ReadAndShowProgramCounter() {
    if (emu_.ReadPc() != 0) return false;
    ShowProgramCounter(project_.Device().registerGroups[0].registers[0].value);
    return true;
}

void DebugSession::ShowProgramCounter(uint32_t pc) {
    pc_ = pc;
    ui_.ClearMarkers(kMarkCurrent);
    if (!ShowSourceLine(pc)) ShowNoSourceLine(pc);
}

bool DebugSession::ShowSourceLine(uint32_t pc) {
    SourceLine at = tables_.FindLine(pc);
    std::string path = FilePath(at.file);
    if (at.line < 1 || path.empty()) return false;
    StartTimer(kRefreshTimer, kRefreshDelayMs);
    ui_.ShowCurrentLine({path, at.line - 1});
    return true;
}

void DebugSession::ShowNoSourceLine(uint32_t pc) {
    if (!IsCProject()) {
        ui_.RefreshViews(kRefreshAllViews);
        ui_.RefreshStatusBar();
        return;
    }
    const CDevice& device = project_.Device();
    if (device.id.cType == kCTypeXc8Pic18) return ShowResetOrListing(pc);
    bool reset = pc == 0;
    if (device.id.chipSeries == kChipSeriesWithHighReset && (device.WordValue(2) & 0x80) && pc == kHighResetAddress)
        reset = true;
    if (reset) {
        RunToMain();
    } else if (tables_.IsCodeAddress(pc)) {
        if (stepKind_ == StepKind::Halt) return;
        if (RepeatLastStep()) {
            StartTimer(kPollTimer, kPollAfterStepMs);
        } else {
            ui_.ClearMarkers(kMarkCurrent);
        }
    } else {
        LeaveDebugging();
    }
}

// XC8 PIC18-mode code: the reset addresses that the chip's configuration selects run on to
// main; other code is shown in the project's listing.
void DebugSession::ShowResetOrListing(uint32_t pc) {
    if (IsResetOf(project_.Device(), pc)) {
        RunToMain();
        return;
    }
    if (!tables_.IsCodeAddress(pc)) return LeaveDebugging();
    fs::path listing = ProjectListing();
    int line = CDebuggerFormat::FindListingLine(listing, pc);
    if (line < 0) {
        ui_.RefreshViews(kRefreshAllViews);
        ui_.RefreshStatusBar();
        return;
    }
    ui_.ShowListingLine({listing.string(), line});
    StartTimer(kRefreshTimer, kRefreshDelayMs);
}

}  // namespace qx
