// The common prologue and epilogue of the chip operations.
#include "ide/emulator/chip_operation_runner.h"

#include "common/settings/settings.h"
#include "common/text/text.h"
#include "ide/build/code_generator.h"
#include "ide/debuginfo/debug_records.h"
#include "ide/emulator/chip_image_check.h"

namespace qx {
namespace {

struct OperationTexts {
    const char* state;       // the state pane while it runs
    const char* failureBox;  // the box after a failure (nullptr: none)
};

OperationTexts TextsOf(ChipOperation op) {
    switch (op) {
        case ChipOperation::Download: return {"chipops.state_download", "chipops.download_project_failed"};
        case ChipOperation::Program: return {"chipops.state_program", "ide.10013"};
        case ChipOperation::Verify: return {"chipops.state_verify", nullptr};
        case ChipOperation::BlankCheck: return {"chipops.state_blank", nullptr};
        case ChipOperation::Erase: return {"chipops.state_erase", "ide.10014"};
    }
    return {"chipops.state_program", nullptr};
}

// Busy state for the lifetime of the object.
class BusyScope {
public:
    explicit BusyScope(const std::function<void(bool)>& busy) : busy_(busy) {
        if (busy_) busy_(true);
    }
    ~BusyScope() {
        if (busy_) busy_(false);
    }

private:
    const std::function<void(bool)>& busy_;
};

}  // namespace

std::vector<uint8_t> ProgramImageOf(const CDebuggerFormat& debugInfo, const CDevice& device) {
    std::vector<uint8_t> image = debugInfo.ProgramImage();
    image.resize(2 * static_cast<std::size_t>(std::max(device.rom.size, 0)), 0xFF);
    return image;
}

// A project whose chip could not be loaded holds the fallback description: no chip is selected.
bool ChipOperationRunner::DeviceSelected() const {
    const CDevice& device = project_.Device();
    return project_.IsOpen() && !device.catalogueName.empty() && !EqualsNoCase(device.catalogueName, "NoDev");
}

bool ChipOperationRunner::Run(ChipOperation op, const std::vector<_BREAKPOINT>& breakpoints) {
    if (!DeviceSelected()) {
        host_.Info(Text("chipops.select_device"));
        return false;
    }
    BusyScope busy(hooks.busy);
    if (op == ChipOperation::Download && !PrepareDownload()) return false;
    BuildInputs inputs = MakeBuildInputs(project_);
    if (!debugInfo_.Load(DebugProjectOf(inputs))) return false;
    if (Status fits = CheckImageFitsChip(debugInfo_.HexData(), project_.Device(), ToolChainOf(inputs)); !fits) {
        host_.Error(fits.message(), Text("common.error_caption"));
        return false;
    }
    const std::vector<uint8_t> image = ProgramImageOf(debugInfo_, project_.Device());
    host_.StatusText(Text(TextsOf(op).state));
    bool ok = Execute(op, image, breakpoints);
    Finish(op, ok);
    return ok;
}

// Saves the open files, shows the output pane and builds when the project is not up to date.
bool ChipOperationRunner::PrepareDownload() {
    if (hooks.saveAll) hooks.saveAll();
    if (hooks.showOutput) hooks.showOutput();
    if (hooks.build) return hooks.build() == 0;
    auto settings = ReadSettings(project_.InstallFolder());
    CCodeGenerator generator(host_, project_.InstallFolder());
    return generator.IncrementalBuild(project_, settings ? settings->cfg : ChipCfg{}) == 0;
}

bool ChipOperationRunner::Execute(ChipOperation op, const std::vector<uint8_t>& image,
                                  const std::vector<_BREAKPOINT>& breakpoints) {
    ChipOperations ops(emu_, project_.Device(), host_);
    ops.updateCheck = hooks.updateCheck;
    ops.pause = hooks.pause;
    switch (op) {
        case ChipOperation::Download: return ops.Download(image, breakpoints);
        case ChipOperation::Program: return ops.Program(image);
        case ChipOperation::Verify: return ops.Verify(image);
        case ChipOperation::BlankCheck: return ops.BlankCheck(image);
        case ChipOperation::Erase: return ops.Erase(image);
    }
    return false;
}

// Hides the progress bar; after a failure the state is Edit and the operation's box follows.
void ChipOperationRunner::Finish(ChipOperation op, bool ok) {
    host_.ProgressRange(0, 0);
    if (!ok) emu_.SetState(DebugState::Edit);
    host_.StatusText(DebugStateName(emu_.State()));
    if (!ok && TextsOf(op).failureBox) host_.Error(Text(TextsOf(op).failureBox), Text("common.error_caption"));
}

}  // namespace qx
