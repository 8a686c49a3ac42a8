// The menu handlers of the chip operations without their menus: what every programmer
// operation and the download do around the operation itself (ChipOperations). With no chip
// selected a notice and nothing else; otherwise busy state on, for a download the up-to-date
// build, the build outputs loaded into the debug tables, the state text and the progress bar,
// the operation on the program image, then the failure box of the operation.
//
// Result: true when the operation succeeded. A failed build or an unreadable build output (the
// debug tables show their own box) ends it before it starts. The progress bar is "hidden" by
// setting an empty range (ProgressRange(0, 0)).
#pragma once

#include <functional>
#include <vector>

#include "common/host/host.h"
#include "ide/debuginfo/cdebugger_format.h"
#include "ide/emulator/cemulator.h"
#include "ide/emulator/chip_operations.h"
#include "ide/project/cproject.h"

namespace qx {

enum class ChipOperation { Download, Program, Verify, BlankCheck, Erase };

// What the window around the operations does; every hook may be left empty.
struct ChipOperationHooks {
    std::function<void(bool on)> busy;  // the busy cursor
    std::function<void()> saveAll;      // download: every modified editor document saved
    std::function<void()> showOutput;   // download: the output pane shown
    // Download: Build's up-to-date test and build; 0 when the project is built. Empty: a build
    // of the project with the installation's system settings.
    std::function<int()> build;
    std::function<void()> updateCheck;  // download: the firmware update reminder check
    std::function<void(int ms)> pause;  // the operations' pauses (empty: sleep)
};

// The program image of a project: ROM Size x 2 bytes, 0xFF where the HEX image sets nothing.
std::vector<uint8_t> ProgramImageOf(const CDebuggerFormat& debugInfo, const CDevice& device);

class ChipOperationRunner {
public:
    ChipOperationRunner(CProject& project, CEmulator& emulator, CDebuggerFormat& debugInfo, Host& host)
        : project_(project), emu_(emulator), debugInfo_(debugInfo), host_(host) {}

    // Runs `op`; a download sets every breakpoint of `breakpoints` again.
    bool Run(ChipOperation op, const std::vector<_BREAKPOINT>& breakpoints = {});

    ChipOperationHooks hooks;

private:
    bool DeviceSelected() const;
    bool PrepareDownload();
    bool Execute(ChipOperation op, const std::vector<uint8_t>& image, const std::vector<_BREAKPOINT>& breakpoints);
    void Finish(ChipOperation op, bool ok);

    CProject& project_;
    CEmulator& emu_;
    CDebuggerFormat& debugInfo_;
    Host& host_;
};

}  // namespace qx
