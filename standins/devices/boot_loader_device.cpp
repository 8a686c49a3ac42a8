// The boot loader in front of the simulated emulator and writer.
#include "standins/devices/boot_loader_device.h"

#include <algorithm>

#include "common/protect/crc32.h"
#include "standins/devices/emulator_device.h"
#include "standins/devices/sim_bytes.h"
#include "standins/devices/state_blob.h"
#include "standins/devices/writer_device.h"

namespace qx::devsim {
namespace {

constexpr std::size_t kInfoReply = 64;
// The largest data length that one E0 packet may carry.
constexpr std::size_t kPacketMax = 60;
// The largest block collected before E3 writes it; a packet that would go past this is refused and
// not appended.
constexpr std::size_t kBlockMax = 1024;

// An accepted command is answered with its code; a refused one with kRefused and the code.
constexpr uint8_t kRefused = 0x7F;
// An accepted command gets two bytes back: its code, then 0.
std::string Answer(uint8_t code, bool ok) {
    return ok ? std::string{static_cast<char>(code), 0} : std::string{static_cast<char>(kRefused), static_cast<char>(code)};
}
std::string Answer2(uint8_t code, uint8_t sub, uint8_t value) {
    return {static_cast<char>(code), static_cast<char>(sub), static_cast<char>(value)};
}

}  // namespace

BootLoaderDevice::BootLoaderDevice(SimIdentity identity, SimEnvironment env, std::unique_ptr<SimDevice> app,
                                   uint32_t kind)
    : SimDevice(std::move(identity), std::move(env)), app_(std::move(app)), kind_(kind) {
    // The order matters: Resize sizes the area from the default flash_kib and app_start, the
    // factory image needs that size, and PowerUp then checks the image to choose between the
    // application and the boot loader.
    Resize();
    InstallFactoryImage();
    PowerUp();
}

uint32_t BootLoaderDevice::AreaLength() const {
    // Computed in 64 bits so a large flash_kib cannot wrap. With the defaults, end is 0x08020000
    // and the area is 0x08020000 - 0x08004000 = 0x1C000 bytes.
    uint64_t end = kFlashBase + uint64_t{flashKib_} * 1024;
    return appStart_ >= kFlashBase && appStart_ + 8 <= end ? static_cast<uint32_t>(end - appStart_) : 0;
}

// Existing bytes are kept and any new bytes are filled with 0xFF.
void BootLoaderDevice::Resize() { flash_.resize(AreaLength(), '\xFF'); }

// A small application image with its check word, so that a fresh device starts its application.
void BootLoaderDevice::InstallFactoryImage() {
    std::fill(flash_.begin(), flash_.end(), '\xFF');
    if (flash_.size() < 8) return;
    std::string image = std::string(Kind()) + " factory application";
    // The text is padded with zeros or cut to at most 256 bytes, and it never reaches the last 4
    // bytes, which hold the check word.
    image.resize(std::min<std::size_t>(256, flash_.size() - 4), '\0');
    std::copy(image.begin(), image.end(), flash_.begin());
    const auto* p = reinterpret_cast<const uint8_t*>(flash_.data());
    // The CRC covers the whole 32-bit words before the check word: for 0x1C000 bytes that is
    // (0x1C000 - 4) / 4 = 0x6FFF words.
    uint32_t crc = Crc32Mpeg2Words(kCrc32Mpeg2Init, p, (flash_.size() - 4) / 4);
    std::string word = PayloadPut32(crc);
    std::copy(word.begin(), word.end(), flash_.end() - 4);
}

bool BootLoaderDevice::ApplicationValid() const {
    if (flash_.size() < 8) return false;
    uint32_t stored = PayloadGet32(flash_, flash_.size() - 4);
    // A stored word of 0 is accepted without computing any CRC.
    if (stored == 0) return true;
    const auto* p = reinterpret_cast<const uint8_t*>(flash_.data());
    return Crc32Mpeg2Words(kCrc32Mpeg2Init, p, (flash_.size() - 4) / 4) == stored;
}

void BootLoaderDevice::PowerUp() {
    // forceBoot_ keeps the device in its boot loader for a single power-up and is then cleared.
    // Every power-up also drops the unlock and any partly collected block.
    inApp_ = !forceBoot_ && ApplicationValid();
    forceBoot_ = false;
    leavePending_ = false;
    unlocked_ = false;
    block_.clear();
    nextPacket_ = 1;
}

void BootLoaderDevice::Program(uint32_t offset, std::string_view data) {
    // Each byte is ANDed into the flash, so a write can only turn 1 bits into 0; bytes past the
    // end of the area are dropped.
    for (std::size_t i = 0; i < data.size() && offset + i < flash_.size(); ++i)
        flash_[offset + i] = static_cast<char>(flash_[offset + i] & data[i]);
    MarkDirty();
}

// Passes the application's dirty flag up to this device, so a change made by the application
// counts as a change of the combined device.
void BootLoaderDevice::SyncDirty() {
    if (app_->Dirty()) {
        app_->ClearDirty();
        MarkDirty();
    }
}

void BootLoaderDevice::Tick() {
    app_->Tick();
    SyncDirty();
}

std::optional<std::string> BootLoaderDevice::HandleReport(std::string_view payload) {
    uint8_t code = PayloadByte(payload, 0), sub = PayloadByte(payload, 1);
    if (!inApp_) return BootCommand(payload);
    if (code == 0xD0 && sub == 0x03) return Answer2(0xD0, 0x03, 2);
    if (code == 0xD0 && sub == 0x04) {
        leavePending_ = true;
        return Answer2(0xD0, 0x04, 0);
    }
    // D0 02 is taken here only after a D0 04; without one, the command goes on to the application.
    if (code == 0xD0 && sub == 0x02 && leavePending_) {
        forceBoot_ = true;
        Restart(restartMs_);
        return Answer2(0xD0, 0x02, 0);
    }
    // Only the emulator is answered here; the writer's D0 10 goes on to its own application.
    if (code == 0xD0 && sub == 0x10 && kind_ == kEmulatorKind) return std::string("\xD0\x10", 2) + PayloadPut32(kind_);
    auto reply = app_->HandleReport(payload);
    SyncDirty();
    // A reply delay requested by the application is applied to this device's reply.
    if (auto ms = app_->TakeReplyDelayMs()) DelayReply(ms);
    return reply;
}

BootLoaderDevice::Reply BootLoaderDevice::BootCommand(std::string_view payload) {
    uint8_t code = PayloadByte(payload, 0), sub = PayloadByte(payload, 1);
    // A value of -1 never equals a byte code, so the setting is off; any other value refuses that
    // code, D0 included.
    if (code == refuseCommand_) return Answer(code, false);
    if (code == 0xD0) {
        switch (sub) {
            case 0x10: return std::string("\xD0\x10", 2) + PayloadPut32(kind_);
            case 0x03: return Answer2(0xD0, 0x03, 1);
            case 0x04: return Answer2(0xD0, 0x04, 0);
            case 0x02:
                // This restart leaves forceBoot_ clear, so the next power-up starts the
                // application if its check passes.
                Restart(restartMs_);
                return Answer2(0xD0, 0x02, 0);
            case 0x01: {
                std::string r(kInfoReply, '\0');
                r[0] = '\xD0';
                r[1] = 0x01;
                // The KiB count is stored low byte first: 128 gives 0x80 at byte 18 and 0x00 at
                // byte 19.
                r[18] = static_cast<char>(flashKib_);
                r[19] = static_cast<char>(flashKib_ >> 8);
                std::string a = PayloadPut32(appStart_);
                std::copy(a.begin(), a.end(), r.begin() + 20);
                return r;
            }
            default: return Answer(code, false);
        }
    }
    switch (code) {
        case 0xD1: unlocked_ = true; return Answer(code, true);
        case 0xD7: return Erase(payload);
        case 0xE0:
            if (sub == 0) {  // E0 00 00 00 starts a block; data packets are numbered from 1
                block_.clear();
                nextPacket_ = 1;
                return Answer(code, true);
            } else {
                // n is the data length from bytes 2-3. A refused packet leaves the block and the
                // expected packet number unchanged, so the sender can send the same packet again.
                std::size_t n = PayloadGet16(payload, 2);
                bool ok = sub == nextPacket_ && n <= kPacketMax && payload.size() >= 4 + n &&
                          block_.size() + n <= kBlockMax;
                if (ok) {
                    block_.append(payload.substr(4, n));
                    ++nextPacket_;
                }
                return Answer(code, ok);
            }
        case 0xE3: return WriteBlock(payload);
        case 0xD5: return WriteCheckWord(payload);
        default: return Answer(code, false);
    }
}

BootLoaderDevice::Reply BootLoaderDevice::Erase(std::string_view payload) {
    // The address is read from bytes 1-4 and the length from bytes 5-8.
    uint32_t a = PayloadGet32(payload, 1), n = PayloadGet32(payload, 5);
    // The sum is 64-bit so a huge N cannot wrap past the check, and a - appStart_ is evaluated
    // only once a >= appStart_ holds.
    bool ok = unlocked_ && a >= appStart_ && uint64_t{a - appStart_} + n <= flash_.size();
    if (ok) {
        std::fill_n(flash_.begin() + (a - appStart_), n, '\xFF');
        MarkDirty();
        // The reply is delayed only when an erase actually took place.
        DelayReply(eraseMs_);
    }
    return Answer(0xD7, ok);
}

BootLoaderDevice::Reply BootLoaderDevice::WriteBlock(std::string_view payload) {
    uint32_t a = PayloadGet32(payload, 1);
    std::size_t n = PayloadGet16(payload, 5);
    // len must equal what the E0 packets collected; for example, three full packets give 180
    // bytes.
    bool ok = unlocked_ && n == block_.size() && a >= appStart_ && uint64_t{a - appStart_} + n <= flash_.size();
    if (ok) Program(a - appStart_, block_);
    // The block is dropped whether or not the write succeeded, so each new block must start with
    // another E0 00.
    block_.clear();
    nextPacket_ = 1;
    return Answer(0xE3, ok);
}

BootLoaderDevice::Reply BootLoaderDevice::WriteCheckWord(std::string_view payload) {
    uint32_t w = PayloadGet32(payload, 1);
    // Requires a length field of 4 and the four data bytes after the 7-byte header, 11 bytes in
    // all.
    bool ok = unlocked_ && PayloadGet16(payload, 5) == 4 && payload.size() >= 11 && w >= appStart_ &&
              uint64_t{w - appStart_} + 4 <= flash_.size();
    if (ok) Program(w - appStart_, payload.substr(7, 4));
    return Answer(0xD5, ok);
}

Status BootLoaderDevice::Set(std::string_view key, std::string_view value) {
    auto number = ParseSimNumber(value);
    auto bad = [&] { return Status::Fail("bad value for " + std::string(key) + ": " + std::string(value)); };
    if (key == "flash_kib" || key == "app_start") {
        if (!number || *number <= 0 || *number > 0xFFFFFFFFLL) return bad();
        (key == "flash_kib" ? flashKib_ : appStart_) = static_cast<uint32_t>(*number);
        if (AreaLength() == 0) return bad();
        // A new size or start discards the area's contents: the factory image is installed again
        // and the device powers up again.
        Resize();
        InstallFactoryImage();
        PowerUp();
        return Status::Ok();
    }
    if (key == "refuse_cmd") {
        if (!number || *number < -1 || *number > 0xFF) return bad();
        refuseCommand_ = static_cast<int>(*number);
        return Status::Ok();
    }
    if (key == "restart_ms" || key == "erase_ms" || key == "boot") {
        if (!number || *number < 0 || *number > 600000) return bad();
        if (key == "restart_ms") restartMs_ = static_cast<uint32_t>(*number);
        else if (key == "erase_ms") eraseMs_ = static_cast<uint32_t>(*number);
        else if (*number && faults().absent) forceBoot_ = true;  // at the coming power-up
        else if (*number) inApp_ = false, leavePending_ = false;
        return Status::Ok();
    }
    // The generic settings belong to both (the server sees this device's identity and faults;
    // the application answers with its own report lengths); the rest to the application.
    if (SimDevice::Set(key, value)) {
        (void)app_->Set(key, value);
        return Status::Ok();
    }
    return app_->Set(key, value);
}

std::string BootLoaderDevice::SaveState() const {
    StateBlob blob;
    // LoadState fills the area with 0xFF and then copies the saved bytes over its start, so a
    // saved image shorter than the area is restored.
    blob["boot.flash"] = TrimErased(flash_);
    blob["boot.mode"] = inApp_ ? "application" : "boot";
    blob["boot.app"] = app_->SaveState();
    return EncodeStateBlob(blob);
}

void BootLoaderDevice::LoadState(std::string_view bytes) {
    StateBlob blob = ParseStateBlob(bytes);
    if (auto it = blob.find("boot.app"); it != blob.end()) app_->LoadState(it->second);
    // Cleared so that loading the application's state does not count as a change.
    app_->ClearDirty();
    auto it = blob.find("boot.flash");
    // A saved flash larger than the current area, or none at all, leaves the flash and the mode as
    // they are.
    if (it == blob.end() || it->second.size() > flash_.size()) return;
    std::fill(flash_.begin(), flash_.end(), '\xFF');
    std::copy(it->second.begin(), it->second.end(), flash_.begin());
    // The loaded flash decides between the application and the boot loader, just as at any
    // power-up.
    PowerUp();
}

// Both the wrapper and its application get the same identity and environment; any other app name
// gives nullptr.
std::unique_ptr<SimDevice> MakeBootLoaderDevice(const std::string& app, SimIdentity identity, SimEnvironment env) {
    if (app == "emulator")
        return std::make_unique<BootLoaderDevice>(identity, env, std::make_unique<EmulatorDevice>(identity, env),
                                                  BootLoaderDevice::kEmulatorKind);
    if (app == "writer")
        return std::make_unique<BootLoaderDevice>(identity, env, std::make_unique<WriterDevice>(identity, env),
                                                  BootLoaderDevice::kWriterKind);
    return nullptr;
}

}  // namespace qx::devsim
