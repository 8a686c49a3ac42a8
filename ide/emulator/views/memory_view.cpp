/*
 * Keeps the memory view's three hex grids and moves their cells between the emulator and the
 * display. Reset sizes each grid from the device model, and SetWindow and Select move its window
 * and selection. RefreshGrid reads the window through ReadPlan, which maps a grid and first cell
 * to an emulator address, an addressing mode and bytes per cell, then stores the values in the
 * grid's cells. VisibleRows and CellText format the stored values. ReadRanges reports the same
 * bytes for read-ahead, and WriteCell parses and writes one cell.
 */
#include "ide/emulator/views/memory_view.h"

#include <algorithm>

#include "common/text/text.h"
#include "ide/emulator/views/view_format.h"

namespace qx {
namespace {

// Rows covered by a fresh visible window: with 16 columns, 256 cells or the whole memory if
// smaller.
constexpr uint32_t kDefaultRows = 16;
// Data cells are labelled with only the low 12 bits of their emulator address.
constexpr uint32_t kDataAddressMask = 0xFFF;

// A zero or negative size gives an empty grid.
uint32_t CellCount(int size) { return size > 0 ? static_cast<uint32_t>(size) : 0; }

// The bytes of `count` cells from `first` as the emulator addresses them: where they start, how
// the chunks are addressed and how many bytes each cell has.
struct GridRead {
    uint32_t address = 0;
    Addressing mode = Addressing::Bytes;
    std::size_t cellBytes = 1;
};

// All code and EEPROM cells take 2 bytes, and data cells take 1.
GridRead ReadPlan(const CDevice& device, MemoryGrid grid, uint32_t first) {
    switch (grid) {
        case MemoryGrid::Code:
            // Code cells go through ProgramAddress; on devices with id version 1 they are read in
            // word mode.
            return {ProgramAddress(device, static_cast<uint32_t>(device.rom.start) + first),
                    device.id.version == 1 ? Addressing::Words : Addressing::Bytes, 2};
        case MemoryGrid::Data:
            return {static_cast<uint32_t>(device.ram.start) + first, Addressing::Bytes, 1};
        case MemoryGrid::Eeprom: {
            // For EEPROM Start 0x10 and cell 3, the byte address is 2 x 0x13 = 0x26, or 0x13 in
            // word mode.
            uint32_t address = 2 * (static_cast<uint32_t>(device.eeprom.start) + first);
            // An EEPROM with 8-bit addresses is read by cell address.
            if (device.eeprom.addressWidth == 8) return {address / 2, Addressing::Words, 2};
            return {address, Addressing::Bytes, 2};
        }
    }
    // Reached only for a value outside the three enumerators; it gives byte address 0.
    return {};
}

}  // namespace

const std::string& MemoryGridName(MemoryGrid grid) {
    // The key table is indexed by the enumerator's value, so its order must stay Code, Data,
    // Eeprom.
    static constexpr const char* kKeys[kMemoryGrids] = {"views.tab_code", "views.tab_data", "views.tab_eeprom"};
    return Text(kKeys[static_cast<std::size_t>(grid)]);
}

MemoryView::MemoryView(CEmulator& emulator, const CDevice& device) : emu_(emulator), device_(device) { Reset(); }

void MemoryView::Reset() {
    auto set = [](MemoryGridState& g, bool present, int digits, int start, int size) {
        g = MemoryGridState();
        g.present = present;
        g.digits = digits;
        g.start = static_cast<uint32_t>(std::max(start, 0));
        // An absent grid (the EEPROM on a device without one) gets no cells, so every index test
        // on it fails.
        g.cells.assign(present ? CellCount(size) : 0, 0);
        g.visible = std::min<uint32_t>(kDefaultRows * static_cast<uint32_t>(g.columns), static_cast<uint32_t>(g.cells.size()));
    };
    set(Mutable(MemoryGrid::Code), true, 4, device_.rom.start, device_.rom.size);
    set(Mutable(MemoryGrid::Data), true, 2, device_.ram.start, device_.ram.size);
    set(Mutable(MemoryGrid::Eeprom), device_.HasEeprom(), 4, device_.eeprom.start, device_.eeprom.size);
    // Falls back to Code, which is always present, so Refresh never reads an absent grid.
    if (!Grid(current_).present) current_ = MemoryGrid::Code;
}

std::vector<MemoryGrid> MemoryView::Tabs() const {
    std::vector<MemoryGrid> tabs;
    for (MemoryGrid g : {MemoryGrid::Code, MemoryGrid::Data, MemoryGrid::Eeprom})
        if (Grid(g).present) tabs.push_back(g);
    return tabs;
}

void MemoryView::SetWindow(MemoryGrid grid, uint32_t first, uint32_t count) {
    MemoryGridState& g = Mutable(grid);
    g.first = first;
    g.visible = count;
}

void MemoryView::Select(MemoryGrid grid, uint32_t cell) {
    MemoryGridState& g = Mutable(grid);
    if (cell < g.cells.size()) g.selected = cell;
}

std::vector<MemoryRange> MemoryView::ReadRanges() const {
    const MemoryGridState& g = Grid(current_);
    uint32_t size = static_cast<uint32_t>(g.cells.size());
    // These are the same guards RefreshGrid uses, so the range matches what Refresh would read.
    if (!g.present || g.first >= size || g.visible == 0) return {};
    GridRead plan = ReadPlan(device_, current_, g.first);
    // Word-addressed grids are left out because a range counts bytes from a byte address.
    if (plan.mode != Addressing::Bytes) return {};
    // For a data grid of 0x100 cells with first 0x20 and visible 256, the range is min(256, 0xE0)
    // = 0xE0 bytes from RAM Start + 0x20.
    return {{plan.address, std::min(g.visible, size - g.first) * plan.cellBytes}};
}

int MemoryView::RefreshGrid(MemoryGrid grid) {
    MemoryGridState& g = Mutable(grid);
    uint32_t size = static_cast<uint32_t>(g.cells.size());
    if (!g.present || g.first >= size || g.visible == 0) return 0;
    uint32_t count = std::min(g.visible, size - g.first);
    GridRead plan = ReadPlan(device_, grid, g.first);
    // The buffer is sized for the window clipped to the memory, never past the last cell.
    std::vector<uint8_t> bytes(count * plan.cellBytes);
    bool mine = !emu_.IsOpen();
    if (mine && emu_.Open() != 0) return kEmuFailed;
    int rc = emu_.ReadMemory(plan.address, bytes.data(), bytes.size(), plan.mode);
    if (mine) emu_.Close();
    // Cells are filled only after a successful read, so a failure leaves them at their previous
    // values.
    if (rc != 0) return kEmuFailed;
    for (uint32_t i = 0; i < count; ++i)
        g.cells[g.first + i] = plan.cellBytes == 1 ? bytes[i] : static_cast<uint32_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return 0;
}

std::string MemoryView::CellText(MemoryGrid grid, uint32_t cell) const {
    const MemoryGridState& g = Grid(grid);
    return cell < g.cells.size() ? views::HexDigits(g.cells[cell], g.digits) : std::string();
}

uint32_t MemoryView::ShownAddress(MemoryGrid grid, uint32_t cell) const {
    const uint32_t address = Grid(grid).start + cell;
    // With a data start of 0x1005, cell 0 is labelled 0x005; other grids show start + cell
    // unchanged.
    return grid == MemoryGrid::Data ? address & kDataAddressMask : address;
}

std::optional<uint32_t> MemoryView::CellAt(MemoryGrid grid, uint32_t address) const {
    const MemoryGridState& g = Grid(grid);
    const uint32_t size = static_cast<uint32_t>(g.cells.size());
    if (!g.present) return std::nullopt;
    // The emulator address is tried first, then the shown address. For Data with start 0x1000,
    // address 0x005 fails the first test and then matches cell 5 through the shown base 0x000.
    if (address >= g.start && address - g.start < size) return address - g.start;
    const uint32_t shown = ShownAddress(grid, 0);
    if (address >= shown && address - shown < size) return address - shown;
    return std::nullopt;
}

std::vector<MemoryRow> MemoryView::VisibleRows(MemoryGrid grid) const {
    const MemoryGridState& g = Grid(grid);
    std::vector<MemoryRow> rows;
    // The column count is taken as at least 1, so the row divisions below never divide by zero.
    uint32_t size = static_cast<uint32_t>(g.cells.size()), columns = static_cast<uint32_t>(std::max(g.columns, 1));
    if (!g.present || g.first >= size || g.visible == 0) return rows;
    // Rows are whole. With first 5, visible 20 and 16 columns, the last cell is 24, so rows 0 and
    // 1 are built with cells 0-31, clipped to the memory size.
    uint32_t last = std::min(g.first + g.visible, size) - 1;
    for (uint32_t row = g.first / columns; row <= last / columns; ++row) {
        MemoryRow r;
        r.address = Format("%04X", ShownAddress(grid, row * columns));
        for (uint32_t c = row * columns; c < std::min((row + 1) * columns, size); ++c) r.cells.push_back(CellText(grid, c));
        rows.push_back(std::move(r));
    }
    return rows;
}

bool MemoryView::IsWritable(MemoryGrid grid, uint32_t cell) const {
    const MemoryGridState& g = Grid(grid);
    if (!g.present || cell >= g.cells.size()) return false;
    // Data and EEPROM cells are always writable; code cells are not when the memory-type class is
    // 3.
    return grid != MemoryGrid::Code || MemoryTypeClass(device_) != 3;
}

int MemoryView::WriteCell(MemoryGrid grid, uint32_t cell, std::string_view text) {
    uint32_t value = 0;
    if (!IsWritable(grid, cell) || !ParseHexText(text, Grid(grid).digits, value)) return kViewRefused;
    switch (grid) {
        case MemoryGrid::Data:
            return emu_.WriteRegisterValue(static_cast<uint32_t>(device_.ram.start) + cell, value, 1);
        case MemoryGrid::Eeprom:
            // The EEPROM write uses byte address 2 x (EEPROM Start + cell) for every address
            // width.
            return emu_.WriteRegisterValue(2 * (static_cast<uint32_t>(device_.eeprom.start) + cell), value, 2);
        case MemoryGrid::Code:
            return emu_.WriteRegisterValue(ProgramAddress(device_, static_cast<uint32_t>(device_.rom.start) + cell), value, 2);
    }
    return kViewRefused;
}

}  // namespace qx
