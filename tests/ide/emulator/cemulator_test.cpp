// CEmulator's command routines against the simulated emulator: the chip identity block,
// ConnectChipCheck with its password check, the one-byte and program-counter commands, register
// reads and writes, breakpoints, and the -2 / 0xFE results of an absent or silent device.
#include "tests/ide/emulator/cemulator_fixture.h"

namespace qx::test {
namespace {

using Id = std::array<uint8_t, 4>;

// For the first two chips the chip-check identity differs from the emulator identity only in its
// first byte, which gains 0x10 (0x01 becomes 0x11, 0x02 becomes 0x12); the QX2E16 identity is the
// same for both uses.
TEST_F(CEmulatorTest, IdentityBlockFollowsTheChipAndTheOperation) {
    struct Case {
        const char* chip;
        Id emulator;
        Id chipCheck;  // class 3 keeps MemType
    } cases[] = {
        {"Q6F514", {0x01, 0x00, 0x51, 0x14}, {0x11, 0x00, 0x51, 0x14}},
        {"QX8K16", {0x02, 0x00, 0x82, 0x16}, {0x12, 0x00, 0x82, 0x16}},
        {"QX2E16", {0x03, 0x01, 0x2E, 0x16}, {0x03, 0x01, 0x2E, 0x16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        Load(c.chip);
        EXPECT_EQ(MakeChipIdentity(device, IdentityUse::Emulator), c.emulator);
        EXPECT_EQ(MakeChipIdentity(device, IdentityUse::ChipCheck), c.chipCheck);
        // Each of the three chips doubles the address it is given: 0x123 becomes 0x246.
        EXPECT_EQ(ProgramAddress(device, 0x123), 0x246u);
    }
    // Class 3: below the middle of the option area (W = 0x140 bytes here).
    device.option.header[36] = 0x40;
    // Bytes 36 and 37 are read low byte first, so W is 0x0140 and its middle is 0xA0; with an
    // 8-byte password the expected address is 0x8000 + 0xA0 - 4.
    device.option.header[37] = 0x01;
    device.password.passWDSize = 8;
    EXPECT_EQ(PasswordAddress(device), 0x8000u + 0xA0 - 4);
    // Reloading the chip drops the header and password changes above, so the address goes back to
    // the fixed base.
    Load("QX8K16");
    EXPECT_EQ(PasswordAddress(device), kEmuPasswordBase);
}

// Simulator settings persist from one case to the next, so each case switches off the fault the
// previous one set, as with no_chip=0 and bad_contact=0.
TEST_F(CEmulatorTest, ConnectChipCheckReportsWhatTheBoardHolds) {
    struct Case {
        const char* settings;
        int result;
        Id seen;
    } cases[] = {
        {"", 0, {0x02, 0x00, 0x82, 0x16}},
        {"no_chip=1", 3, {0, 0, 0, 0}},
        {"no_chip=0;bad_contact=1", 3, {0, 0, 0, 0}},
        {"bad_contact=0;chip=Q6F514", 2, {0x01, 0x00, 0x51, 0x14}},  // a different chip
    };
    Serve();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // The first case sends no control, so the simulator starts from the settings of Serve.
        if (*c.settings) {
            ASSERT_EQ(sim.Control("emu", c.settings), "ok");
        }
        ChipIdentityReply block{MakeChipIdentity(device, IdentityUse::Emulator)};
        EXPECT_EQ(emu->ConnectChipCheck(block), c.result);
        EXPECT_EQ(block.id, c.seen);
        // No chip or a bad contact gives result 3 with status 0xFF, while the other results come
        // back as the status itself.
        EXPECT_EQ(block.status, c.result == 3 ? 0xFF : c.result);
        // ConnectChipCheck leaves the device closed whatever its result.
        EXPECT_FALSE(emu->IsOpen());
    }
}

TEST_F(CEmulatorTest, PasswordAreaMustHoldTheOldPasswordUnlessBlank) {
    ASSERT_EQ(device.password.passWDEn, 1);
    ASSERT_EQ(device.password.passWDSize, 4);
    Serve();
    device.password.passOld = "whatever";
    // Connect asserts a 0 result, so a blank area passes even though passOld does not match it.
    Connect();  // an all-0xFF area holds no password
    // The end address is inclusive: base to base + 3 covers the four bytes of "1234".
    ASSERT_EQ(emu->WriteRegisterBytes(kEmuPasswordBase, kEmuPasswordBase + 3,
                                      reinterpret_cast<const uint8_t*>("1234")), 0);
    ChipIdentityReply block{MakeChipIdentity(device, IdentityUse::Emulator)};
    EXPECT_EQ(emu->ConnectChipCheck(block), kConnectBadPassword);
    // A wrong password still reports status 0 in the block; only the return value tells the two
    // cases apart.
    EXPECT_EQ(block.status, 0);
    device.password.passOld = "1234";
    EXPECT_EQ(emu->ConnectChipCheck(block), 0);
}

TEST_F(CEmulatorTest, TargetCommandsMoveTheProgramCounter) {
    // A short step budget: Step Out on erased memory never returns, and the emulator must answer
    // within the test's time-out also in slow (sanitizer) builds.
    Serve("step_budget=1000");
    Connect();
    ASSERT_EQ(emu->Reset(), 0);
    // ReadPc puts the value written at 0x9000 into the first core register, as the next two lines
    // check.
    ASSERT_EQ(emu->WriteRegisterValue(0x9000, 0x0100, 2), 0);
    ASSERT_EQ(emu->ReadPc(), 0);
    EXPECT_EQ(device.registerGroups[0].registers[0].value, 0x0100u);
    ASSERT_EQ(emu->Open(), 0);
    uint32_t pc = 0;
    // The steps run between Open and Close, while QueryTarget, Run and Halt below run with the
    // device closed.
    EXPECT_EQ(emu->StepInto(pc), 0);
    EXPECT_EQ(pc, 0x0101u);  // erased words step on one by one
    EXPECT_EQ(emu->StepOver(pc), 0);
    EXPECT_EQ(pc, 0x0102u);
    emu->Close();
    // kEmuRunBit is clear after stepping, set after Run and clear again after Halt.
    EXPECT_EQ(emu->QueryTarget(pc) & kEmuRunBit, 0);
    EXPECT_EQ(pc, 0x0102u);
    EXPECT_EQ(emu->Run(), 0);
    EXPECT_NE(emu->QueryTarget(pc) & kEmuRunBit, 0);
    EXPECT_EQ(emu->Halt(), 0);
    EXPECT_EQ(emu->QueryTarget(pc) & kEmuRunBit, 0);
    EXPECT_EQ(emu->StepOut(), 0);
    EXPECT_EQ(emu->Halt(), 0);
    EXPECT_EQ(emu->AbortOperation(), 0);
    uint8_t pattern[3] = {1, 2, 3};
    EXPECT_EQ(emu->LoadPatternBlock(0, pattern, 3), 0);
    EXPECT_EQ(emu->EraseChip(static_cast<uint16_t>(device.rom.size)), 0);
    // With runaway=1, QueryTarget reports the lost target through pc rather than through its
    // return value.
    ASSERT_EQ(sim.Control("emu", "runaway=1"), "ok");
    emu->QueryTarget(pc);
    EXPECT_EQ(pc, kEmuTargetLost);
}

TEST_F(CEmulatorTest, RegistersAreReadInRunsAndMaskedToTheirWidth) {
    Serve();
    Connect();
    ASSERT_EQ(emu->Reset(), 0);  // data addresses are data from now on
    uint8_t bytes[12] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCD};
    // The end address is inclusive, so 0x00 to 0x0B writes all 12 bytes, and the loop below checks
    // only the core registers in that range.
    ASSERT_EQ(emu->WriteRegisterBytes(0x00, 0x0B, bytes), 0);
    ASSERT_EQ(emu->WriteRegisterValue(0x20, 0xABCD, 2), 0);
    auto& core = device.registerGroups[0].registers;
    ASSERT_EQ(emu->ReadRegisters(core), 0);
    for (const _GUI_REGISTER& r : core) {
        if (r.address < 0x0C) {
            EXPECT_EQ(r.value, bytes[r.address]) << r.name;
        }
    }
    std::vector<_GUI_REGISTER> wide(2);
    wide[0] = {"W12", 0, 4, 12, 0x20, 0, 0};
    wide[1] = {"W0", 0, 4, 0, 0x20, 0, 0};  // no width: the value as read
    ASSERT_EQ(emu->ReadRegisters(wide), 0);
    // The width of 12 keeps the low 12 bits: 0xABCD becomes 0x0BCD.
    EXPECT_EQ(wide[0].value, 0x0BCDu);
    EXPECT_EQ(wide[1].value, 0xABCDu);
    EXPECT_TRUE(host.boxes.empty());
}

// With breakpoints=2 a third set fails with 3 until one is cleared, and ClearAllBreakpoints frees
// both slots for 0x40 and 0x50.
TEST_F(CEmulatorTest, BreakpointsReachTheEmulatorsRegisters) {
    Serve("breakpoints=2");
    Connect();
    EXPECT_EQ(emu->SetBreakpoint(0x10), 0);
    EXPECT_EQ(emu->SetBreakpoint(0x20), 0);
    EXPECT_EQ(emu->SetBreakpoint(0x30), 3);  // the emulator holds two
    EXPECT_EQ(emu->ClearBreakpoint(0x10), 0);
    EXPECT_EQ(emu->SetBreakpoint(0x30), 0);
    EXPECT_EQ(emu->ClearAllBreakpoints(), 0);
    EXPECT_EQ(emu->SetBreakpoint(0x40), 0);
    EXPECT_EQ(emu->SetBreakpoint(0x50), 0);
}

TEST_F(CEmulatorTest, IdentityQueries) {
    Serve("firmware=V3.0.1");
    ASSERT_EQ(emu->Open(), 0);
    std::string version;
    EXPECT_EQ(emu->GetFirmwareVersion(version), 0);
    EXPECT_EQ(version, "V3.0.1");
    uint16_t chipId = 0;
    // The chip id comes back equal to the one in the loaded device model.
    EXPECT_EQ(emu->GetChipId(MakeChipIdentity(device, IdentityUse::Emulator), chipId), 0);
    EXPECT_EQ(chipId, device.id.chipId);
    EXPECT_EQ(emu->SendNoReply({0x47, 0x00}), 0);
    emu->Close();
}

TEST_F(CEmulatorTest, AnAbsentDeviceFailsEveryRoutineWithItsBox) {
    Serve("absent=1");
    EXPECT_EQ(emu->Open(), kEmuFailed);
    for (auto routine : {&CEmulator::Run, &CEmulator::Halt, &CEmulator::Reset, &CEmulator::StepOut,
                         &CEmulator::AbortOperation})
        EXPECT_EQ((emu.get()->*routine)(), kEmuFailed);
    EXPECT_EQ(emu->EraseChip(1), kEmuFailed);
    uint32_t value = 0x1234;
    // An absent device gives kEmuUnreachable here, not kEmuFailed, and leaves the value untouched.
    EXPECT_EQ(emu->QueryTarget(value), kEmuUnreachable);
    EXPECT_EQ(value, 0x1234u);  // left as it was
    ChipIdentityReply block;
    EXPECT_EQ(emu->ConnectChipCheck(block), kEmuFailed);
    EXPECT_EQ(emu->WriteRegisterValue(0x20, 1, 1), kEmuFailed);
    EXPECT_EQ(emu->SetBreakpoint(0x10), kEmuFailed);
    EXPECT_EQ(emu->ReadRegisters(device.registerGroups[0].registers), kEmuFailed);
    EXPECT_EQ(emu->ReadPc(), kEmuFailed);
    // Across every failed call above, exactly these four boxes appear, in this order.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Download code error5!", "Download code error8!",
                                                    "Download code error4!", "Download code error6!"}));
}

// No reply, or one later than the time-out.
TEST_F(CEmulatorTest, ASilentOrLateDeviceFailsWithMinusTwoAndTheReadBoxes) {
    Serve();
    Connect();
    // The delay of 600 ms is twice the 300 ms time-out set in Serve, and noreply=0 switches off
    // the first fault so that only the delay acts.
    for (const char* fault : {"noreply=1", "noreply=0;delay_ms=600"}) {
        SCOPED_TRACE(fault);
        ASSERT_EQ(sim.Control("emu", fault), "ok");
        // Boxes are cleared on each pass, so each fault must raise exactly the two read boxes by
        // itself.
        host.boxes.clear();
        EXPECT_EQ(emu->Run(), kEmuFailed);
        uint32_t value = 0;
        EXPECT_EQ(emu->QueryTarget(value), kEmuUnreachable);
        EXPECT_EQ(emu->ReadRegisters(device.registerGroups[0].registers), kEmuFailed);
        EXPECT_EQ(emu->ReadPc(), kEmuFailed);
        // Open still succeeds with a silent device, and only the step that follows fails.
        ASSERT_EQ(emu->Open(), 0);
        uint32_t pc = 0;
        EXPECT_EQ(emu->StepInto(pc), kEmuFailed);
        // A failed step sets pc to kEmuTargetLost.
        EXPECT_EQ(pc, kEmuTargetLost);
        emu->Close();
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Read SFR Error!", "Read PC Error!"}));
    }
}

}  // namespace
}  // namespace qx::test
