// ChipOperations: the whole-chip operations the emulator carries out as a programmer (program,
// verify, blank check, erase), the download of a program into the emulated chip for
// debugging, and clearing the emulated data memory. Each is one strictly sequential exchange
// with the emulator through CEmulator; every line goes into the host's Build list (a "\n" in a
// text starts a new line), every failure shows its box, and the progress bar follows the chunks.
//
// Results: every operation returns true on success and false on failure; the output lines and
// boxes say why. Nothing is retried. Success sets the debug state to Edit (download: Debug).
// The image is the program image (ROM Size x 2 bytes, low byte of each word first); blank
// check and erase use only its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/device/cdevice.h"
#include "common/host/host.h"
#include "ide/emulator/cemulator.h"
#include "ide/emulator/debug_state.h"

namespace qx {

// The word an erased chip reads: 0x0000 for memory-type classes 0x03, 0x83 and 0xC3, 0xFFFF
// for every other class (0x43 included).
uint16_t BlankCheckWord(const CDevice& device);

// The emulator's address of the option area when programming: addresses above 0x9000 are
// lowered by 0x1100; others are kept.
uint32_t ProgrammingOptionAddress(uint32_t address);

// What the ADDR line of a chunk that could not be sent shows: 32k - 1 as 16 bits (0xFFFF for
// the first chunk).
uint16_t UnsentChunkAddress(std::size_t chunk);

// One byte of the option area as download (programming = false) or programming writes it.
struct OptionByte {
    uint32_t address = 0;
    uint8_t value = 0;
};
// The option bytes in write order: each option word less than 0x20 above the option start at its
// own address (programming: lowered above 0x9000; bit 7 of 0x8003 cleared when programming, set
// when downloading, for memory-type classes 1 and 4), or for class 3 with a password the whole
// area of Class3OptionArea from the option start. Verify compares against the same bytes.
std::vector<OptionByte> ProgrammedOptionBytes(const CDevice& device, bool programming);
// Class 3 keeps options and password in one area of W bytes (the last bytes the password).
std::vector<uint8_t> Class3OptionArea(const CDevice& device);

class ChipOperations {
public:
    ChipOperations(CEmulator& emulator, CDevice& device, Host& host)
        : emu_(emulator), device_(device), host_(host) {}

    bool BlankCheck(const std::vector<uint8_t>& image);
    bool Verify(const std::vector<uint8_t>& image);
    // Download sets every breakpoint of `breakpoints` again after loading the program.
    bool Download(const std::vector<uint8_t>& image, const std::vector<_BREAKPOINT>& breakpoints);
    bool Program(const std::vector<uint8_t>& image);
    bool Erase(const std::vector<uint8_t>& image);
    // Fills the data memory (RAM Start .. Start + Size - 1) with 0xFF.
    bool ClearMemory();

    // Run by Download right after the firmware-version gate (the update reminder check).
    std::function<void()> updateCheck;
    // Run after a successful ClearMemory (refreshes every debug view).
    std::function<void()> refreshViews;
    // Waits `ms` milliseconds (the pauses after an erase and an aborted read); tests shorten it.
    std::function<void(int ms)> pause;

private:
    enum class Target { Download, Program };
    struct WriteTexts;

    // Output and boxes.
    void Print(const std::string& text);
    void ErrorBox(const std::string& text);
    void PlainBox(const std::string& text);
    void Progress(int pos) { host_.ProgressPos(pos); }
    void Wait(int ms);

    // Chip preparation (chip_prepare.cpp): pattern upload, then the identity check. Returns the
    // result of ConnectChipCheck; result 1 has shown "Chip Password Error!".
    int PrepareChip(IdentityUse use, ChipIdentityReply& reply);
    void PrintIdentity(const ChipIdentityReply& reply);
    // The box that names why the identity check failed (result not 0 or 1): no emulator
    // answered, no chip (or a bad contact), or a chip that does not answer as the device.
    void IdentityFailureBox(int result);
    // Download and programming only; false when the operation is refused (box shown).
    bool FirmwareGate();
    // The password area: 0 = blank or Pass_OLD, 1 = another password, -2 = unreadable.
    // `anyPassword` counts any non-blank content as a password.
    int CheckPasswordArea(bool anyPassword);

    // Blank check and verify: false (texts shown) when the chip cannot be checked.
    bool OpenForCheck(const char* identityFailedKey);

    // Download and programming (chip_program.cpp).
    bool LoadProgram(Target target, const std::vector<uint8_t>& image);
    bool WriteCode(Target target, const std::vector<uint8_t>& image, const WriteTexts& texts);
    bool WriteEeprom(const WriteTexts& texts);
    bool WriteOptionArea(Target target, const WriteTexts& texts);
    bool WriteBytes(uint32_t address, const std::vector<uint8_t>& bytes, const char* failureKey);
    // The ADDR/ChipData/BufferData line of a failed write of `n` bytes at `address`.
    void PrintWriteFailure(int rc, uint32_t address, const uint8_t* data, std::size_t n, const WriteFailure& failure);
    bool SendPostProgramming();  // false when a payload could not be sent
    bool SetBreakpoints(const std::vector<_BREAKPOINT>& breakpoints);

    CEmulator& emu_;
    CDevice& device_;
    Host& host_;
};

}  // namespace qx
