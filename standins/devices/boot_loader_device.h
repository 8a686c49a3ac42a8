// A device with a boot loader in front of its application (the emulator or the writer).
//
// After power-up (start, or attach after being absent) the boot loader checks the application
// area: the CRC-32/MPEG-2 of its words but the last must equal the last word of the flash (a
// last word of 0 stands for an image that filled the whole area). A match starts the
// application; otherwise the device stays in its boot loader, whatever cut the last upgrade off.
//
// Application mode: every report goes to the application except D0 03 (run mode: D0 03 02),
// D0 04 (leave for the boot loader: D0 04 00; the next D0 02 restarts into the boot loader) and,
// for the emulator, D0 10 (kind: D0 10, 1 as 4 bytes). The writer's own D0 10 status reply
// carries its kind in bytes 2-5.
// Boot-loader mode (an accepted command's reply starts with its code, byte 1 is 0; a refused
// one is answered 7F, code):
//   D0 10 kind; D0 03 run mode (1); D0 04; D0 01 device information (64 bytes: flash size in
//   KiB at 18-19, application start at 20-23); D0 02 restart (reply D0 02 00, then the device
//   leaves the bus and comes back after restart_ms); D1 unlock; D7 A N erase (unlocked, inside
//   the application area; the reply comes erase_ms late); E0 00 00 00 start of a block;
//   E0 k n data (k = 1, 2, ... in order, n <= 60); E3 addr len 00 00 write the block (unlocked,
//   len = the bytes collected, inside the area); D5 W 04 00 crc write the check word.
// Flash writes only clear bits, as on the real part: a block written over unerased flash
// does not give the image back.
//
// Settings: app=emulator|writer (set first, by the kind's constructor), flash_kib=N,
// app_start=ADDRESS, restart_ms=N, erase_ms=N, refuse_cmd=CODE
// (the boot loader refuses every command with that code; -1 off), boot=1 (the device is in its boot loader now,
// or, while absent, from its next power-up); others go to the application.
#pragma once

#include <memory>

#include "standins/devices/sim_device.h"

namespace qx::devsim {

class BootLoaderDevice : public SimDevice {
public:
    static constexpr uint32_t kFlashBase = 0x08000000;
    static constexpr uint32_t kEmulatorKind = 1;
    static constexpr uint32_t kWriterKind = 0x10000;

    BootLoaderDevice(SimIdentity identity, SimEnvironment env, std::unique_ptr<SimDevice> app, uint32_t kind);

    const char* Kind() const override { return kind_ == kWriterKind ? "writer+boot" : "emulator+boot"; }
    std::optional<std::string> HandleReport(std::string_view payload) override;
    bool Busy() const override { return inApp_ && app_->Busy(); }
    void Tick() override;
    void OnAttach() override { PowerUp(); }
    Status Set(std::string_view key, std::string_view value) override;
    std::string SaveState() const override;
    void LoadState(std::string_view bytes) override;

    bool InApplication() const { return inApp_; }
    SimDevice& app() { return *app_; }
    // The application area's check: true when the application may start.
    bool ApplicationValid() const;
    // The application area as the flash holds it (N bytes, erased bytes 0xFF).
    const std::string& ApplicationArea() const { return flash_; }

private:
    using Reply = std::optional<std::string>;
    Reply BootCommand(std::string_view payload);
    Reply Erase(std::string_view payload);
    Reply WriteBlock(std::string_view payload);
    Reply WriteCheckWord(std::string_view payload);
    void PowerUp();
    void Program(uint32_t offset, std::string_view data);
    void InstallFactoryImage();
    void Resize();
    uint32_t AreaLength() const;
    void SyncDirty();

    std::unique_ptr<SimDevice> app_;
    uint32_t kind_;
    std::string flash_;  // the application area, from appStart_
    bool inApp_ = false;
    bool leavePending_ = false;
    bool unlocked_ = false;
    std::string block_;
    int nextPacket_ = 1;

    uint32_t flashKib_ = 128;
    uint32_t appStart_ = kFlashBase + 0x4000;
    uint32_t restartMs_ = 800;
    uint32_t eraseMs_ = 400;
    bool forceBoot_ = false;
    int refuseCommand_ = -1;
};

// "emulator+boot" and "writer+boot": the application device with its boot loader.
std::unique_ptr<SimDevice> MakeBootLoaderDevice(const std::string& app, SimIdentity identity, SimEnvironment env);

}  // namespace qx::devsim
