// Erase (the chip's memories, refused while a password is set) and Clear Memory (the emulated
// data memory filled with 0xFF).
#include <algorithm>

#include "common/text/text.h"
#include "ide/emulator/chip_chunks.h"
#include "ide/emulator/chip_operations.h"

namespace qx {

using namespace chipops;

namespace {

// The erase covers the image plus these bytes, sent as a word count; e.g. a 4096-byte image erases
// 4120 bytes, 2060 words, shown as 129 progress chunks.
constexpr std::size_t kEraseExtraBytes = 24;  // erased beyond the program image
constexpr int kEraseStartPos = 5;
constexpr int kErasePauseMs = 200;

}  // namespace

bool ChipOperations::Erase(const std::vector<uint8_t>& image) {
    host_.ClearOutput(OutputList::Build);
    Print(Text("chipops.erase_start"));
    // A memory type class of 0 cannot be erased and is refused before any contact with the
    // emulator.
    if (MemoryTypeClass(device_) == 0) {
        ErrorBox(Text("ide.10005"));
        Print(Text("chipops.erase_failed"));
        return false;
    }
    ChipIdentityReply reply;
    int result = PrepareChip(IdentityUse::Emulator, reply);
    if (result == kConnectBadPassword) return false;
    if (result != 0) {
        IdentityFailureBox(result);
        Print(Text("chipops.erase_failed"));
        return false;
    }
    // Any password stops the erase, even the one the project knows.
    int password = device_.password.passWDEn == 1 ? CheckPasswordArea(true) : 0;
    if (password == kConnectBadPassword) {
        ErrorBox(Text("chipops.erase_password"));
        return false;
    }
    const std::size_t length = image.size() + kEraseExtraBytes;
    const int chunks = static_cast<int>(Chunks(length));
    host_.ProgressRange(0, chunks);
    ProgressReset reset{host_};
    // A password result other than 0 or 1, such as -2, also ends here, with the no-connection box
    // and no opening made.
    if (password != 0 || emu_.Open() != 0) {
        ErrorBox(Text("chipops.usb_no_connect"));
        return false;
    }
    Progress(kEraseStartPos);
    // EraseChip reuses this opening and leaves it open, so the Close below is what ends it.
    int rc = emu_.EraseChip(static_cast<uint16_t>(length / 2));
    emu_.Close();
    if (rc != 0) {
        ErrorBox(Text("ide.10006"));
        Print(Text("chipops.erase_failed"));
        return false;
    }
    // The bar jumps from the fixed start position to full, stays there for 200 ms, then drops to
    // 0.
    Progress(chunks);
    Wait(kErasePauseMs);
    Progress(0);
    emu_.SetState(DebugState::Edit);
    Print(TextF("chipops.erase_ok", static_cast<int>(length / 2)));
    Print(Text("chipops.erase_hint"));
    return true;
}

bool ChipOperations::ClearMemory() {
    // A negative RAM size counts as 0: nothing is written, yet the device is still opened and the
    // views refreshed.
    const std::size_t size = static_cast<std::size_t>(std::max(device_.ram.size, 0));
    const uint32_t start = static_cast<uint32_t>(device_.ram.start);
    host_.ProgressRange(0, static_cast<int>(Chunks(size)));
    ProgressReset reset{host_};
    if (emu_.Open() != 0) {
        ErrorBox(Text("chipops.download_error10"));
        return false;
    }
    const std::vector<uint8_t> fill(kEmuChunk, 0xFF);
    for (std::size_t k = 0; k < Chunks(size); ++k) {
        // Data memory is always byte-addressed here, whatever ModeOf gives; the last chunk writes
        // only what remains, e.g. 200 bytes end with an 8-byte write.
        std::size_t n = std::min(kEmuChunk, size - k * kEmuChunk);
        if (emu_.WriteMemoryBlock(ChunkAddress(start, k, Addressing::Bytes), fill.data(), n) != 0) {
            emu_.Close();
            ErrorBox(Text("chipops.clear_memory_error"));
            return false;
        }
        Progress(static_cast<int>(k));
    }
    emu_.Close();
    if (refreshViews) refreshViews();
    return true;
}

}  // namespace qx
