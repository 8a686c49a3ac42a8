// The debug views' bytes read ahead: the plan (ranges joined, never a byte no view shows, cut at
// 32), the views served from it in fewer exchanges with the same contents, nothing stale after a
// write, and a failed read that leaves the views to read and report on their own.
#include <array>

#include "ide/emulator/read_ahead.h"
#include "ide/emulator/views/view_refresh.h"
#include "standins/devices/counting_device.h"
#include "tests/ide/emulator/views_fixture.h"

namespace qx::test {
namespace {

TEST(PlanReads, JoinsOverlappingAndAdjacentRangesAndCutsAt32Bytes) {
    struct Case {
        const char* what;
        std::vector<MemoryRange> in, out;
    } cases[] = {
        {"adjacent", {{0x12, 1}, {0x10, 2}}, {{0x10, 3}}},
        {"overlapping and contained", {{0x10, 4}, {0x11, 1}, {0x12, 4}}, {{0x10, 6}}},
        {"a gap is never read", {{0x20, 1}, {0x10, 1}, {0x22, 2}}, {{0x10, 1}, {0x20, 1}, {0x22, 2}}},
        {"long ranges in 32-byte reads", {{0x100, 70}}, {{0x100, 32}, {0x120, 32}, {0x140, 6}}},
        {"clipped to the 16-bit map, empty ones dropped", {{0xFFF0, 0x40}, {5, 0}, {0x10000, 2}}, {{0xFFF0, 16}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlanReads(c.in, 32), c.out);
    }
}

TEST(ReadAheadCache, ServesOnlyWhatItHoldsWhole) {
    ReadAheadCache cache;
    const uint8_t a[] = {1, 2, 3}, b[] = {4, 5};
    cache.Add(0x23, b, 2);
    cache.Add(0x20, a, 3);
    uint8_t out[5] = {};
    ASSERT_TRUE(cache.Find(0x20, out, 5));  // across two blocks
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(cache.Find(0x24, out, 2));  // 0x25 was not read
    EXPECT_FALSE(cache.Find(0x1F, out, 1));
    cache.Clear();
    EXPECT_FALSE(cache.Find(0x20, out, 1));
}

class ReadAheadTest : public ViewsTest {
protected:
    // The target halted on `chip`, behind a counter of the emulator's reports.
    void DebugCounted(const std::string& chip = "QX8K16") {
        if (chip != "QX8K16") Load(chip);
        auto inner = devsim::MakeSimDevice(
            {"emulator", "emu", "vid=0x0483;pid=0x5750;product=QX-LINK Emulator;reply_us=0;chip=" + chip},
            {QX_SAMPLE_DIR, {}});
        ASSERT_TRUE(inner.ok()) << inner.message();
        sim.Add(std::make_unique<devsim::CountingDevice>(std::move(*inner), counts));
        sim.Start();
        emu = std::make_unique<CEmulator>(HidDeviceTable{EmuTableEntry()}, device, host);
        emu->SetTimeoutMs(300);
        Connect();
        ASSERT_EQ(emu->Reset(), 0);
    }
    devsim::ReportCounts counts;
};

// All the views of a halted target, as they are shown after a step: the registers, the stack
// and the Data grid's rows share one plan; every value is the target's.
TEST_F(ReadAheadTest, TheViewsReadTheirBytesOnceInTheFewestReads) {
    DebugCounted();
    const uint32_t ram = static_cast<uint32_t>(device.ram.start);
    Poke(ram + 0x03, {0x5A});
    Poke(ram + 0x3F, {0xC3});
    std::array<std::vector<_WATCH>, kWatchTabs> watches;
    DebugViews views(*emu, device, host, watches);
    views.Memory().SetCurrent(MemoryGrid::Data);
    views.Memory().SetWindow(MemoryGrid::Data, 0, 64);

    std::vector<MemoryRange> all = views.Registers().ReadRanges();
    for (const auto& more : {views.Stack().ReadRanges(), views.Memory().ReadRanges()})
        all.insert(all.end(), more.begin(), more.end());
    const long reads = counts.reads;
    EXPECT_EQ(views.Refresh(kRefreshAll), kRefreshMemory | kRefreshRegisters | kRefreshStack | kRefreshWatch);
    // PC and A; the stack; the core registers inside the grid's 64 bytes, in two reads.
    EXPECT_EQ(counts.reads - reads, static_cast<long>(PlanReads(all, kEmuChunk).size()));
    EXPECT_EQ(counts.reads - reads, 4);
    EXPECT_EQ(views.Registers().Rows()[5].name, "STATUS");
    EXPECT_EQ(views.Registers().Rows()[5].hex, "5A");  // at data address 0x03
    EXPECT_EQ(views.Memory().CellText(MemoryGrid::Data, 0x3F), "C3");
    EXPECT_EQ(views.Memory().VisibleRows(MemoryGrid::Data)[1].address, "0010");  // data addresses
}

TEST_F(ReadAheadTest, AWriteOrAStepDropsWhatWasReadAhead) {
    DebugCounted();
    const uint32_t at = static_cast<uint32_t>(device.ram.start) + 0x20;
    ASSERT_EQ(emu->Open(), 0);
    ASSERT_EQ(emu->ReadAhead({{at, 4}}), 0);
    const long reads = counts.reads;
    uint8_t b = 0;
    ASSERT_EQ(emu->ReadMemoryBlock(at + 1, &b, 1), 0);
    EXPECT_EQ(counts.reads, reads) << "served from the bytes read ahead";
    const uint8_t v = 0x77;
    ASSERT_EQ(emu->WriteMemoryBlock(at + 1, &v, 1), 0);
    ASSERT_EQ(emu->ReadMemoryBlock(at + 1, &b, 1), 0);
    EXPECT_EQ(b, 0x77);
    EXPECT_EQ(counts.reads, reads + 1);

    ASSERT_EQ(emu->ReadAhead({{at, 4}}), 0);
    uint32_t pc = 0;
    ASSERT_EQ(emu->StepInto(pc), 0);
    ASSERT_EQ(emu->ReadMemoryBlock(at, &b, 1), 0);
    EXPECT_EQ(counts.reads, reads + 3) << "a step may change memory: read again";
    emu->Close();
}

TEST_F(ReadAheadTest, AFailedReadAheadLeavesTheViewsToReportOnTheirOwn) {
    DebugCounted();
    std::array<std::vector<_WATCH>, kWatchTabs> watches;
    DebugViews views(*emu, device, host, watches);
    ASSERT_EQ(emu->Open(), 0);
    EXPECT_EQ(sim.Control("emu", "noreply_cmd=3"), "ok");
    EXPECT_EQ(emu->ReadAhead(views.Registers().ReadRanges()), kEmuFailed);
    EXPECT_FALSE(emu->IsOpen()) << "replies still on the way die with the opening";
    EXPECT_EQ(views.Refresh(kRefreshRegisters | kRefreshStack), 0u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Read SFR Error!", "Read Stack Error!"}));
}

}  // namespace
}  // namespace qx::test
