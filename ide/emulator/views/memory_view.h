// The memory view's data: three hex grids over program memory ("Code", 16-bit cells), data memory
// ("Data", byte cells) and the EEPROM ("EEPCode", 16-bit cells; present only when the device has
// an EEPROM). Only the visible window of a grid is read; a typed value is written to one cell.
//
// RefreshGrid/Refresh return 0, or -2 when the device cannot be opened or a read fails (the
// cells keep their previous values; the caller reports it). WriteCell returns 0 when written,
// kViewRefused for a cell that cannot be written (outside the grid, an absent EEPROM, code cells
// of memory-type class 3) or a text that is no hex number of the grid's digit count, -2 when the
// device is absent (box "Download code error5!"), or the emulator's non-zero status byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/device/cdevice.h"
#include "ide/emulator/cemulator.h"
#include "ide/emulator/views/register_view.h"

namespace qx {

enum class MemoryGrid { Code = 0, Data = 1, Eeprom = 2 };
inline constexpr std::size_t kMemoryGrids = 3;

// One hex grid: the memory's cells, the visible window and the selection.
struct MemoryGridState {
    bool present = false;
    int digits = 2;         // hex digits per cell
    int columns = 16;       // cells per row
    uint32_t start = 0;     // first cell's address in its memory (ROM/RAM/EEPROM Start)
    uint32_t first = 0;     // index of the first visible cell
    uint32_t visible = 0;   // visible cells from `first`
    uint32_t selected = 0;  // selected cell
    std::vector<uint32_t> cells;  // one value per cell of the memory (0 until read)
};

// One printed row of a grid: "%04X" of the first cell's address, then the cells' hex texts.
struct MemoryRow {
    std::string address;
    std::vector<std::string> cells;
};

// The tab text of a grid: "Code", "Data", "EEPCode".
const std::string& MemoryGridName(MemoryGrid grid);

class MemoryView {
public:
    MemoryView(CEmulator& emulator, const CDevice& device);

    // Sizes the grids from the device model (after a chip change); cells become 0, the visible
    // windows cover the first 16 rows.
    void Reset();
    const MemoryGridState& Grid(MemoryGrid grid) const { return grids_[Index(grid)]; }
    // The grids that are present, in tab order.
    std::vector<MemoryGrid> Tabs() const;

    // The visible window: `count` cells from `first` (clipped to the memory when read).
    void SetWindow(MemoryGrid grid, uint32_t first, uint32_t count);
    void Select(MemoryGrid grid, uint32_t cell);
    // The tab shown; Refresh reads only this grid.
    void SetCurrent(MemoryGrid grid) { current_ = grid; }
    MemoryGrid Current() const { return current_; }

    // Reads the visible window of the current grid / of `grid` in 32-byte chunks.
    int Refresh() { return RefreshGrid(current_); }
    int RefreshGrid(MemoryGrid grid);
    // What Refresh reads, when the current grid is byte-addressed (none otherwise).
    std::vector<MemoryRange> ReadRanges() const;

    // The hex text of a cell with the grid's digit count ("" outside the memory).
    std::string CellText(MemoryGrid grid, uint32_t cell) const;
    // The address a cell is labelled with: its memory's address, for data cells the data address
    // the program uses (the emulator address AND 0xFFF, as the register view shows registers).
    uint32_t ShownAddress(MemoryGrid grid, uint32_t cell) const;
    // The cell at `address`, taken as its shown address or as its emulator address.
    std::optional<uint32_t> CellAt(MemoryGrid grid, uint32_t address) const;
    // Rows of the visible window (whole rows of `columns` cells, clipped to the memory).
    std::vector<MemoryRow> VisibleRows(MemoryGrid grid) const;

    // Whether the cell can be written (code cells not for memory-type class 3).
    bool IsWritable(MemoryGrid grid, uint32_t cell) const;
    // Parses `text` as hex with the grid's digit count and writes it: Data 1 byte at RAM Start +
    // cell, EEPCode 2 bytes at 2 x (EEPROM Start + cell), Code 2 bytes at the program address of
    // ROM Start + cell.
    int WriteCell(MemoryGrid grid, uint32_t cell, std::string_view text);

private:
    static std::size_t Index(MemoryGrid grid) { return static_cast<std::size_t>(grid); }
    MemoryGridState& Mutable(MemoryGrid grid) { return grids_[Index(grid)]; }

    CEmulator& emu_;
    const CDevice& device_;
    std::array<MemoryGridState, kMemoryGrids> grids_;
    MemoryGrid current_ = MemoryGrid::Code;
};

}  // namespace qx
