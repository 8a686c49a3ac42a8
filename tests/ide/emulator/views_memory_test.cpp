// The memory view's grids, the EEPROM data files and the refresh request against the simulated
// emulator.
#include <numeric>

#include "ide/emulator/views/view_refresh.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/emulator/views_fixture.h"

namespace qx::test {
namespace {

std::vector<uint8_t> Bytes(std::size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), seed);
    return v;
}

std::vector<uint32_t> Cells(const MemoryView& view, MemoryGrid grid, uint32_t first, uint32_t n) {
    const auto& cells = view.Grid(grid).cells;
    return {cells.begin() + first, cells.begin() + first + n};
}

TEST_F(ViewsTest, DataAndCodeGridsReadOnlyTheirVisibleWindow) {
    Debug();
    Poke(Ram(0x20), Bytes(0x30, 1));
    Poke(ProgramAddress(device, 0x1000), Bytes(80, 0x40));  // code words 0x1000 .. 0x1027
    MemoryView view(*emu, device);
    ASSERT_EQ(view.Tabs().size(), 2u);  // no EEPROM: no "EEPCode" tab
    EXPECT_FALSE(view.Grid(MemoryGrid::Eeprom).present);

    view.SetWindow(MemoryGrid::Data, 0x28, 0x10);
    ASSERT_EQ(view.RefreshGrid(MemoryGrid::Data), 0);
    EXPECT_EQ(view.Grid(MemoryGrid::Data).cells[0x27], 0u);  // outside the window: not read
    EXPECT_EQ(view.Grid(MemoryGrid::Data).cells[0x28], 9u);
    EXPECT_EQ(view.CellText(MemoryGrid::Data, 0x37), "18");

    view.SetWindow(MemoryGrid::Code, 0x1000, 40);  // 80 bytes: three chunks
    ASSERT_EQ(view.RefreshGrid(MemoryGrid::Code), 0);
    EXPECT_EQ(Cells(view, MemoryGrid::Code, 0x1000, 2), (std::vector<uint32_t>{0x4140, 0x4342}));
    EXPECT_EQ(view.CellText(MemoryGrid::Code, 0x1027), "8F8E");
    EXPECT_EQ(view.Grid(MemoryGrid::Code).cells[0x1028], 0u);

    // Rows of the window: whole rows of 16 cells, labelled with their first address.
    auto rows = view.VisibleRows(MemoryGrid::Data);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].address, "0020");
    EXPECT_EQ(rows[0].cells[8], "09");

    // A window running past the memory's end is clipped to it.
    uint32_t words = static_cast<uint32_t>(device.rom.size);
    view.SetWindow(MemoryGrid::Code, words - 4, 64);
    EXPECT_EQ(view.RefreshGrid(MemoryGrid::Code), 0);
    EXPECT_EQ(view.VisibleRows(MemoryGrid::Code).back().cells.size(), 16u);

    // A failed read keeps the cells as they were.
    Poke(Ram(0x28), {0xEE});
    ASSERT_EQ(sim.Control("emu", "noreply_cmd=3"), "ok");
    EXPECT_EQ(view.RefreshGrid(MemoryGrid::Data), kEmuFailed);
    EXPECT_EQ(view.CellText(MemoryGrid::Data, 0x28), "09");
}

TEST_F(ViewsTest, WordAddressedCodeGridAndCellWrites) {
    Load("QX8K16");
    device.id.version = 1;
    Debug();
    MemoryView view(*emu, device);
    EXPECT_EQ(view.WriteCell(MemoryGrid::Code, 0x1001, "BEEF"), 0);
    EXPECT_EQ(Peek(0x1000, 4, Addressing::Words), (std::vector<uint8_t>{0xFF, 0xFF, 0xEF, 0xBE}));
    view.SetWindow(MemoryGrid::Code, 0x1000, 20);
    ASSERT_EQ(view.RefreshGrid(MemoryGrid::Code), 0);
    EXPECT_EQ(view.Grid(MemoryGrid::Code).cells[0x1001], 0xBEEFu);

    EXPECT_EQ(view.WriteCell(MemoryGrid::Data, 0x30, "7e"), 0);
    EXPECT_EQ(Peek(Ram(0x30), 1)[0], 0x7E);
    EXPECT_EQ(view.WriteCell(MemoryGrid::Data, 0x30, "17E"), kViewRefused);  // 2 digits per byte
    EXPECT_EQ(view.WriteCell(MemoryGrid::Data, static_cast<uint32_t>(device.ram.size), "01"), kViewRefused);
    EXPECT_EQ(view.WriteCell(MemoryGrid::Eeprom, 0, "0001"), kViewRefused);
}

TEST_F(ViewsTest, CodeCellsOfMemoryTypeClassThreeCannotBeChanged) {
    Debug("QX2E16");
    ASSERT_EQ(MemoryTypeClass(device), 3);
    MemoryView view(*emu, device);
    auto before = Peek(ProgramAddress(device, 0x100), 2);
    EXPECT_FALSE(view.IsWritable(MemoryGrid::Code, 0x100));
    EXPECT_EQ(view.WriteCell(MemoryGrid::Code, 0x100, "1234"), kViewRefused);
    EXPECT_EQ(Peek(ProgramAddress(device, 0x100), 2), before);
    EXPECT_TRUE(view.IsWritable(MemoryGrid::Data, 0x10));
    EXPECT_TRUE(view.IsWritable(MemoryGrid::Eeprom, 0x10));
}

// EEPROM cells are written at 2 x (Start + cell); a chip with 8-bit EEPROM addresses is read by
// cell address.
class EepromGridTest : public ViewsTest {
protected:
    void Check(const char* chip) {
        Debug(chip);
        MemoryView view(*emu, device);
        ASSERT_TRUE(view.Grid(MemoryGrid::Eeprom).present);
        EXPECT_EQ(view.Tabs().back(), MemoryGrid::Eeprom);
        EXPECT_EQ(MemoryGridName(MemoryGrid::Eeprom), "EEPCode");
        ASSERT_EQ(view.WriteCell(MemoryGrid::Eeprom, 17, "A55A"), 0);
        uint32_t cell = static_cast<uint32_t>(device.eeprom.start) + 17;
        auto bytes = device.eeprom.addressWidth == 8 ? Peek(cell, 2, Addressing::Words) : Peek(2 * cell, 2);
        EXPECT_EQ(bytes, (std::vector<uint8_t>{0x5A, 0xA5}));
        view.SetCurrent(MemoryGrid::Eeprom);
        view.SetWindow(MemoryGrid::Eeprom, 16, 20);
        Poke(2 * (static_cast<uint32_t>(device.eeprom.start) + 15), {0x11, 0x22});
        ASSERT_EQ(view.Refresh(), 0);
        EXPECT_EQ(view.CellText(MemoryGrid::Eeprom, 17), "A55A");
        EXPECT_EQ(view.Grid(MemoryGrid::Eeprom).cells[15], 0u);  // outside the window
    }
};

TEST_F(EepromGridTest, SixteenBitAddresses) { Check("QX2E16"); }
TEST_F(EepromGridTest, EightBitAddresses) {
    Check("Q6F514");
    EXPECT_EQ(device.eeprom.addressWidth, 8);
}

TEST_F(ViewsTest, EepromFileSaveAndOpen) {
    Debug("QX2E16");
    device.eeprom.size = 16;  // a chip with 16 EEPROM words
    uint32_t base = 2 * static_cast<uint32_t>(device.eeprom.start);
    Poke(base, Bytes(32, 0x80));
    TempDir dir;
    fs::path file = dir.path() / "ee.BIN";
    ASSERT_EQ(SaveEepromFile(*emu, device, host, file), 0);
    auto saved = ReadFileBytes(file);
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved->size(), 33u);
    EXPECT_EQ(static_cast<uint8_t>((*saved)[0]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>((*saved)[31]), 0x9F);
    EXPECT_EQ((*saved)[32], '\0');

    // A file shorter than the EEPROM: words past its end become 0.
    fs::path shortFile = dir.path() / "short.BIN";
    ASSERT_TRUE(WriteFileAtomic(shortFile, std::string("\x01\x02\x03\x04\x05", 5)).ok());
    ASSERT_EQ(OpenEepromFile(*emu, device, host, shortFile), 0);
    auto back = Peek(base, 34);
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 6), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(back[31], 0);
    EXPECT_EQ(back[32], 0xFF);  // word 16 lies beyond this EEPROM: untouched
    EXPECT_TRUE(host.boxes.empty());

    // A file that cannot be read writes nothing; a failed read saves nothing.
    EXPECT_EQ(OpenEepromFile(*emu, device, host, dir.path() / "missing.BIN"), kViewRefused);
    EXPECT_EQ(Peek(base, 2), (std::vector<uint8_t>{1, 2}));
    sim.Stop();
    EXPECT_EQ(SaveEepromFile(*emu, device, host, file), kEmuFailed);
    EXPECT_EQ(ReadFileBytes(file)->size(), 33u);
    EXPECT_EQ(BoxTexts().back(), "Read EEPROM Error!");
    EXPECT_EQ(OpenEepromFile(*emu, device, host, shortFile), kEmuFailed);
    EXPECT_EQ(BoxTexts().back(), "Download code error5!");
}

TEST_F(ViewsTest, RefreshRequestsReadOnlyVisibleViewsAndNothingWhileRunning) {
    Debug();
    std::array<std::vector<_WATCH>, kWatchTabs> watches;
    DebugViews views(*emu, device, host, watches);
    int statusBar = 0;
    views.onStatusBar = [&] { ++statusBar; };
    views.Memory().SetCurrent(MemoryGrid::Data);
    views.Memory().SetWindow(MemoryGrid::Data, 0, 16);
    Poke(Ram(0x01), {0x5A});

    emu->SetState(DebugState::Running);
    EXPECT_EQ(views.Refresh(kRefreshAll), 0u);
    EXPECT_EQ(views.Registers().Rows()[3].hex, "00");
    emu->SetState(DebugState::Debug);
    views.visible.stack = false;
    EXPECT_EQ(views.Refresh(kRefreshAll), kRefreshMemory | kRefreshRegisters | kRefreshWatch);
    EXPECT_EQ(views.Refresh(kRefreshStack), 0u);
    EXPECT_EQ(statusBar, 3);
    EXPECT_EQ(views.Registers().Rows()[3].hex, "5A");

    // An edit refreshes registers, memory and watches: the register write shows in the grid.
    EXPECT_EQ(views.WriteRegister(3, "3C"), 0);
    EXPECT_EQ(views.Memory().CellText(MemoryGrid::Data, 1), "3C");
    EXPECT_EQ(views.WriteMemoryCell(MemoryGrid::Data, 1, "4D"), 0);
    EXPECT_EQ(views.Registers().Rows()[3].hex, "4D");
    EXPECT_EQ(statusBar, 5);
    EXPECT_EQ(views.WriteRegister(0, "0000"), kViewRefused);
    EXPECT_EQ(statusBar, 5);  // a refused edit reads nothing
}

}  // namespace
}  // namespace qx::test
