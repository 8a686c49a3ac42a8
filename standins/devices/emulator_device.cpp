// The emulator device: command dispatch, settings, state and the running target.
#include "standins/devices/emulator_device.h"

#include <array>

namespace qx::devsim {
namespace {

using Handler = EmulatorDevice::Reply (EmulatorDevice::*)(std::string_view);

// Command code -> handler; codes without one get no reply, as the hardware ignores them.
const std::array<Handler, 256>& Commands() {
    // Built once, on the first call; value-initialization leaves every other entry null, and
    // HandleReport answers a null entry with no reply.
    static const std::array<Handler, 256> table = [] {
        std::array<Handler, 256> t{};
        t[0x01] = &EmulatorDevice::GetChipId;
        t[0x02] = &EmulatorDevice::WriteMemory;
        t[0x03] = &EmulatorDevice::ReadMemory;
        t[0x04] = &EmulatorDevice::QueryStatus;
        t[0x07] = &EmulatorDevice::Run;
        t[0x08] = &EmulatorDevice::Halt;
        t[0x09] = &EmulatorDevice::StepInto;
        t[0x0A] = &EmulatorDevice::Reset;
        t[0x0B] = &EmulatorDevice::ConnectChip;
        t[0x0F] = &EmulatorDevice::AbortOperation;
        t[0x15] = &EmulatorDevice::StepOut;
        t[0x16] = &EmulatorDevice::StepOver;
        t[0x17] = &EmulatorDevice::EraseChip;
        t[0x47] = &EmulatorDevice::PostProgramming;
        t[0x48] = &EmulatorDevice::SetChipMode;
        t[0x80] = &EmulatorDevice::LoadPattern;
        t[0xD0] = &EmulatorDevice::GetFirmwareVersion;
        t[0xDE] = &EmulatorDevice::PostProgrammingCheck;
        return t;
    }();
    return table;
}

// Any nonzero number turns the flag on, so "2" or "0x10" count as 1. When parsing fails, `into` is
// left untouched and false is returned, so the caller can report a bad value without changing the
// setting.
bool ParseFlag(std::string_view value, bool& into) {
    auto n = ParseSimNumber(value);
    if (!n) return false;
    into = *n != 0;
    return true;
}

}  // namespace

// The base class is constructed first and has already taken the moved-from `env`, so board_ must
// read the installation folder through env() rather than the parameter.
EmulatorDevice::EmulatorDevice(SimIdentity identity, SimEnvironment env)
    : SimDevice(std::move(identity), std::move(env)), board_(this->env().install) {}

std::optional<std::string> EmulatorDevice::HandleReport(std::string_view payload) {
    if (payload.empty()) return std::nullopt;
    // The code byte is cast to uint8_t so the index stays within 0..255 whatever the signedness of
    // char. For example, 0xD0 would be -48 as a signed char. The handler receives the whole
    // payload, command byte included.
    Handler h = Commands()[static_cast<uint8_t>(payload[0])];
    if (!h) return std::nullopt;
    return (this->*h)(payload);
}

// Each branch checks its value before it assigns anything, so a failed setting changes nothing.
Status EmulatorDevice::Set(std::string_view key, std::string_view value) {
    auto number = ParseSimNumber(value);
    auto bad = [&] { return Status::Fail("bad value for " + std::string(key) + ": " + std::string(value)); };
    if (key == "chip") {
        if (!board_.SetChip(std::string(value))) return Status::Fail("no device description for chip " + std::string(value));
        // Switching chips reconfigures the core only when the board ends up with a current chip.
        if (board_.current()) ConfigureCore();
    } else if (key == "no_chip") {
        if (!ParseFlag(value, noChip_)) return bad();
    } else if (key == "bad_contact") {
        if (!ParseFlag(value, badContact_)) return bad();
    } else if (key == "runaway") {
        if (!ParseFlag(value, runaway_)) return bad();
    } else if (key == "long_reply") {
        if (!ParseFlag(value, longReply_)) return bad();
    } else if (key == "firmware") {
        if (value.size() > 17) return bad();  // the 20-byte reply holds 17 characters and the NUL
        firmware_ = value;
    } else if (key == "erased_runaway") {
        bool on = false;
        if (!ParseFlag(value, on)) return bad();
        // Both cores get the setting, so the choice holds whichever core a later chip selects.
        familyCore_.SetErasedStops(on);
        p18Core_.SetErasedStops(on);
    } else if (key == "pins") {
        if (!number || *number < 0 || *number > 0xFF) return bad();
        // The levels go to the core selected now, which is the family core until a chip configures
        // one.
        core_->SetPins(static_cast<uint8_t>(*number));
    } else if (key == "breakpoints" || key == "bad_status_chunk" || key == "slice" || key == "step_budget") {
        // One check covers four keys. bad_status_chunk accepts -1 and up, the others need at least
        // 1. For example, slice=0 fails, and bad_status_chunk=-1 turns the fault off.
        if (!number || *number < (key == "bad_status_chunk" ? -1 : 1)) return bad();
        if (key == "breakpoints") breakpointLimit_ = static_cast<std::size_t>(*number);
        if (key == "bad_status_chunk") badStatusChunk_ = static_cast<int>(*number);
        if (key == "slice") slice_ = static_cast<uint64_t>(*number);
        if (key == "step_budget") stepBudget_ = static_cast<uint64_t>(*number);
    } else {
        // Keys not handled here go to the base class, which fails with "unknown setting" for any
        // it does not know either.
        return SimDevice::Set(key, value);
    }
    return Status::Ok();
}

void EmulatorDevice::ConfigureCore() {
    const ChipInfo* chip = board_.current();
    if (!chip) return;
    // Selecting the chip the core is already configured for leaves the core as it is, including
    // its PC, data and cycle count.
    if (configuredChip_ == chip->name) return;
    // A ROM size of 0 or less still gives a one-word core.
    uint32_t words = static_cast<uint32_t>(std::max(chip->device.rom.size, 1));
    if (chip->device.id.cType == kPic18LikeCType) {
        p18Core_.Configure(words);
        core_ = &p18Core_;
        wordMask_ = 0xFFFF;
    } else {
        isa::Core kind = chip->device.rom.bitWidth == 14 ? isa::Core::k14 : isa::Core::k16;
        familyCore_.Configure(kind, words);
        std::string& eeprom = board_.slot().emulator.eeprom;
        // An empty EEPROM image attaches no EEPROM to the core.
        familyCore_.AttachEeprom(eeprom.empty() ? nullptr : &eeprom);
        core_ = &familyCore_;
        wordMask_ = isa::Layout(kind).wordmask;
    }
    stopwatchBase_ = 0;
    configuredChip_ = chip->name;
    const std::string& bytes = board_.slot().emulator.program;
    // The emulator's program image is stored as little-endian byte pairs. For example, bytes 0x34
    // 0x12 give word 0x1234 before masking. The loop ends at the ROM size or at the last complete
    // pair, whichever comes first, so an odd trailing byte is not loaded.
    for (uint32_t w = 0; w < words && 2 * w + 1 < bytes.size(); ++w)
        core_->WriteProgramWord(w, (static_cast<uint8_t>(bytes[2 * w]) | static_cast<uint8_t>(bytes[2 * w + 1]) << 8) & wordMask_);
    // Breakpoints outlive chip changes and are armed again on the newly configured core.
    for (uint32_t bp : breakpoints_) core_->SetBreakpoint(bp, true);
    running_ = false;
}

// Either the runaway setting or a runaway stop of the core makes the PC read as kTargetLost.
uint32_t EmulatorDevice::ReportedPc() const { return runaway_ || core_->runaway() ? kTargetLost : core_->pc(); }

// The reply is six bytes: status 0, the run bit 0x10 while running, then the PC low byte first.
// For example, a halted PC of 0x1234 gives 00 00 34 12 00 00.
std::string EmulatorDevice::PcReply(uint32_t pc) const {
    return {0, static_cast<char>(running_ ? kRunBit : 0), static_cast<char>(pc), static_cast<char>(pc >> 8),
            static_cast<char>(pc >> 16), static_cast<char>(pc >> 24)};
}

// Without a chip nothing starts, so Busy() stays false.
void EmulatorDevice::StartRunning(int stopBelowDepth) {
    if (!board_.current()) return;
    running_ = true;
    stopBelowDepth_ = stopBelowDepth;
}

void EmulatorDevice::Tick() {
    if (!running_) return;
    uint64_t executed = 0;
    // Only a Budget stop, meaning the slice of slice_ instructions ran out, keeps the target
    // running into the next Tick. Any other CoreStop ends the run.
    if (core_->Run(slice_, stopBelowDepth_, executed) != CoreStop::Budget) running_ = false;
}

// The state blob holds the board's memories plus the key "emulator.post".
std::string EmulatorDevice::SaveState() const {
    StateBlob blob;
    board_.Save(blob);
    // The post-programming payloads received, one hex line each.
    std::string posts;
    for (const std::string& p : postPayloads_) {
        // Each byte is written high nibble first in uppercase hex. For example, 0x0A 0xFF becomes
        // "0AFF".
        for (unsigned char c : p) posts += "0123456789ABCDEF"[c >> 4], posts += "0123456789ABCDEF"[c & 15];
        posts += '\n';
    }
    blob["emulator.post"] = posts;
    return EncodeStateBlob(blob);
}

void EmulatorDevice::LoadState(std::string_view bytes) {
    StateBlob blob = ParseStateBlob(bytes);
    board_.Load(blob);
    // ConfigureCore returns early when the loaded chip is already the configured one.
    if (board_.current()) ConfigureCore();
}

}  // namespace qx::devsim
