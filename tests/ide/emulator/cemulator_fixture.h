// CEmulator against an in-process simulated emulator: the sample chips' device models, a
// server on a temporary folder and an emulator object with short time-outs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/host/recording_host.h"
#include "ide/emulator/cemulator.h"
#include "tests/standins/devices/emulator_test_util.h"

namespace qx::test {

class CEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(QX_SAMPLE_DIR) / "Device" / "QX8K16.dev"))
            GTEST_SKIP() << "the sample installation is not built (target qx_sample_data)";
        Load("QX8K16");
    }
    void Load(const std::string& chip) {
        RecordingHost quiet;
        device = CDevice();
        ASSERT_TRUE(device.Load(QX_SAMPLE_DIR, chip, quiet)) << chip;
    }
    // Starts the simulated emulator with `settings` and makes the emulator object.
    void Serve(const std::string& settings = "") {
        sim.Add("emulator", "emu", "vid=0x0483;pid=0x5750;product=QX-LINK Emulator;" + settings, QX_SAMPLE_DIR);
        sim.Start();
        emu = std::make_unique<CEmulator>(HidDeviceTable{EmuTableEntry()}, device, host);
        emu->SetTimeoutMs(300);
    }
    // Connects for a download (the emulator's memories).
    void Connect() {
        ChipIdentityReply block{MakeChipIdentity(device, IdentityUse::Emulator)};
        ASSERT_EQ(emu->ConnectChipCheck(block), 0);
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : host.boxes) out.push_back(b.text);
        return out;
    }

    SimTestServer sim;
    CDevice device;
    RecordingHost host;
    std::unique_ptr<CEmulator> emu;
};

}  // namespace qx::test
