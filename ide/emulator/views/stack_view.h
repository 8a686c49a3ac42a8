// The stack view's data: STACK Size return addresses read from STACK Start, shown as rows
// "Level" ("  %d  ") and "Return" ("%04X").
//
// Refresh returns 0, or -2 when the device cannot be opened (box "Download code error9!") or the
// read fails (box "Read Stack Error!"); the previous addresses and rows then stay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/device/cdevice.h"
#include "common/host/host.h"
#include "ide/emulator/cemulator.h"

namespace qx {

struct StackRow {
    std::string level;      // "  %d  "
    std::string returnAddr;  // "%04X"
};

class StackView {
public:
    StackView(CEmulator& emulator, const CDevice& device, Host& host)
        : emu_(emulator), device_(device), host_(host) {}

    // One read of 2 x STACK Size bytes at STACK Start; each little-endian pair is one address.
    int Refresh();
    // What Refresh reads.
    std::vector<MemoryRange> ReadRanges() const;
    // Rows for STACK Size levels from the addresses read so far (0 before the first read).
    void Rebuild();
    const std::vector<StackRow>& Rows() const { return rows_; }
    const std::vector<uint16_t>& ReturnAddresses() const { return addresses_; }

private:
    std::size_t Levels() const;
    CEmulator& emu_;
    const CDevice& device_;
    Host& host_;
    std::vector<uint16_t> addresses_;
    std::vector<StackRow> rows_;
};

}  // namespace qx
