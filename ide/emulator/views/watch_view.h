// The watch view's data: three watch lists ("Watch1" .. "Watch3") shown as trees with the columns
// "Name", "Address", "Value". Each watched name is looked up in the symbol table; its bytes are
// read from data memory and shown by type: the XC8 type codes (structures, unions and arrays as
// child rows, bit-fields), or for assembly and older-compiler symbols of up to 4 bytes the sum
// of their bytes (locals held in registers read from those registers). A typed value is written
// back byte by byte, least significant first.
//
// Refresh returns 0, or -2 when the device cannot be opened or a read fails (the previous rows
// stay; the caller reports it). WriteValue returns 0 when written, kViewRefused for a row without
// a value or a text that is no number in the current base, -2 when the device is absent (box
// "Download code error5!") or the emulator's non-zero status byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/device/cdevice.h"
#include "ide/build/build_inputs.h"
#include "ide/debuginfo/debug_records.h"
#include "ide/emulator/cemulator.h"
#include "ide/emulator/views/register_view.h"
#include "ide/project/project_records.h"

namespace qx {

inline constexpr std::size_t kWatchTabs = 3;

// One row of a watch tree. Rows are in display order; `parent` is the index of the parent row
// (-1 for a watched name) and `depth` its level.
struct WatchRow {
    std::string name;
    std::string address;  // "0x%04X", "" when the name is no symbol (or a symbol of > 4 bytes)
    std::string value;    // "" for names, structures, unions and arrays
    int parent = -1;
    int depth = 0;
    // What a write reaches (empty `bytes`: the row cannot be written).
    int typeCode = kTypeUnknown;   // kTypeUnknown: an unsigned number of bytes.size() bytes
    std::vector<uint32_t> bytes;   // emulator addresses, least significant byte first
    int bitWidth = 0;              // > 0: a bit-field (or a bit) inside bytes[0..]
    int bitPosition = 0;
    uint64_t raw = 0;              // the bytes last read, least significant first
};

// The "Value" text of `size` bytes (least significant first) with an XC8 type code, decimal or
// hexadecimal display; "" for a type code outside the table.
std::string FormatTypedValue(int typeCode, uint64_t raw, bool hex);
// A bit-field's value (already shifted down and masked): "%ld" or "0x%02X".
std::string FormatBitFieldValue(uint64_t bits, bool hex);
// Assembly and older-compiler symbols: "%I64d" of the sum, or "0x%0<2 x size>X".
std::string FormatPlainValue(uint64_t value, uint32_t size, bool hex);
// The byte count of an XC8 basic type (bit: 1), 0 for an unknown code.
uint32_t TypeByteCount(int typeCode);
// A typed value for a field of `bits` bits: decimal (a leading "-" gives the two's complement;
// float types take a decimal fraction and give its single-precision bits) or hexadecimal (an
// optional "0x"). False when the text is no number in that base or does not fit the field.
bool ParseWatchValue(std::string_view text, bool hex, int typeCode, int bits, uint64_t& raw);

// "Add Watch": the selected text (blanks around it dropped) appended to `list`; false, with
// nothing added, for an empty selection or one that spans lines.
bool AddWatch(std::vector<_WATCH>& list, std::string_view selection);

class WatchView {
public:
    WatchView(CEmulator& emulator, const CDevice& device) : emu_(emulator), device_(device) {}

    // What the rows are built from: the debug tables' symbols (may be null: every name then
    // shows only its name) and the tool chain of the project.
    void SetSymbols(const SymbolTable* symbols, ToolChain chain);
    // Whether a watched name is a symbol of the program (otherwise it shows only its name).
    bool Knows(const std::string& name) const;
    void SetHexDisplay(bool hex) { hex_ = hex; }
    bool HexDisplay() const { return hex_; }
    // The tab shown (0 .. 2).
    void SetCurrent(std::size_t tab) { current_ = tab < kWatchTabs ? tab : 0; }
    std::size_t Current() const { return current_; }

    // Rebuilds the rows of the current tab from `list`, reading every symbol's bytes.
    int Refresh(const std::vector<_WATCH>& list);
    // What Refresh reads for `list`.
    std::vector<MemoryRange> ReadRanges(const std::vector<_WATCH>& list) const;
    const std::vector<WatchRow>& Rows(std::size_t tab) const { return rows_[tab < kWatchTabs ? tab : 0]; }
    const std::vector<WatchRow>& Rows() const { return rows_[current_]; }

    // Parses `text` in the current base (decimal numbers may be negative; float types take a
    // decimal fraction) and writes the row's bytes with WriteRegisterValue, one byte at a time.
    int WriteValue(std::size_t row, std::string_view text);

private:
    // The rows of one watched symbol (inside the caller's opening): 0 or -2.
    int AddXc8(std::vector<WatchRow>& rows, const _SYMBOL& symbol, const std::string& name, uint32_t ramStart);
    int AddPlain(std::vector<WatchRow>& rows, const _SYMBOL& symbol, const std::string& name, uint32_t ramStart);

    CEmulator& emu_;
    const CDevice& device_;
    const SymbolTable* symbols_ = nullptr;
    ToolChain chain_ = ToolChain::Assembly;
    bool hex_ = false;
    std::size_t current_ = 0;
    std::array<std::vector<WatchRow>, kWatchTabs> rows_;
};

}  // namespace qx
