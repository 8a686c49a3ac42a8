// The debug views together: the refresh request (a bit set naming the views to read), which
// views are visible, the Running rule, and the edits that refresh registers, memory and watches
// afterwards. Plain data for any front end: a window model or a console printer reads the rows.
//
// Refresh returns the bits of the views it read without a failure; nothing is read while the
// debug state is Running or for a view that is hidden. The edit functions return what the view's
// write returned (see each view).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "common/device/cdevice.h"
#include "common/host/host.h"
#include "ide/emulator/cemulator.h"
#include "ide/emulator/views/eeprom_file.h"
#include "ide/emulator/views/memory_view.h"
#include "ide/emulator/views/register_view.h"
#include "ide/emulator/views/stack_view.h"
#include "ide/emulator/views/watch_view.h"

namespace qx {

inline constexpr uint32_t kRefreshMemory = 0x1;
inline constexpr uint32_t kRefreshRegisters = 0x2;
inline constexpr uint32_t kRefreshStack = 0x4;
inline constexpr uint32_t kRefreshWatch = 0x100;
inline constexpr uint32_t kRefreshAll = 0x10000;  // all four views
inline constexpr uint32_t kRefreshAfterEdit = kRefreshMemory | kRefreshRegisters | kRefreshWatch;  // 0x103

// The bits a request stands for: kRefreshAll -> the four view bits; other bits are ignored.
uint32_t ExpandRefreshRequest(uint32_t request);

struct ViewVisibility {
    bool registers = true;
    bool stack = true;
    bool memory = true;
    bool watch = true;
};

class DebugViews {
public:
    // `watches` are the project's three watch lists (read at every watch refresh).
    DebugViews(CEmulator& emulator, CDevice& device, Host& host,
               const std::array<std::vector<_WATCH>, kWatchTabs>& watches);

    RegisterView& Registers() { return registers_; }
    StackView& Stack() { return stack_; }
    MemoryView& Memory() { return memory_; }
    WatchView& Watch() { return watch_; }

    ViewVisibility visible;
    // Called after every refresh request, whatever was read (the status bar).
    std::function<void()> onStatusBar;

    // After a chip change: grids resized, rows rebuilt from the model, nothing read.
    void Reset();
    // Reads the visible views named by `request` unless the target runs.
    uint32_t Refresh(uint32_t request);
    // Just after a halt: reads ahead what the visible views named by `request` will show and the
    // PC, which the session reads next; the next Refresh (or any other command) drops the bytes.
    void ReadAheadAfterHalt(uint32_t request);

    // Edits; a write that reached the emulator refreshes registers, memory and watches.
    int WriteRegister(std::size_t row, std::string_view hexText);
    int WriteMemoryCell(MemoryGrid grid, uint32_t cell, std::string_view hexText);
    int WriteWatch(std::size_t row, std::string_view text);
    // "Hexadecimal Display": switches the watch values' base and refreshes the watch view.
    void SetHexDisplay(bool hex);
    // EEPROM data files; opening refreshes the memory view.
    int SaveEeprom(const fs::path& path);
    int OpenEeprom(const fs::path& path);

private:
    int AfterEdit(int rc);
    void ReadAhead(uint32_t bits, std::vector<MemoryRange> ranges = {});

    CEmulator& emu_;
    CDevice& device_;
    Host& host_;
    const std::array<std::vector<_WATCH>, kWatchTabs>& watches_;
    RegisterView registers_;
    StackView stack_;
    MemoryView memory_;
    WatchView watch_;
};

}  // namespace qx
