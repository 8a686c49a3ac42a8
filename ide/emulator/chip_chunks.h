// Small pieces the chip operations share: chunk counts and addresses of program memory, and a
// guard that sets the progress bar back to 0 however an operation ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/device/cdevice.h"
#include "common/host/host.h"
#include "ide/emulator/cemulator.h"

namespace qx::chipops {

// 32-byte chunks of `length` bytes, the last one shorter.
inline std::size_t Chunks(std::size_t length) { return (length + kEmuChunk - 1) / kEmuChunk; }

// Program memory is word-addressed for devices whose Version is 1.
inline Addressing ModeOf(const CDevice& device) {
    return device.id.version == 1 ? Addressing::Words : Addressing::Bytes;
}

// Where chunk k of a transfer from `start` goes: start + 32k, or start + 16k for word addresses.
inline uint32_t ChunkAddress(uint32_t start, std::size_t k, Addressing mode) {
    return start + static_cast<uint32_t>(k * (mode == Addressing::Words ? kEmuChunk / 2 : kEmuChunk));
}

inline uint16_t WordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct ProgressReset {
    Host& host;
    ~ProgressReset() { host.ProgressPos(0); }
};

}  // namespace qx::chipops
