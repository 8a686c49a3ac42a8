// CEmulator's memory transfers against the simulated emulator: chunked request/reply transfers,
// the 8-deep pipelined write with a failing chunk, long and short write replies, word addressing.
#include <numeric>

#include "tests/ide/emulator/cemulator_fixture.h"

namespace qx::test {
namespace {

constexpr uint32_t kCodeAt = 0x2000;  // program bytes clear of the data window

std::vector<uint8_t> Pattern(std::size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), seed);
    return v;
}

std::vector<uint8_t> ReadBack(CEmulator& emu, uint32_t at, std::size_t n) {
    std::vector<uint8_t> v(n);
    EXPECT_EQ(emu.ReadMemory(at, v.data(), n), 0);
    return v;
}

TEST_F(CEmulatorTest, ChunkedWriteAndReadRoundTripAtAnyLength) {
    Serve();
    Connect();
    ASSERT_EQ(emu->Open(), 0);
    for (std::size_t n : {1u, 31u, 32u, 33u, 100u}) {
        SCOPED_TRACE(n);
        auto data = Pattern(n, static_cast<uint8_t>(n));
        ASSERT_EQ(emu->WriteMemory(kCodeAt, data.data(), n), 0);
        EXPECT_EQ(ReadBack(*emu, kCodeAt, n), data);
    }
    // Address 0 travels as 0xFFFF (address - 1) and still lands on byte 0.
    auto first = Pattern(4, 0x40);
    ASSERT_EQ(emu->WriteMemoryBlock(0, first.data(), first.size()), 0);
    EXPECT_EQ(ReadBack(*emu, 0, 4), first);
    emu->Close();
}

// A failing chunk stops the pipeline at its status: with 8 writes in flight, the chunks sent
// before that status was read are written, the later ones never leave the host.
TEST_F(CEmulatorTest, PipelinedWriteKeepsAtMostEightWritesUnanswered) {
    struct Case {
        std::size_t chunks;
        int badChunk;           // -1: none
        std::size_t lastSent;   // chunks 0 .. lastSent reach the emulator
    } cases[] = {
        {20, -1, 19},
        {8, 0, 7},    // 8 chunks or fewer: every write goes out before the first status
        {9, 0, 7},    // the ninth waits for the first status
        {20, 3, 10},  // status 3 is read before chunk 11
    };
    Serve();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chunks << " chunks, bad " << c.badChunk);
        ASSERT_EQ(sim.Control("emu", "bad_status_chunk=-1"), "ok");
        Connect();
        ASSERT_EQ(emu->Open(), 0);
        std::size_t length = c.chunks * kEmuChunk;
        auto blank = std::vector<uint8_t>(length + kEmuChunk, 0xEE);
        ASSERT_EQ(emu->WriteMemory(kCodeAt, blank.data(), blank.size()), 0);
        emu->Close();
        ASSERT_EQ(sim.Control("emu", "bad_status_chunk=" + std::to_string(c.badChunk)), "ok");
        Connect();  // restarts the emulator's count of writes
        ASSERT_EQ(emu->Open(), 0);
        auto data = Pattern(length, 1);
        WriteFailure failure;
        std::vector<std::size_t> done;
        int rc = emu->WritePipelined(kCodeAt, data.data(), length, Addressing::Bytes, &failure,
                                     [&](std::size_t k) { done.push_back(k); });
        EXPECT_EQ(rc, c.badChunk < 0 ? 0 : 1);
        std::size_t good = c.badChunk < 0 ? c.chunks : static_cast<std::size_t>(c.badChunk);
        EXPECT_EQ(done.size(), good);
        if (c.badChunk >= 0) {
            EXPECT_EQ(failure.chunk, static_cast<std::size_t>(c.badChunk));
            EXPECT_EQ(failure.replyLength, 7u);
            EXPECT_EQ(failure.reply[5] | failure.reply[6] << 8, int(kCodeAt + 32 * c.badChunk));
        }
        emu->Close();
        ASSERT_EQ(emu->Open(), 0);
        auto after = ReadBack(*emu, kCodeAt, length + kEmuChunk);
        emu->Close();
        for (std::size_t k = 0; k <= c.chunks; ++k) {
            uint8_t expect = k <= c.lastSent && int(k) != c.badChunk ? data[k * kEmuChunk] : 0xEE;
            EXPECT_EQ(after[k * kEmuChunk], expect) << "chunk " << k;
        }
    }
}

TEST_F(CEmulatorTest, ShortWriteRepliesCarryOnlyTheStatus) {
    Serve("long_reply=0;bad_status_chunk=0");
    Connect();
    EXPECT_FALSE(emu->LongReply());
    ASSERT_EQ(emu->Open(), 0);
    uint8_t data[2] = {1, 2};
    WriteFailure failure;
    failure.reply.fill(0xAA);
    EXPECT_EQ(emu->WriteMemoryBlock(kCodeAt, data, 2, &failure), 1);
    EXPECT_EQ(failure.replyLength, 1u);
    EXPECT_EQ(failure.reply[1], 0);  // nothing beyond the status byte was read
    // A write the emulator cannot place reports its own status.
    EXPECT_EQ(emu->WriteMemoryBlock(0x8F10, data, 2), 3);
    emu->Close();
}

TEST_F(CEmulatorTest, WordAddressedDevicesStepChunksBySixteen) {
    Serve();
    Connect();
    ASSERT_EQ(emu->Open(), 0);
    auto data = Pattern(80, 7);
    ASSERT_EQ(emu->WriteMemory(ProgramAddress(device, 0x1000), data.data(), data.size()), 0);
    emu->Close();
    device.id.version = 1;  // the same words, now addressed by word
    EXPECT_EQ(ProgramAddress(device, 0x1000), 0x1000u);
    Connect();
    ASSERT_EQ(emu->Open(), 0);
    std::vector<uint8_t> back(data.size());
    ASSERT_EQ(emu->ReadMemory(0x1000, back.data(), back.size(), Addressing::Words), 0);
    EXPECT_EQ(back, data);
    emu->Close();
}

TEST_F(CEmulatorTest, FailedTransfersGiveMinusTwo) {
    Serve();
    Connect();
    EXPECT_EQ(sim.Control("emu", "noreply_cmd=2"), "ok");
    ASSERT_EQ(emu->Open(), 0);
    auto data = Pattern(64, 0);
    EXPECT_EQ(emu->WritePipelined(kCodeAt, data.data(), data.size(), Addressing::Bytes), kEmuFailed);
    emu->Close();
}

TEST_F(CEmulatorTest, ADeviceThatDropsOffMidTransferGivesMinusTwo) {
    Serve("disconnect_after=4");
    Connect();  // two reports
    ASSERT_EQ(emu->Open(), 0);
    std::vector<uint8_t> back(200);
    EXPECT_EQ(emu->ReadMemory(kCodeAt, back.data(), back.size()), kEmuFailed);
    emu->Close();
    EXPECT_EQ(emu->Open(), kEmuFailed);
}

}  // namespace
}  // namespace qx::test
