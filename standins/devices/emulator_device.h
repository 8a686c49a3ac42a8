// The simulated in-circuit emulator (also the chip programmer): serves the emulator command set
// (one command per output report, byte 0 the command code, little-endian numbers) for a target
// board whose chip is described by the installation's device files (chip_board.h), and runs the
// downloaded program on the family core simulator (core/qx_core.h), or on the PIC18-like core
// (core/p18_core.h) for chips whose C tool chain is type 3; their PC, breakpoints and stack
// slots are byte addresses.
//
// Modes: a ConnectChip whose identity byte 0 is MemType + 0x10 (blank check, verify, program)
// selects the chip's own memories; any other ConnectChip (download, erase) selects the
// emulator's memories, which the core runs. The password area always belongs to the chip.
//
// Address map (16-bit addresses of ReadMemory / WriteMemory):
//   program memory   byte address 2 x word (from 2 x ROM Start in emulator mode, from 0 when
//                    programming); the word address itself after SetChipMode with Version 1
//   data memory      the 4 KB window from RAM Start rounded down to 0x1000: window offset = core
//                    data address (the sample chips: RAM Start 0xA000, so 0xA000-0xAFFF); an
//                    address that is also program memory or EEPROM reaches those instead;
//                    the first register of register group 0 reads/writes the PC;
//                    STACK Start + 2n is return-stack slot n
//   EEPROM           2 x EEPROM cell address, 2 bytes per cell
//   0x8000 + n       reads: option word n (bytes 2n, 2n+1); writes: option byte n
//   0x8010..0x801F   password area (memory-type class other than 3)
//   0x8F00/02/04     breakpoint set / clear / clear-all registers (write only)
//   0x8F40..0x8F47   the stopwatch: instruction cycles the core ran since it was last cleared
//                    (64 bits, low byte first); a write of any byte clears it. Reset clears it.
// A write outside the map fails with status 3 and reads give 0xFF.
//
// Settings (besides the generic ones of sim_device.h):
//   chip=auto|NAME, no_chip=0|1, bad_contact=0|1, firmware=TEXT, long_reply=0|1,
//   breakpoints=N (limit of breakpoints), bad_status_chunk=K (WriteMemory number K after
//   ConnectChip fails with status 1; -1 off), runaway=0|1 (the PC reads 0xFFFFFFFE),
//   slice=N (instructions per run slice), step_budget=N (instructions a Step Over or Step Out
//   runs before it replies; a longer one goes on running in slices), pins=N (the levels on the
//   target's PORTC pins: a change raises the pin-change interrupt flag).
//   erased_runaway=0|1 (1: an erased program word run as an instruction stops the core and the PC
//   reads 0xFFFFFFFE until the next reset; 0, the default: erased words run as NOP).
#pragma once

#include <array>
#include <set>

#include "standins/devices/chip_board.h"
#include "standins/devices/core/p18_core.h"
#include "standins/devices/core/qx_core.h"
#include "standins/devices/sim_device.h"

namespace qx::devsim {

class EmulatorDevice : public SimDevice {
public:
    EmulatorDevice(SimIdentity identity, SimEnvironment env);

    const char* Kind() const override { return "emulator"; }
    std::optional<std::string> HandleReport(std::string_view payload) override;
    bool Busy() const override { return running_; }
    void Tick() override;
    Status Set(std::string_view key, std::string_view value) override;
    std::string SaveState() const override;
    void LoadState(std::string_view bytes) override;

    // Command handlers: request payload -> reply payload (none: no reply).
    using Reply = std::optional<std::string>;
    Reply WriteMemory(std::string_view req);
    Reply ReadMemory(std::string_view req);
    Reply QueryStatus(std::string_view req);
    Reply Run(std::string_view req);
    Reply Halt(std::string_view req);
    Reply StepInto(std::string_view req);
    Reply Reset(std::string_view req);
    Reply ConnectChip(std::string_view req);
    Reply AbortOperation(std::string_view req);
    Reply StepOut(std::string_view req);
    Reply StepOver(std::string_view req);
    Reply EraseChip(std::string_view req);
    Reply SetChipMode(std::string_view req);
    Reply LoadPattern(std::string_view req);
    Reply GetFirmwareVersion(std::string_view req);
    Reply GetChipId(std::string_view req);
    Reply PostProgramming(std::string_view req);
    Reply PostProgrammingCheck(std::string_view req);

    // For tests and the benchmark: the core the emulator runs.
    SimCore& core() { return *core_; }

private:
    struct Failure {
        uint8_t status = 0;
        uint16_t address = 0;
        uint16_t chip = 0;  // what the memory holds at the failing address
    };
    enum class Region { None, Program, Eeprom, Options, Password, Data, Pc, Acc, Stack, Cycles };
    struct Span {
        Region region = Region::None;
        std::size_t offset = 0;
    };
    // Address map (emulator_memory.cpp).
    Span Resolve(uint32_t address, bool write);
    bool InDataWindow(uint32_t address, uint32_t& coreAddress, bool write) const;
    Span CodeOrEeprom(uint32_t address, bool write) const;
    bool InCodeOrEeprom(uint32_t address, bool write) const;
    Span CoreRegister(uint32_t address) const;
    std::string* Storage(Region region);
    uint32_t ProgramBase() const;
    static bool ByteMapped(Region region);
    std::string ReadBlock(uint32_t address, std::size_t n);
    Failure WriteBlock(uint32_t address, std::string_view data);
    bool WriteAt(const Span& span, std::size_t i, uint8_t value);
    uint8_t ReadAt(const Span& span, std::size_t i);
    bool WriteBreakpoint(uint32_t address, std::string_view data);

    void ConfigureCore();
    std::string PcReply(uint32_t pc) const;
    uint32_t ReportedPc() const;
    void StartRunning(int stopBelowDepth);
    void KeepPost(std::string_view payload);

    static constexpr uint32_t kTargetLost = 0xFFFFFFFE;
    static constexpr int kPic18LikeCType = 3;
    static constexpr uint8_t kRunBit = 0x10;

    ChipBoard board_;
    // The chip's core: the PIC18-like core for C tool-chain type 3, else the family core.
    QxCore familyCore_;
    P18Core p18Core_;
    SimCore* core_ = &familyCore_;
    uint16_t wordMask_ = 0xFFFF;  // bits a program word of the chip holds
    std::string configuredChip_;  // the chip the core is configured for
    bool programming_ = false;    // the last ConnectChip selected the chip's own memories
    bool wordAddressed_ = false;  // SetChipMode with Version 1
    bool connected_ = false;
    bool running_ = false;
    int stopBelowDepth_ = -1;
    std::set<uint32_t> breakpoints_;
    std::string pattern_;
    std::vector<std::string> postPayloads_;  // the post-programming payloads received
    int writesSinceConnect_ = 0;
    uint64_t stopwatchBase_ = 0;  // core cycles at the last clearing of the stopwatch

    // Settings.
    bool noChip_ = false;
    bool badContact_ = false;
    std::string firmware_ = "V2.1.0";
    bool longReply_ = true;
    std::size_t breakpointLimit_ = 8;
    int badStatusChunk_ = -1;
    bool runaway_ = false;
    uint64_t slice_ = 200000;
    uint64_t stepBudget_ = 20'000'000;  // instructions a Step Over / Step Out runs before replying
};

}  // namespace qx::devsim
