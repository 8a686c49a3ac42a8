// The debug views against the simulated emulator: a target downloaded and reset (so data memory
// is the target's data), with byte pokes and peeks through the emulator for the checks.
#pragma once

#include <string>
#include <vector>

#include "tests/ide/emulator/cemulator_fixture.h"

namespace qx::test {

class ViewsTest : public CEmulatorTest {
protected:
    // Serves `chip` (loaded into the model first) and halts the target in the debug phase.
    void Debug(const std::string& chip = "QX8K16", const std::string& settings = "") {
        if (chip != "QX8K16") Load(chip);
        Serve("chip=" + chip + (settings.empty() ? "" : ";" + settings));
        Connect();
        ASSERT_EQ(emu->Reset(), 0);
    }
    // A data address as the emulator takes it (RAM Start + address).
    uint32_t Ram(uint32_t address) const { return static_cast<uint32_t>(device.ram.start) + address; }
    void Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(emu->Open(), 0);
        ASSERT_EQ(emu->WriteMemory(address, bytes.data(), bytes.size()), 0);
        emu->Close();
    }
    std::vector<uint8_t> Peek(uint32_t address, std::size_t n, Addressing mode = Addressing::Bytes) {
        std::vector<uint8_t> bytes(n);
        EXPECT_EQ(emu->Open(), 0);
        EXPECT_EQ(emu->ReadMemory(address, bytes.data(), n, mode), 0);
        emu->Close();
        return bytes;
    }
};

}  // namespace qx::test
