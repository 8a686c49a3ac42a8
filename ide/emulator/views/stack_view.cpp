/*
 * Reads the return-address stack in one read and keeps its rows. Refresh opens the emulator only
 * when needed, reads 2 x STACK Size bytes from STACK Start and stores each little-endian pair. It
 * then calls Rebuild, which formats one row per level.
 */
#include "ide/emulator/views/stack_view.h"

#include "common/text/text.h"

namespace qx {

void StackView::Rebuild() {
    std::size_t levels = device_.stack.size > 0 ? static_cast<std::size_t>(device_.stack.size) : 0;
    // Resizing keeps the addresses already read and pads new levels with 0.
    addresses_.resize(levels, 0);
    rows_.clear();
    for (std::size_t i = 0; i < levels; ++i) rows_.push_back({Format("  %d  ", static_cast<int>(i)), Format("%04X", addresses_[i])});
}

std::size_t StackView::Levels() const {
    return device_.stack.size > 0 ? static_cast<std::size_t>(device_.stack.size) : 0;
}

std::vector<MemoryRange> StackView::ReadRanges() const {
    return {{static_cast<uint32_t>(device_.stack.start), 2 * Levels()}};
}

int StackView::Refresh() {
    std::size_t levels = Levels();
    bool mine = !emu_.IsOpen();
    if (mine && emu_.Open() != 0) {
        host_.Error(Text("views.download_error9"), Text("common.error_caption"));
        return kEmuFailed;
    }
    std::vector<uint8_t> bytes(2 * levels);
    // With no levels nothing is read, although the emulator is still opened when it was closed.
    int rc = levels ? emu_.ReadMemory(static_cast<uint32_t>(device_.stack.start), bytes.data(), bytes.size()) : 0;
    if (mine) emu_.Close();
    if (rc != 0) {
        host_.Error(Text("views.read_stack_error"), Text("common.error_caption"));
        return kEmuFailed;
    }
    addresses_.assign(levels, 0);
    // Bytes 0x34, 0x12 give the return address 0x1234.
    for (std::size_t i = 0; i < levels; ++i) addresses_[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    Rebuild();
    return 0;
}

}  // namespace qx
