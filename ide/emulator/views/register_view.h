// The register view's data: the registers of the device model's first register group, read
// from the emulator and shown as rows "Address", "SFR Name", "Hex", "Bin"; an edited "Hex" cell
// is written back to the register.
//
// Refresh returns 0, or -2 when the device cannot be opened (box "Download code error4!") or a
// read fails (box "Read SFR Error!"); the previous values and rows then stay. WriteHex returns
// 0 when written, kViewRefused for a row that cannot be edited or a text that is no hex number
// (nothing is sent), -2 when the device is absent (box "Download code error5!") or the
// emulator's non-zero status byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/device/cdevice.h"
#include "ide/emulator/cemulator.h"

namespace qx {

// A write the view refuses before anything is sent: a read-only cell or an unreadable value.
inline constexpr int kViewRefused = -3;

struct RegisterRow {
    std::string address;  // "  %04X  " of the address AND 0xFFF
    std::string name;
    std::string hex;  // the register's digit count, value masked to its bit width ("" for 0 digits)
    std::string bin;  // one character per bit of the bit width, most significant first
};

// One row of a register (pure formatting of its last read value).
RegisterRow FormatRegisterRow(const _GUI_REGISTER& reg);

// A hexadecimal text of at most `maxDigits` digits (blanks around it allowed) -> its value;
// false for an empty text, another character or too many digits.
bool ParseHexText(std::string_view text, int maxDigits, uint32_t& value);

class RegisterView {
public:
    RegisterView(CEmulator& emulator, CDevice& device) : emu_(emulator), device_(device) {}

    // Reads every register of the first group into the device model and rebuilds the rows.
    int Refresh();
    // What Refresh reads.
    std::vector<MemoryRange> ReadRanges() const;
    // Rebuilds the rows from the device model's values without reading (after a chip change).
    void Rebuild();
    const std::vector<RegisterRow>& Rows() const { return rows_; }

    // Every row but the first (the program counter) with a non-empty "Hex" cell.
    bool IsEditable(std::size_t row) const;
    // Writes the hex text at the register's address with digit count / 2 bytes (at least 1).
    int WriteHex(std::size_t row, std::string_view text);

private:
    const std::vector<_GUI_REGISTER>* Registers() const;

    CEmulator& emu_;
    CDevice& device_;
    std::vector<RegisterRow> rows_;
};

}  // namespace qx
