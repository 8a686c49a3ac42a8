/*
 * Builds the register view from the first register group of the device model. Refresh reads the
 * values into a copy, copies them back into the model and rebuilds the rows with
 * FormatRegisterRow. WriteHex checks the row, parses the text with ParseHexText and writes the
 * register.
 */
#include "ide/emulator/views/register_view.h"

#include <algorithm>

#include "common/text/text.h"
#include "ide/emulator/views/view_format.h"

namespace qx {

RegisterRow FormatRegisterRow(const _GUI_REGISTER& reg) {
    RegisterRow row;
    // Only the low 12 bits of the address are shown.
    row.address = Format("  %04X  ", reg.address & 0xFFF);
    row.name = reg.name;
    uint64_t value = views::MaskBits(reg.value, reg.bits);
    if (reg.digits > 0) row.hex = views::HexDigits(value, reg.digits);
    // With bits 4 and value 0x1A, the masked value 0xA gives "1010".
    for (int bit = reg.bits - 1; bit >= 0; --bit) row.bin.push_back((value >> bit) & 1 ? '1' : '0');
    return row;
}

bool ParseHexText(std::string_view text, int maxDigits, uint32_t& value) {
    text = views::TrimBlanks(text);
    // More than 8 digits would not fit in 32 bits, so such a limit is rejected outright.
    if (text.empty() || static_cast<int>(text.size()) > maxDigits || maxDigits > 8) return false;
    uint32_t v = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        // " 1f " is trimmed first and becomes 0x1F.
        v = v << 4 | static_cast<uint32_t>(d);
    }
    value = v;
    return true;
}

const std::vector<_GUI_REGISTER>* RegisterView::Registers() const {
    return device_.registerGroups.empty() ? nullptr : &device_.registerGroups[0].registers;
}

std::vector<MemoryRange> RegisterView::ReadRanges() const {
    const auto* regs = Registers();
    return regs ? CEmulator::RegisterRanges(*regs) : std::vector<MemoryRange>{};
}

void RegisterView::Rebuild() {
    rows_.clear();
    if (const auto* regs = Registers())
        for (const _GUI_REGISTER& r : *regs) rows_.push_back(FormatRegisterRow(r));
}

// The values are read into a copy so that a failed read leaves the model as it was.
int RegisterView::Refresh() {
    if (!Registers()) return 0;
    std::vector<_GUI_REGISTER> copy = *Registers();
    int rc = emu_.ReadRegisters(copy);
    if (rc != 0) return rc;
    auto& regs = device_.registerGroups[0].registers;
    // Values are copied by index up to the shorter list, leaving names and the other fields of the
    // model untouched.
    for (std::size_t i = 0; i < regs.size() && i < copy.size(); ++i) regs[i].value = copy[i].value;
    Rebuild();
    return 0;
}

bool RegisterView::IsEditable(std::size_t row) const {
    const auto* regs = Registers();
    // Row 0 is excluded, and so is any register with 0 digits, which has an empty Hex cell.
    return regs && row > 0 && row < regs->size() && (*regs)[row].digits > 0;
}

int RegisterView::WriteHex(std::size_t row, std::string_view text) {
    if (!IsEditable(row)) return kViewRefused;
    const _GUI_REGISTER& reg = (*Registers())[row];
    // 2 digits give 1 byte, 4 give 2, 3 give 1, and 1 gives 1 (clamped up).
    int bytes = std::clamp(reg.digits / 2, 1, 4);
    uint32_t value = 0;
    // The digit limit is at least two per byte, so a 1-digit register still accepts two digits for
    // its one byte.
    if (!ParseHexText(text, std::max<int>(reg.digits, 2 * bytes), value)) return kViewRefused;
    return emu_.WriteRegisterValue(reg.address, value, bytes);
}

}  // namespace qx
