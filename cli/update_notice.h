// The firmware update reminder of qxcli's downloads: the download runs Check after its version
// gate, as the IDE's does; when the reminder task finds newer firmware the notice is printed
// once the command ends, and the reminder's settings are stored for the IDE and the next run.
#pragma once

#include <atomic>
#include <memory>

#include "cli/cli.h"
#include "ide/emulator/firmware_update.h"

namespace qx::cli {

class UpdateNotice {
public:
    explicit UpdateNotice(const Context& ctx);
    // Waits for a running reminder task (at most as long as the IDE does), prints the notice
    // when it found newer firmware and stores the settings.
    ~UpdateNotice();
    UpdateNotice(const UpdateNotice&) = delete;
    UpdateNotice& operator=(const UpdateNotice&) = delete;

    // The hook of the download (ChipOperationHooks::updateCheck).
    void Check(CEmulator& emulator);

private:
    std::shared_ptr<std::atomic<bool>> newer_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<FirmwareUpdateReminder> reminder_;
    bool checked_ = false;
};

}  // namespace qx::cli
