// Talking to a simulated emulator through the real transport in tests: one command payload in,
// the reply payload (or the transport's result code) out.
#pragma once

#include <string>

#include "common/hid/hid.h"
#include "tests/standins/devices/sim_test_server.h"

namespace qx::test {

inline constexpr uint16_t kEmuVid = 0x0483;
inline constexpr uint16_t kEmuPid = 0x5750;

struct EmuReply {
    uint32_t rc = kHidOk;
    std::string bytes;
};

// The device-table entry the simulated emulator answers to.
inline _MW_HidPOD EmuTableEntry() {
    _MW_HidPOD entry;
    entry.vendorId = kEmuVid;
    entry.productId = kEmuPid;
    entry.name = "QX-LINK";
    return entry;
}

// Opens the emulator, sends one payload, reads `n` reply bytes (none when n is 0), closes it.
inline EmuReply EmuCommand(const std::string& payload, std::size_t n, uint32_t readTimeoutMs = 1000) {
    HidCurrentDevice dev;
    EmuReply r;
    r.rc = OpenDevice({EmuTableEntry()}, dev);
    if (r.rc != kHidOk) return r;
    dev.readTimeout = readTimeoutMs;
    r.rc = SendReport(dev, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    if (r.rc == kHidOk && n) {
        r.bytes.assign(n, '\0');
        r.rc = ReceiveReport(dev, reinterpret_cast<uint8_t*>(r.bytes.data()), n);
    }
    CloseDevice(dev);
    return r;
}

inline std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// WriteMemory at `address` (the request carries address - 1).
inline std::string WriteCmd(uint32_t address, const std::string& data) {
    uint32_t field = (address - 1) & 0xFFFF;
    return Bytes({0x02, int(field & 0xFF), int(field >> 8), int(data.size())}) + data;
}
inline std::string ReadCmd(uint32_t address, int n) {
    return Bytes({0x03, int(address & 0xFF), int((address >> 8) & 0xFF), n});
}

}  // namespace qx::test
