// The chip identity block, the emulator's addresses of a chip's password and program words, and
// the identity queries (firmware version, chip id).
#include <algorithm>

#include "ide/emulator/cemulator.h"

namespace qx {
namespace {

constexpr uint8_t kCmdGetChipId = 0x01;
constexpr uint8_t kCmdFirmwareVersion = 0xD0;
constexpr uint8_t kFirmwareSub = 0x05;
constexpr std::size_t kVersionReply = 20;
constexpr std::size_t kChipIdReply = 8;
// Keeps bits 7, 6, 1 and 0 of MemType; class 3 changes the identity block and the password address
// below.
constexpr uint8_t kMemClassMask = 0xC3;
constexpr uint8_t kChipCheckOffset = 0x10;
constexpr uint32_t kIdentityOptionOffset = 0x20;
constexpr std::size_t kOptionLengthAt = 36;  // bytes 36-37 of OPTION_Val: the option-area length

}  // namespace

uint8_t MemoryTypeClass(const CDevice& device) { return device.id.memType & kMemClassMask; }

uint8_t OptionValueAt(const CDevice& device, uint32_t address) {
    // The scan stops at optWords or the array bound, whichever is smaller, and the first matching
    // address wins.
    for (int w = 0; w < device.option.optWords && w < kMaxOptionWords; ++w)
        if (device.option.addresses[w] == address) return device.option.values[w];
    return 0;
}

std::array<uint8_t, 4> MakeChipIdentity(const CDevice& device, IdentityUse use) {
    uint8_t memType = device.id.memType;
    // Only chip checks add 0x10, and the 8-bit sum wraps; e.g. MemType 0x41 (class 0x41) becomes
    // 0x51.
    if (use == IdentityUse::ChipCheck && MemoryTypeClass(device) != 3) memType += kChipCheckOffset;
    uint32_t optionAt = static_cast<uint32_t>(device.option.optStart) + kIdentityOptionOffset;
    return {memType, OptionValueAt(device, optionAt), device.id.chipType, device.id.chipNo};
}

uint32_t PasswordAddress(const CDevice& device) {
    if (MemoryTypeClass(device) != 3) return kEmuPasswordBase;
    uint32_t w = device.option.header[kOptionLengthAt] | device.option.header[kOptionLengthAt + 1] << 8;
    // E.g. W = 0x40 and PassWDSize 8 give 0x8000 + 0x20 - 4 = 0x801C.
    return kEmuOptionBase + w / 2 - device.password.passWDSize / 2u;
}

uint32_t ProgramAddress(const CDevice& device, uint32_t wordAddress) {
    return device.id.version == 1 ? wordAddress : 2 * wordAddress;
}

int CEmulator::GetFirmwareVersion(std::string& text) {
    if (SetChipMode() != 0) return kEmuFailed;
    // Twenty reply bytes plus a zero byte, so the text ends even when the reply carries no
    // terminator of its own.
    uint8_t reply[kVersionReply + 1] = {};  // one NUL beyond the reply
    if (Exchange({kCmdFirmwareVersion, kFirmwareSub}, reply, kVersionReply) != 0) return kEmuFailed;
    // When byte 1 echoes the subcommand the text starts at byte 2, otherwise at byte 1; it runs to
    // the first zero byte.
    const char* at = reinterpret_cast<const char*>(reply + (reply[1] == kFirmwareSub ? 2 : 1));
    text = at;
    return 0;
}

int CEmulator::GetChipId(const std::array<uint8_t, 4>& identity, uint16_t& chipId) {
    uint8_t reply[kChipIdReply] = {};
    std::vector<uint8_t> req{kCmdGetChipId, identity[0], identity[1], identity[2], identity[3]};
    if (Exchange(req, reply, kChipIdReply) != 0) return kEmuFailed;
    // E.g. reply bytes 2 = 0x34 and 3 = 0x12 give chip id 0x1234.
    chipId = static_cast<uint16_t>(reply[3] << 8 | reply[2]);
    return 0;
}

}  // namespace qx
