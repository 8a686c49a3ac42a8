// The debug state kept with the emulator object, and the emulator's own breakpoint record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

// Edit: no debugging, chip operations allowed. Debug: program downloaded and halted.
// Running: the program runs (also while a step is being completed).
enum class DebugState : uint8_t { Edit = 0, Debug = 1, Running = 3 };

// The status-bar text of a state: "Edit", "Debug", "Running".
const char* DebugStateName(DebugState state);

// A breakpoint as the emulator holds it: a code address and whether it is enabled.
struct _BREAKPOINT {
    uint32_t address = 0;
    uint8_t enabled = 1;
    bool operator==(const _BREAKPOINT&) const = default;
};

inline constexpr std::size_t kMaxEmulatorBreakpoints = 32;

}  // namespace qx
