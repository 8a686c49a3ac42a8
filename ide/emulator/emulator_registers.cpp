// Register and memory-cell writes, breakpoints, the register view's bulk read and the program
// counter read.
#include <algorithm>

#include "common/text/text.h"
#include "ide/emulator/cemulator.h"

namespace qx {
namespace {

// Reads and writes emulator registers and memory cells through the device's memory calls, opening
// the device around each operation unless the caller already holds it open. OpenOrBox records in
// `mine` whether this code opened the device, and each caller closes only in that case, so a
// session the caller opened stays open. Registers with fewer than three hex digits are byte
// registers: ReadRegisters groups consecutive byte registers into one block read and reads each
// wider register on its own, assembling its bytes low byte first. Breakpoint commands write a
// two-byte, low-byte-first code address to a fixed register address.
constexpr uint8_t kWideDigits = 3;  // registers with this many hex digits are read alone

bool IsByteRegister(const _GUI_REGISTER& r) { return r.digits < kWideDigits; }

uint32_t MaskToWidth(uint32_t value, int bits) {
    // A width of 0 or 32 and more keeps the value: there is no narrower field to cut it to.
    return bits > 0 && bits < 32 ? value & ((1u << bits) - 1) : value;
}

}  // namespace

void CEmulator::ErrorBox(const char* key) { host_.Error(Text(key), Text("common.error_caption")); }

// Opens the device unless the caller did (`mine` tells which); a failed opening shows the box.
int CEmulator::OpenOrBox(const char* boxKey, bool& mine) {
    // When the device is already open the caller owns it, so `mine` stays false and this call
    // neither opens it nor later closes it.
    mine = !IsOpen();
    if (mine && Open() != 0) {
        // Reset so that a caller checking `mine` after a failure never closes a device it did not
        // open.
        mine = false;
        ErrorBox(boxKey);
        return kEmuFailed;
    }
    return 0;
}

int CEmulator::WriteRegisterBytes(uint32_t first, uint32_t last, const uint8_t* bytes) {
    bool mine = false;
    // The range is inclusive and is checked before opening: first 0x10 and last 0x11 write two
    // bytes.
    if (last < first || OpenOrBox("emulator.download_error8", mine) != 0) return kEmuFailed;
    int status = WriteMemory(first, bytes, last - first + 1);
    if (mine) Close();
    return status;
}

int CEmulator::WriteRegisterValue(uint32_t address, uint32_t value, int byteCount) {
    if (byteCount < 1 || byteCount > 4) return kEmuFailed;
    bool mine = false;
    if (OpenOrBox("emulator.download_error5", mine) != 0) return kEmuFailed;
    // Low byte first: value 0x12345678 with byteCount 2 writes 0x78 then 0x56.
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    int status = WriteMemoryBlock(address, bytes, static_cast<std::size_t>(byteCount));
    if (mine) Close();
    return status;
}

int CEmulator::SetBreakpoint(uint32_t codeAddress) {
    // The code address is sent low byte first, and only its low 16 bits are sent.
    uint8_t bytes[2] = {static_cast<uint8_t>(codeAddress), static_cast<uint8_t>(codeAddress >> 8)};
    return WriteRegisterBytes(kEmuBreakSet, kEmuBreakSet + 1, bytes);
}

int CEmulator::ClearBreakpoint(uint32_t codeAddress) {
    uint8_t bytes[2] = {static_cast<uint8_t>(codeAddress), static_cast<uint8_t>(codeAddress >> 8)};
    return WriteRegisterBytes(kEmuBreakClear, kEmuBreakClear + 1, bytes);
}

int CEmulator::ClearAllBreakpoints() {
    uint8_t bytes[2] = {0, 0};
    return WriteRegisterBytes(kEmuBreakClearAll, kEmuBreakClearAll + 1, bytes);
}

std::vector<MemoryRange> CEmulator::RegisterRanges(const std::vector<_GUI_REGISTER>& registers) {
    std::vector<MemoryRange> ranges;
    for (const _GUI_REGISTER& r : registers)
        ranges.push_back({r.address, IsByteRegister(r) ? 1 : std::clamp<std::size_t>(r.digits / 2, 1, 4)});
    return ranges;
}

int CEmulator::ReadRegisterValue(const _GUI_REGISTER& reg, uint32_t& value) {
    std::size_t n = std::clamp<std::size_t>(reg.digits / 2, 1, 4);
    uint8_t bytes[4] = {};
    if (ReadMemoryBlock(reg.address, bytes, n) != 0) return kEmuFailed;
    value = 0;
    // Builds the value from the highest byte down, so bytes {0x34, 0x12} give 0x1234.
    for (std::size_t i = n; i-- > 0;) value = value << 8 | bytes[i];
    return 0;
}

// Registers first .. first + count - 1: byte registers at consecutive addresses, one read.
int CEmulator::ReadRun(std::vector<_GUI_REGISTER>& registers, std::size_t first, std::size_t count) {
    // The buffer holds kEmuChunk bytes, and ReadRegisters never passes a count above that.
    uint8_t bytes[kEmuChunk] = {};
    if (ReadMemoryBlock(registers[first].address, bytes, count) != 0) return kEmuFailed;
    for (std::size_t i = 0; i < count; ++i) registers[first + i].value = bytes[i];
    return 0;
}

int CEmulator::ReadRegisters(std::vector<_GUI_REGISTER>& registers) {
    bool mine = false;
    if (OpenOrBox("emulator.download_error4", mine) != 0) return kEmuFailed;
    int rc = 0;
    for (std::size_t i = 0; i < registers.size() && rc == 0;) {
        if (!IsByteRegister(registers[i])) {
            uint32_t value = 0;
            rc = ReadRegisterValue(registers[i], value);
            // Wide registers are cut to their bit width: with bits 12, only the low 0x0FFF of the
            // value is kept.
            if (rc == 0) registers[i].value = MaskToWidth(value, registers[i].bits);
            ++i;
            continue;
        }
        std::size_t n = 1;
        // Extends the run while the next register is a byte register at the next address:
        // registers at 0x80, 0x81, 0x82 and 0x90 give one read of three bytes, then 0x90 alone.
        while (i + n < registers.size() && n < kEmuChunk && IsByteRegister(registers[i + n]) &&
               registers[i + n].address == registers[i + n - 1].address + 1)
            ++n;
        rc = ReadRun(registers, i, n);
        i += n;
    }
    // The loop stops at the first failing read, leaving later registers unchanged, and the device
    // is closed on every path before any box is shown.
    if (mine) Close();
    if (rc != 0) ErrorBox("emulator.read_sfr_error");
    return rc;
}

int CEmulator::ReadPc() {
    if (device_.registerGroups.empty() || device_.registerGroups[0].registers.empty()) return kEmuFailed;
    // The first register of the first group is taken as the program counter.
    _GUI_REGISTER& pc = device_.registerGroups[0].registers[0];
    bool mine = false;
    if (OpenOrBox("emulator.download_error6", mine) != 0) return kEmuFailed;
    uint8_t bytes[2] = {};
    // Two bytes are read whatever the register's digit count, then combined low byte first.
    int rc = ReadMemoryBlock(pc.address, bytes, 2);
    if (mine) Close();
    if (rc != 0) {
        ErrorBox("emulator.read_pc_error");
        return kEmuFailed;
    }
    pc.value = static_cast<uint32_t>(bytes[0] | bytes[1] << 8);
    return 0;
}

}  // namespace qx
