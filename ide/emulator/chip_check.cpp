// Blank check and verify: the chip's program memory read back chunk by chunk and compared with
// the blank word or the program image, then the configuration words.
#include <algorithm>
#include <array>
#include <map>

#include "common/text/text.h"
#include "ide/emulator/chip_chunks.h"
#include "ide/emulator/chip_operations.h"

namespace qx {
namespace {

using namespace chipops;

// Twenty bytes, so all the configuration words fit one ReadMemoryBlock of at most 32 bytes.
constexpr std::size_t kBlankConfigWords = 10;  // words the blank check reads at 0x8000
constexpr int kVerifyConfigWords = 3;          // verify compares at most this many
constexpr int kAbortPauseMs = 100;

}  // namespace

// The chip prepared for a check of its own memories, then the device opened for the reads.
bool ChipOperations::OpenForCheck(const char* identityFailedKey) {
    ChipIdentityReply reply;
    // With the ChipCheck identity MemType gains 0x10 unless class 3; a bad password returns with
    // nothing further printed here, and any other non-zero result prints the identity reply unless
    // the transfer itself failed.
    int result = PrepareChip(IdentityUse::ChipCheck, reply);
    if (result == kConnectBadPassword) return false;
    if (result != 0) {
        if (result != kEmuFailed) PrintIdentity(reply);
        IdentityFailureBox(result);
        Print(Text(identityFailedKey));
        return false;
    }
    // ReadMemoryBlock needs the caller's opening, so every read below depends on this Open.
    if (emu_.Open() != 0) {
        ErrorBox(Text("chipops.usb_no_connect"));
        return false;
    }
    return true;
}

bool ChipOperations::BlankCheck(const std::vector<uint8_t>& image) {
    const std::size_t length = image.size();
    host_.ClearOutput(OutputList::Build);
    Print(Text("chipops.blank_start"));
    host_.ProgressRange(0, static_cast<int>(Chunks(length)));
    ProgressReset reset{host_};
    if (!OpenForCheck("chipops.blank_failed_identity")) return false;
    const uint16_t blank = BlankCheckWord(device_);
    // failed closes the opening made by OpenForCheck; unreadable shows the connection box before
    // it.
    auto failed = [&](const char* textKey) {
        Print(Text(textKey));
        ErrorBox(Text("ide.10007"));
        emu_.Close();
        return false;
    };
    auto unreadable = [&](const char* textKey) {
        ErrorBox(Text("chipops.usb_connect_error"));
        return failed(textKey);
    };
    std::array<uint8_t, kEmuChunk> buf{};
    // Chunk k starts at byte 32k of the image; for word-addressed devices its chip address is 16k,
    // e.g. chunk 3 reads at 48.
    for (std::size_t k = 0; k < Chunks(length); ++k) {
        std::size_t n = std::min(kEmuChunk, length - k * kEmuChunk);
        if (emu_.ReadMemoryBlock(ChunkAddress(0, k, ModeOf(device_)), buf.data(), n) != 0)
            return unreadable("chipops.blank_failed");
        // Words are little-endian byte pairs; an odd final byte has no partner and is not checked.
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            if (WordAt(&buf[i]) == blank) continue;
            // Reports the word address, high byte first; e.g. chunk 2, offset 6 is byte 70, word
            // 35.
            Print(TextF("chipops.blank_error", static_cast<unsigned>((k * kEmuChunk + i) / 2), buf[i + 1], buf[i]));
            return failed("chipops.blank_failed");
        }
        Progress(static_cast<int>(k));
    }
    if (emu_.ReadMemoryBlock(kEmuOptionBase, buf.data(), 2 * kBlankConfigWords) != 0)
        return unreadable("chipops.blank_failed_config");
    for (std::size_t w = 0; w < kBlankConfigWords; ++w) {
        if (WordAt(&buf[2 * w]) == blank) continue;
        // Here the address is 0x8000 + w, as the configuration words are numbered one per address.
        Print(TextF("chipops.blank_error", static_cast<unsigned>(kEmuOptionBase + w), buf[2 * w + 1], buf[2 * w]));
        return failed("chipops.blank_failed");
    }
    emu_.Close();
    Print(TextF("chipops.blank_ok", static_cast<int>(length / 2)));
    emu_.SetState(DebugState::Edit);
    return true;
}

bool ChipOperations::Verify(const std::vector<uint8_t>& image) {
    const std::size_t length = image.size();
    host_.ClearOutput(OutputList::Build);
    Print(Text("chipops.verify_start"));
    host_.ProgressRange(0, static_cast<int>(Chunks(length)));
    ProgressReset reset{host_};
    if (!OpenForCheck("chipops.verify_failed_identity")) return false;
    auto failed = [&](bool box) {
        Print(Text("chipops.verify_failed"));
        if (box) ErrorBox(Text("ide.10008"));
        emu_.Close();
        return false;
    };
    auto mismatch = [&](unsigned address, const uint8_t* chip, const uint8_t* want) {
        Print(TextF("chipops.verify_error", address, chip[1], chip[0], want[1], want[0]));
        return failed(true);
    };
    std::array<uint8_t, kEmuChunk> buf{};
    for (std::size_t k = 0; k < Chunks(length); ++k) {
        std::size_t n = std::min(kEmuChunk, length - k * kEmuChunk);
        if (emu_.ReadMemoryBlock(ChunkAddress(0, k, ModeOf(device_)), buf.data(), n) != 0) return failed(true);
        // Every word must equal the image word at the same offset; the first difference ends the
        // verify.
        for (std::size_t i = 0; i + 1 < n; i += 2)
            if (WordAt(&buf[i]) != WordAt(&image[k * kEmuChunk + i]))
                return mismatch(static_cast<unsigned>((k * kEmuChunk + i) / 2), &buf[i], &image[k * kEmuChunk + i]);
        // Progress counts finished chunks; the ProgressReset guard clears the bar on every return.
        Progress(static_cast<int>(k));
    }
    // A configuration word holds option bytes 2n and 2n + 1; each byte programming wrote must
    // read back as written (bytes it did not write are not compared).
    std::map<uint32_t, uint8_t> written;
    // A later entry for the same address replaces an earlier one.
    for (const OptionByte& b : ProgrammedOptionBytes(device_, true)) written[b.address] = b.value;
    // Stops at three words or where 2n reaches optWords; e.g. optWords 4 compares words 0 and 1.
    for (int n = 0; n < kVerifyConfigWords && 2 * n < device_.option.optWords; ++n) {
        if (emu_.ReadMemoryBlock(kEmuOptionBase + n, buf.data(), 2) != 0) {
            ErrorBox(Text("chipops.usb_connect_error"));
            // A failed read aborts the emulator's operation and waits 100 ms before the failure
            // text, without the verify box.
            emu_.AbortOperation();
            Wait(kAbortPauseMs);
            return failed(false);
        }
        // Bytes not programmed default to what was read, so only programmed bytes can mismatch;
        // e.g. word 1, read at 0x8001, takes its expected bytes from option bytes 0x8002 and
        // 0x8003.
        std::array<uint8_t, 2> want = {buf[0], buf[1]};
        for (std::size_t i = 0; i < 2; ++i)
            if (auto it = written.find(kEmuOptionBase + 2 * n + i); it != written.end()) want[i] = it->second;
        if (buf[0] != want[0] || buf[1] != want[1]) return mismatch(kEmuOptionBase + n, buf.data(), want.data());
        Print(TextF("chipops.config_bit", n, buf[1], buf[0]));
    }
    emu_.Close();
    Print(TextF("chipops.verify_ok", static_cast<int>(length / 2)));
    emu_.SetState(DebugState::Edit);
    return true;
}

}  // namespace qx
