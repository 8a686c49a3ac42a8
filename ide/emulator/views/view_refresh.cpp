#include "ide/emulator/views/view_refresh.h"

namespace qx {

uint32_t ExpandRefreshRequest(uint32_t request) {
    constexpr uint32_t kViews = kRefreshMemory | kRefreshRegisters | kRefreshStack | kRefreshWatch;
    return request & kRefreshAll ? kViews : request & kViews;
}

DebugViews::DebugViews(CEmulator& emulator, CDevice& device, Host& host,
                       const std::array<std::vector<_WATCH>, kWatchTabs>& watches)
    : emu_(emulator),
      device_(device),
      host_(host),
      watches_(watches),
      registers_(emulator, device),
      stack_(emulator, device, host),
      memory_(emulator, device),
      watch_(emulator, device) {
    Reset();
}

void DebugViews::Reset() {
    memory_.Reset();
    registers_.Rebuild();
    stack_.Rebuild();
}

// The bytes every view named by `bits` will read, read ahead in as few commands as the protocol
// allows; the views are then served from them. Nothing is kept when the read fails: the views
// then read (and report) on their own.
void DebugViews::ReadAhead(uint32_t bits, std::vector<MemoryRange> ranges) {
    auto add = [&](std::vector<MemoryRange> more) { ranges.insert(ranges.end(), more.begin(), more.end()); };
    if (bits & kRefreshRegisters && visible.registers) add(registers_.ReadRanges());
    if (bits & kRefreshStack && visible.stack) add(stack_.ReadRanges());
    if (bits & kRefreshMemory && visible.memory) add(memory_.ReadRanges());
    if (bits & kRefreshWatch && visible.watch) add(watch_.ReadRanges(watches_[watch_.Current()]));
    if (!ranges.empty()) emu_.ReadAhead(ranges);
}

void DebugViews::ReadAheadAfterHalt(uint32_t request) {
    if (emu_.State() == DebugState::Running || device_.registerGroups.empty() || device_.registerGroups[0].registers.empty())
        return;
    const _GUI_REGISTER& pc = device_.registerGroups[0].registers[0];
    bool mine = !emu_.IsOpen();
    if (mine && emu_.Open() != 0) return;
    ReadAhead(ExpandRefreshRequest(request), {{pc.address, 2}});  // the PC read: 2 bytes
    if (mine) emu_.Close();
}

uint32_t DebugViews::Refresh(uint32_t request) {
    uint32_t bits = ExpandRefreshRequest(request), done = 0;
    if (emu_.State() != DebugState::Running) {
        // One opening for all of them (a view that finds none opens its own).
        bool mine = !emu_.IsOpen() && emu_.Open() == 0;
        if (emu_.IsOpen()) ReadAhead(bits);
        if (bits & kRefreshRegisters && visible.registers && registers_.Refresh() == 0) done |= kRefreshRegisters;
        if (bits & kRefreshStack && visible.stack && stack_.Refresh() == 0) done |= kRefreshStack;
        if (bits & kRefreshMemory && visible.memory && memory_.Refresh() == 0) done |= kRefreshMemory;
        if (bits & kRefreshWatch && visible.watch && watch_.Refresh(watches_[watch_.Current()]) == 0) done |= kRefreshWatch;
        emu_.DropReadAhead();
        if (mine) emu_.Close();
    }
    if (onStatusBar) onStatusBar();
    return done;
}

// A write that reached the emulator (whatever its status) changed what the views show.
int DebugViews::AfterEdit(int rc) {
    if (rc != kViewRefused && rc != kEmuFailed) Refresh(kRefreshAfterEdit);
    return rc;
}

int DebugViews::WriteRegister(std::size_t row, std::string_view hexText) {
    return AfterEdit(registers_.WriteHex(row, hexText));
}

int DebugViews::WriteMemoryCell(MemoryGrid grid, uint32_t cell, std::string_view hexText) {
    return AfterEdit(memory_.WriteCell(grid, cell, hexText));
}

int DebugViews::WriteWatch(std::size_t row, std::string_view text) { return AfterEdit(watch_.WriteValue(row, text)); }

void DebugViews::SetHexDisplay(bool hex) {
    watch_.SetHexDisplay(hex);
    Refresh(kRefreshWatch);
}

int DebugViews::SaveEeprom(const fs::path& path) { return SaveEepromFile(emu_, device_, host_, path); }

int DebugViews::OpenEeprom(const fs::path& path) {
    int rc = OpenEepromFile(emu_, device_, host_, path);
    if (rc != kViewRefused) Refresh(kRefreshMemory);
    return rc;
}

}  // namespace qx
