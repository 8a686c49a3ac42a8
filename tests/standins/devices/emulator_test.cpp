// The simulated emulator through the real transport: every command's request and reply layout,
// the address map, chip identity, the faults, the running target and persistence.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "standins/toolchain/isa/isa.h"
#include "tests/standins/devices/emulator_test_util.h"

namespace qx::test {
namespace {

using namespace std::chrono_literals;

// Identity blocks of the sample chips (MemType, option at 0x8020, ChipType, ChipNo).
const std::string kQ6F514 = Bytes({0x01, 0x00, 0x51, 0x14});
const std::string kQX8K16 = Bytes({0x02, 0x00, 0x82, 0x16});
const std::string kQX2E16 = Bytes({0x03, 0x01, 0x2E, 0x16});
const std::string kQX8P18 = Bytes({0x02, 0x00, 0x8F, 0x18});
constexpr uint32_t kData = 0xA000;  // the sample chips' data window (RAM Start)

std::string Plus10(std::string id) {
    id[0] = static_cast<char>(id[0] + 0x10);
    return id;
}

class EmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(QX_SAMPLE_DIR) / "Device" / "QX8K16.dev"))
            GTEST_SKIP() << "the sample installation is not built (target qx_sample_data)";
    }
    void Serve(const std::string& settings = "", const fs::path& state = {}) {
        sim.Add("emulator", "emu", "vid=0x0483;pid=0x5750;product=QX-LINK Emulator;" + settings, QX_SAMPLE_DIR, state);
        sim.Start();
    }
    // SetChipMode then ConnectChip; returns the 5-byte reply.
    std::string Connect(const std::string& identity) {
        EXPECT_EQ(EmuCommand(Bytes({0x48, 0, 0}), 1).bytes, Bytes({1}));
        return EmuCommand(Bytes({0x0B}) + identity, 5).bytes;
    }
    uint8_t Write(uint32_t address, const std::string& data) {
        EmuReply r = EmuCommand(WriteCmd(address, data), 7);
        EXPECT_EQ(r.rc, kHidOk);
        return r.bytes.empty() ? 0xEE : static_cast<uint8_t>(r.bytes[0]);
    }
    std::string Read(uint32_t address, int n) { return EmuCommand(ReadCmd(address, n), n).bytes; }
    uint32_t Pc(const std::string& reply) {
        uint32_t pc = 0;
        for (int i = 5; i >= 2; --i) pc = pc << 8 | static_cast<uint8_t>(reply[i]);
        return pc;
    }
    std::string Query() { return EmuCommand(Bytes({0x04}), 6).bytes; }
    // Waits (bounded) until the target has halted; returns the last status reply.
    std::string WaitHalted() {
        std::string q;
        for (int i = 0; i < 200; ++i) {
            q = Query();
            if (q.size() == 6 && !(q[1] & 0x10)) break;
            std::this_thread::sleep_for(5ms);
        }
        return q;
    }
    // Encodes a 16-bit-core instruction at word `at`.
    static std::string Insn(const char* mnemonic, isa::Operands ops, uint32_t at) {
        auto words = isa::Encode(*isa::FindRow(isa::Core::k16, mnemonic), ops, at);
        EXPECT_TRUE(words.ok()) << mnemonic;
        int n = isa::FindRow(isa::Core::k16, mnemonic)->words;
        std::string out;
        for (int i = 0; i < n; ++i) out += Bytes({(*words)[i] & 0xFF, (*words)[i] >> 8});
        return out;
    }

    SimTestServer sim;
};

TEST_F(EmulatorTest, ConnectChipIdentifiesTheChipOnTheBoard) {
    Serve();
    struct Case {
        std::string request;
        std::string reply;
    } cases[] = {
        {kQ6F514, Bytes({0}) + kQ6F514},
        {Plus10(kQ6F514), Bytes({0}) + Plus10(kQ6F514)},
        {kQX2E16, Bytes({0}) + kQX2E16},  // identity byte 1 is the option word at 0x8020
        {Bytes({0x01, 0, 0x51, 0x99}), Bytes({2, 0, 0, 0, 0})},  // no such chip
    };
    for (const Case& c : cases) EXPECT_EQ(Connect(c.request), c.reply);
    ASSERT_EQ(sim.Control("emu", "chip=QX8K16"), "ok");
    EXPECT_EQ(Connect(kQ6F514), Bytes({2}) + kQX8K16);  // another chip sits on the board
    ASSERT_EQ(sim.Control("emu", "no_chip=1"), "ok");
    EXPECT_EQ(Connect(kQX8K16)[0], '\xFF');
    ASSERT_EQ(sim.Control("emu", "no_chip=0;bad_contact=1"), "ok");
    EXPECT_EQ(Connect(kQX8K16)[0], '\xFF');
    EXPECT_NE(sim.Control("emu", "chip=NOSUCH").find("error"), std::string::npos);
}

TEST_F(EmulatorTest, WriteRepliesFollowTheLongReplyFlag) {
    Serve();
    Connect(Plus10(kQX8K16));
    // Address 0 travels as 0xFFFF; the long reply carries status, buffer, chip and address.
    EmuReply r = EmuCommand(Bytes({0x02, 0xFF, 0xFF, 2, 0x34, 0x12}), 7);
    EXPECT_EQ(r.bytes, Bytes({0, 0x34, 0x12, 0x34, 0x12, 0, 0}));
    EXPECT_EQ(Read(0, 2), Bytes({0x34, 0x12}));
    ASSERT_EQ(sim.Control("emu", "long_reply=0"), "ok");
    EXPECT_EQ(EmuCommand(Bytes({0x48, 0, 0}), 1).bytes, Bytes({0}));
    EXPECT_EQ(EmuCommand(WriteCmd(0x8F00, Bytes({1, 0})), 1).bytes, Bytes({0}));
}

TEST_F(EmulatorTest, ProgrammingAndDownloadReachDifferentMemories) {
    Serve();
    Connect(Plus10(kQX8K16));  // programming: the chip itself
    EXPECT_EQ(Write(0x40, Bytes({0x11, 0x22})), 0);
    EXPECT_EQ(Write(0x8000, Bytes({0xA5})), 0);
    EXPECT_EQ(Write(0x8001, Bytes({0x5A})), 0);
    EXPECT_EQ(Write(0x8010, "abcd"), 0);  // the password area
    Connect(kQX8K16);  // download: the emulator's own memories
    EXPECT_EQ(Read(0x40, 2), Bytes({0xFF, 0xFF}));
    EXPECT_EQ(Read(0x8010, 4), "abcd");  // the password stays the chip's
    Connect(Plus10(kQX8K16));
    EXPECT_EQ(Read(0x40, 2), Bytes({0x11, 0x22}));
    EXPECT_EQ(Read(0x8000, 2), Bytes({0xA5, 0x5A}));  // option word 0 = option bytes 0 and 1
    // Erase returns the chip to blank: 0xFFFF words for memory-type class 2.
    EXPECT_EQ(EmuCommand(Bytes({0x17, 0x0C, 0x40}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Read(0x40, 2), Bytes({0xFF, 0xFF}));
    EXPECT_EQ(Read(0x8000, 4), Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Read(0x8010, 4), Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    // Class 3 chips are blank at 0x0000.
    Connect(kQX2E16);
    EXPECT_EQ(EmuCommand(Bytes({0x17, 0x00, 0x10}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Read(0, 4), Bytes({0, 0, 0, 0}));
}

TEST_F(EmulatorTest, AddressMapEdges) {
    Serve("breakpoints=2");
    Connect(kQ6F514);
    // EEPROM: written at 2 x cell address; this chip's 8-bit EEPROM addresses read by cell.
    EXPECT_EQ(Write(0x2000 + 6, Bytes({0x42, 0x00})), 0);
    EXPECT_EQ(Read(0x1000 + 3, 2), Bytes({0x42, 0x00}));
    // Breakpoints up to the emulator's limit; clearing one makes room again.
    EXPECT_EQ(Write(0x8F00, Bytes({0x10, 0})), 0);
    EXPECT_EQ(Write(0x8F00, Bytes({0x20, 0})), 0);
    EXPECT_NE(Write(0x8F00, Bytes({0x30, 0})), 0);
    EXPECT_EQ(Write(0x8F02, Bytes({0x10, 0})), 0);
    EXPECT_EQ(Write(0x8F00, Bytes({0x30, 0})), 0);
    EXPECT_EQ(Write(0x8F04, Bytes({0, 0})), 0);
    EXPECT_EQ(Write(0x8F00, Bytes({0x40, 0})), 0);
    // Writes outside the map fail with an address; reads there give 0xFF.
    EmuReply r = EmuCommand(WriteCmd(0x7000, Bytes({1})), 7);
    EXPECT_EQ(r.bytes[0], 3);
    EXPECT_EQ(r.bytes.substr(5, 2), Bytes({0x00, 0x70}));
    EXPECT_EQ(Write(0x0FFE, Bytes({1, 2, 3})), 3);  // runs past the end of program memory
    EXPECT_EQ(Read(0x7000, 2), Bytes({0xFF, 0xFF}));
    // Data memory and the core registers are reachable in the data window.
    EXPECT_EQ(EmuCommand(Bytes({0x0A}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Write(kData + 0x30, Bytes({0x99})), 0);
    EXPECT_EQ(Read(kData + 0x30, 1), Bytes({0x99}));
    EXPECT_EQ(Read(kData + 0x03, 1), Bytes({0x18}));  // STATUS after reset: PD and TO
    EXPECT_EQ(Read(0x9000, 2), Bytes({0, 0}));  // the PC register
    EXPECT_EQ(Write(0x9002, Bytes({0x77})), 0);  // the accumulator
    EXPECT_EQ(Read(0x9002, 1), Bytes({0x77}));
}

TEST_F(EmulatorTest, VersionOneSendsWordAddresses) {
    Serve();
    EXPECT_EQ(EmuCommand(Bytes({0x48, 1, 0}), 1).bytes, Bytes({1}));
    EXPECT_EQ(EmuCommand(Bytes({0x0B}) + Plus10(kQ6F514), 5).bytes[0], 0);
    EXPECT_EQ(Write(16, Bytes({0xAA, 0xBB, 0xCC, 0xDD})), 0);  // words 16 and 17
    EXPECT_EQ(Read(17, 2), Bytes({0xCC, 0xDD}));
    Connect(Plus10(kQ6F514));  // Version 0 again: byte addresses
    EXPECT_EQ(Read(32, 4), Bytes({0xAA, 0xBB, 0xCC, 0xDD}));
}

TEST_F(EmulatorTest, MalformedRequestsAreAnsweredLikeHardware) {
    Serve();
    Connect(kQX8K16);
    EXPECT_EQ(EmuCommand(Bytes({0x02, 0, 0, 33}) + std::string(33, 'x'), 1).bytes, Bytes({2}));
    EXPECT_EQ(EmuCommand(Bytes({0x80, 0x03, 0, 0, 0, 0, 0, 0}), 1).bytes, Bytes({2}));
    EXPECT_EQ(EmuCommand(Bytes({0x80, 0x02, 0, 0, 0, 0, 40, 0}), 1).bytes, Bytes({2}));
    // No reply: a read longer than a chunk, an unknown command, the post-programming payloads.
    EXPECT_EQ(EmuCommand(ReadCmd(0, 33), 33, 200).rc, kHidTimeout);
    EXPECT_EQ(EmuCommand(Bytes({0x77}), 1, 200).rc, kHidTimeout);
    EXPECT_EQ(EmuCommand(Bytes({0x47, 0x00}), 1, 200).rc, kHidTimeout);
    EXPECT_EQ(EmuCommand(Bytes({0xDE, 0x80, 0x04, 0x00, 0x00, 0xF4, 0x01}), 1, 200).rc, kHidTimeout);
    EXPECT_EQ(EmuCommand(Bytes({0x0A}), 1).bytes, Bytes({0}));  // still serving
}

TEST_F(EmulatorTest, PatternVersionAndChipId) {
    Serve("firmware=V1.35.2");
    EXPECT_EQ(EmuCommand(Bytes({0x80, 0x02, 0, 0, 0, 0, 0, 0}), 1).bytes, Bytes({0}));
    EXPECT_EQ(EmuCommand(Bytes({0x80, 0x02, 32, 0, 0, 0, 2, 0, 0xAB, 0xCD}), 1).bytes, Bytes({0}));
    std::string v = EmuCommand(Bytes({0xD0, 0x05}), 20).bytes;
    EXPECT_EQ(v[1], 0x05);
    EXPECT_STREQ(v.c_str() + 2, "V1.35.2");
    std::string id = EmuCommand(Bytes({0x01}) + kQX8K16, 8).bytes;
    EXPECT_EQ(id.substr(0, 4), Bytes({0, 0, 0x13, 0x02}));  // ChipID 0x0213, low byte first
}

TEST_F(EmulatorTest, BadStatusOnChunkK) {
    Serve("bad_status_chunk=2");
    Connect(Plus10(kQX8K16));
    EXPECT_EQ(Write(0, std::string(32, '\x01')), 0);
    EXPECT_EQ(Write(32, std::string(32, '\x02')), 0);
    EmuReply r = EmuCommand(WriteCmd(64, std::string(32, '\x03')), 7);
    EXPECT_EQ(r.bytes[0], 1);
    EXPECT_EQ(r.bytes.substr(1, 2), Bytes({3, 3}));       // what the request held
    EXPECT_NE(r.bytes.substr(3, 2), Bytes({3, 3}));       // what the chip holds
    EXPECT_EQ(r.bytes.substr(5, 2), Bytes({64, 0}));      // where
    EXPECT_EQ(Write(96, std::string(32, '\x04')), 0);
}

TEST_F(EmulatorTest, RunsHaltsAndStepsTheDownloadedProgram) {
    Serve();
    Connect(kQX8K16);
    std::string program = Insn("MOVIA", {.k = 5}, 0) + Insn("MOVAR", {.f = 0x20}, 1) +
                          Insn("CALL", {.addr = 6}, 2) + Insn("INCR", {.f = 0x21, .d = 1}, 3) +
                          Insn("GOTO", {.addr = 3}, 4) + Insn("NOP", {}, 5) +
                          Insn("INCR", {.f = 0x20, .d = 1}, 6) + Insn("RETURN", {}, 7);
    ASSERT_EQ(Write(0, program), 0);
    EXPECT_EQ(EmuCommand(Bytes({0x0A}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Pc(EmuCommand(Bytes({0x09}), 6).bytes), 1u);
    EXPECT_EQ(Pc(EmuCommand(Bytes({0x09}), 6).bytes), 2u);
    EXPECT_EQ(Pc(EmuCommand(Bytes({0x16}), 6).bytes), 3u);  // over the call
    EXPECT_EQ(Read(kData + 0x20, 1), Bytes({6}));
    // Run: the device keeps answering while the target runs; Halt stops it.
    EXPECT_EQ(EmuCommand(Bytes({0x07}), 1).bytes, Bytes({0}));
    std::string q = Query();
    EXPECT_EQ(q[1] & 0x10, 0x10);
    EXPECT_EQ(EmuCommand(Bytes({0x08}), 1).bytes, Bytes({0}));
    q = Query();
    EXPECT_EQ(q[1] & 0x10, 0);
    EXPECT_TRUE(Pc(q) == 3 || Pc(q) == 4);
    // A breakpoint halts the run before the instruction at its address.
    EXPECT_EQ(Write(0x8F00, Bytes({4, 0})), 0);
    EXPECT_EQ(EmuCommand(Bytes({0x07}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Pc(WaitHalted()), 4u);
    EXPECT_EQ(Write(0x8F04, Bytes({0, 0})), 0);
    // Into the subroutine, then out of it.
    EXPECT_EQ(EmuCommand(Bytes({0x0A}), 1).bytes, Bytes({0}));
    EmuCommand(Bytes({0x09}), 6);
    EmuCommand(Bytes({0x09}), 6);
    EXPECT_EQ(Pc(EmuCommand(Bytes({0x09}), 6).bytes), 6u);
    EXPECT_EQ(Read(0x9030, 2), Bytes({3, 0}));  // the return address on the stack
    EXPECT_EQ(EmuCommand(Bytes({0x15}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Pc(WaitHalted()), 3u);
    ASSERT_EQ(sim.Control("emu", "runaway=1"), "ok");
    EXPECT_EQ(Pc(Query()), 0xFFFFFFFEu);
    EXPECT_EQ(Pc(EmuCommand(Bytes({0x09}), 6).bytes), 0xFFFFFFFEu);
}

TEST_F(EmulatorTest, ALongStepOverGoesOnRunningUntilTheCallReturns) {
    Serve("step_budget=10");
    Connect(kQX8K16);
    // CALL sub / GOTO $ ; sub: DJZR 0x22 (256 rounds) / GOTO sub / RETURN
    std::string program = Insn("CALL", {.addr = 2}, 0) + Insn("GOTO", {.addr = 1}, 1) +
                          Insn("DJZR", {.f = 0x22, .d = 1}, 2) + Insn("GOTO", {.addr = 2}, 3) +
                          Insn("RETURN", {}, 4);
    ASSERT_EQ(Write(0, program), 0);
    EXPECT_EQ(EmuCommand(Bytes({0x0A}), 1).bytes, Bytes({0}));
    std::string reply = EmuCommand(Bytes({0x16}), 6).bytes;
    EXPECT_EQ(reply[1] & 0x10, 0x10);  // still inside the call
    EXPECT_EQ(Pc(WaitHalted()), 1u);
}

// The timer interrupt reaches its vector and stops at a breakpoint there; the stopwatch counts
// the core's cycles; the pins from the control socket raise the pin-change interrupt; a run into
// erased memory reads as a runaway target.
TEST_F(EmulatorTest, InterruptsStopwatchPinsAndRunaway) {
    Serve("erased_runaway=1");
    Connect(kQX8K16);
    std::string program = Insn("GOTO", {.addr = 0x10}, 0) + std::string(14, '\0') +  // NOPs up to 8
                          Insn("INCR", {.f = 0x40, .d = 1}, 8) + Insn("CLRR", {.f = 0x17}, 9) +
                          Insn("RETIE", {}, 10) + std::string(10, '\0') +
                          Insn("MOVIA", {.k = 0x80}, 0x10) + Insn("MOVAR", {.f = 0x15}, 0x11) +
                          Insn("MOVIA", {.k = 0x05}, 0x12) + Insn("MOVAR", {.f = 0x16}, 0x13) +
                          Insn("BSET", {.f = 0x03, .b = 7}, 0x14) + Insn("GOTO", {.addr = 0x15}, 0x15);
    for (std::size_t at = 0; at < program.size(); at += 32)
        ASSERT_EQ(Write(static_cast<uint32_t>(at), program.substr(at, 32)), 0);
    EXPECT_EQ(EmuCommand(Bytes({0x0A}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Read(0x8F40, 8), std::string(8, '\0'));
    EXPECT_EQ(Write(0x8F00, Bytes({8, 0})), 0);
    EXPECT_EQ(EmuCommand(Bytes({0x07}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Pc(WaitHalted()), 8u);
    std::string cycles = Read(0x8F40, 8);
    uint64_t n = 0;
    for (int i = 7; i >= 0; --i) n = n << 8 | static_cast<uint8_t>(cycles[i]);
    EXPECT_GE(n, 256u);
    EXPECT_LE(n, 272u);
    EXPECT_EQ(Write(0x8F40, Bytes({0})), 0);
    EXPECT_EQ(Read(0x8F40, 8), std::string(8, '\0'));
    // Timer off; a pin change interrupts.
    ASSERT_EQ(Write(kData + 0x15, Bytes({0})), 0);
    for (int i = 0; i < 3; ++i) EmuCommand(Bytes({0x09}), 6);  // INCR, CLRR INTF, RETIE
    ASSERT_EQ(sim.Control("emu", "pins=0x7F"), "ok");
    EXPECT_EQ(EmuCommand(Bytes({0x07}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Pc(WaitHalted()), 8u);
    EXPECT_EQ(Read(kData + 0x0E, 1), Bytes({0x7F}));
    EXPECT_NE(sim.Control("emu", "pins=300"), "ok");
    // Into erased memory.
    ASSERT_EQ(Write(0x8F04, Bytes({0, 0})), 0);
    ASSERT_EQ(Write(0x9000, Bytes({0x00, 0x02})), 0);  // PC 0x200: never programmed
    EXPECT_EQ(Pc(EmuCommand(Bytes({0x09}), 6).bytes), 0xFFFFFFFEu);
    EXPECT_EQ(Pc(Query()), 0xFFFFFFFEu);
    EXPECT_EQ(EmuCommand(Bytes({0x0A}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Pc(Query()), 0u);
}

// Program memory and data memory keep their own addresses whatever the target did: after a
// download, a reset, steps and a run, code reads give the program and data reads the RAM, and a
// write to either leaves the other alone. Every sample chip, the PIC18-like one included.
TEST_F(EmulatorTest, CodeAndDataStayApartAfterTheTargetRan) {
    Serve();
    const struct {
        const char* chip;
        std::string identity;
    } chips[] = {{"QX8K16", kQX8K16}, {"QX2E16", kQX2E16}, {"Q6F514", kQ6F514}, {"QX8P18", kQX8P18},
                 {"QX1A14", Bytes({0x01, 0x00, 0x1A, 0x14})}, {"NoDev", Bytes({0x00, 0x00, 0x00, 0x00})}};
    // NOPs on both cores (0x0000), then a word no data byte equals.
    const std::string code = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x5A, 0x3C});
    for (const auto& c : chips) {
        SCOPED_TRACE(c.chip);
        ASSERT_EQ(sim.Control("emu", std::string("chip=") + c.chip), "ok");
        Connect(c.identity);
        ASSERT_EQ(Write(0, code), 0);
        ASSERT_EQ(Write(kData, Bytes({0x11, 0x22, 0x33, 0x44, 0x55})), 0);
        EXPECT_EQ(EmuCommand(Bytes({0x0A}), 1).bytes, Bytes({0}));  // reset
        EmuCommand(Bytes({0x09}), 6);                                // step
        EXPECT_EQ(EmuCommand(Bytes({0x07}), 1).bytes, Bytes({0}));  // run, halt
        EXPECT_EQ(EmuCommand(Bytes({0x08}), 1).bytes, Bytes({0}));
        EXPECT_EQ(Read(8, 2), Bytes({0x5A, 0x3C})) << "code reads give the program";
        ASSERT_EQ(Write(kData + 0x20, Bytes({0xA7})), 0);
        EXPECT_EQ(Read(kData + 0x20, 1), Bytes({0xA7}));
        EXPECT_EQ(Read(0, 10), code) << "a data write leaves the program alone";
        ASSERT_EQ(Write(0x20, Bytes({0x01, 0x02})), 0);
        EXPECT_EQ(Read(0x20, 2), Bytes({0x01, 0x02}));
        EXPECT_EQ(Read(kData + 0x20, 1), Bytes({0xA7})) << "a code write leaves the RAM alone";
    }
}

// A chip of C tool-chain type 3 runs on the PIC18-like core: its PC and breakpoints are byte
// addresses, W is WREG, and the special registers sit at PIC18's addresses.
TEST_F(EmulatorTest, TypeThreeChipsRunThePic18LikeCore) {
    Serve();
    EXPECT_EQ(Connect(kQX8P18)[0], 0);
    // movia 5; movar 0x20,0; ldfsr 0,0x123; incr 0x20,1,0; rgoto -2 (to the incr)
    ASSERT_EQ(Write(0, Bytes({0x05, 0x0D, 0x20, 0x9E, 0x01, 0xDE, 0x23, 0xF0, 0x20, 0x1A, 0xFE, 0xE7})), 0);
    EXPECT_EQ(EmuCommand(Bytes({0x0A}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Pc(EmuCommand(Bytes({0x09}), 6).bytes), 2u);
    EXPECT_EQ(Pc(EmuCommand(Bytes({0x09}), 6).bytes), 4u);
    EXPECT_EQ(Pc(EmuCommand(Bytes({0x09}), 6).bytes), 8u);  // over the two-word LDFSR
    EXPECT_EQ(Read(kData + 0x20, 1), Bytes({5}));
    EXPECT_EQ(Read(kData + 0xFE9, 2), Bytes({0x23, 0x01}));  // FSR0L, FSR0H
    EXPECT_EQ(Read(0x9003, 1), Bytes({5}));          // the accumulator is W
    EXPECT_EQ(Write(0x8F00, Bytes({10, 0})), 0);    // a breakpoint on the RGOTO
    EXPECT_EQ(EmuCommand(Bytes({0x07}), 1).bytes, Bytes({0}));
    EXPECT_EQ(Pc(WaitHalted()), 10u);
    EXPECT_EQ(Read(kData + 0x20, 1), Bytes({6}));
}

TEST_F(EmulatorTest, ChipMemoriesSurviveARestart) {
    TempDir state;
    {
        SimTestServer first;
        first.Add("emulator", "emu", "vid=0x0483;pid=0x5750;product=QX-LINK", QX_SAMPLE_DIR, state.path());
        first.Start();
        Connect(Plus10(kQ6F514));
        EXPECT_EQ(Write(0x100, Bytes({0x12, 0x34})), 0);
        EXPECT_EQ(Write(0x8001, Bytes({0x3C})), 0);
    }
    Serve("", state.path());
    Connect(Plus10(kQ6F514));
    EXPECT_EQ(Read(0x100, 2), Bytes({0x12, 0x34}));
    EXPECT_EQ(Read(0x8000, 2)[1], 0x3C);
}

}  // namespace
}  // namespace qx::test
