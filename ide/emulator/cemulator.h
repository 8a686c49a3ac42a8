// CEmulator: the in-circuit emulator's command routines over the HID transport, for the chip
// operations, the debug session and the debug views. One command per output report, answered
// (where an answer is expected) by one input report; little-endian numbers.
//
// Results: every routine returns kEmuFailed (-2) when the device cannot be opened or a transfer
// fails; QueryTarget returns run status 0xFE instead (bit 0x10 set: a poller keeps polling).
// Write routines otherwise return the emulator's status byte (0 = written). The routines that
// carry out one whole command open and close the device themselves (an opening already made by
// the caller is reused and left open); the memory routines need the caller's Open().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/device/cdevice.h"
#include "common/hid/hid.h"
#include "common/host/host.h"
#include "ide/emulator/debug_state.h"
#include "ide/emulator/read_ahead.h"

namespace qx {

inline constexpr int kEmuFailed = -2;
inline constexpr uint8_t kEmuUnreachable = 0xFE;       // QueryTarget's run status when closed
inline constexpr uint8_t kEmuRunBit = 0x10;            // run status: the target runs
inline constexpr uint32_t kEmuTargetLost = 0xFFFFFFFE;  // PC value: runaway or chip gone
inline constexpr std::size_t kEmuChunk = 32;            // bytes per memory command
inline constexpr std::size_t kEmuPipelineDepth = 8;     // writes left unanswered at most
inline constexpr int kConnectNoChip = 3;                // ConnectChipCheck: no chip / bad contact
inline constexpr int kConnectBadPassword = 1;           // ConnectChipCheck: password mismatch

// Emulator addresses outside the memories.
inline constexpr uint32_t kEmuOptionBase = 0x8000;    // + n: option word n
inline constexpr uint32_t kEmuPasswordBase = 0x8010;  // password area (class other than 3)
inline constexpr uint32_t kEmuBreakSet = 0x8F00;
inline constexpr uint32_t kEmuBreakClear = 0x8F02;
inline constexpr uint32_t kEmuBreakClearAll = 0x8F04;

// What a chip identity block is built for: blank check, verify and programming reach the chip
// itself (MemType + 0x10 unless class 3); download, erase and the version query do not.
enum class IdentityUse { Emulator, ChipCheck };

// MemType AND 0xC3.
uint8_t MemoryTypeClass(const CDevice& device);
// The current value of the option word at `address` (0 when the device has none there).
uint8_t OptionValueAt(const CDevice& device, uint32_t address);
// MemType (adjusted for `use`), option value at option start + 0x20, ChipType, ChipNo.
std::array<uint8_t, 4> MakeChipIdentity(const CDevice& device, IdentityUse use);
// Where the chip password lives: 0x8010, or for class 3 0x8000 + W/2 - PassWDSize/2 (W = the
// option-area length, bytes 36-37 of OPTION_Val).
uint32_t PasswordAddress(const CDevice& device);
// Program word address -> the address the emulator takes (2 x word; the word itself when the
// device's Version is 1).
uint32_t ProgramAddress(const CDevice& device, uint32_t wordAddress);

// A ConnectChipCheck's identity block: four bytes in, the emulator's view of the chip out.
struct ChipIdentityReply {
    std::array<uint8_t, 4> id{};
    uint8_t status = 0;
};

// The reply of a failed write: 1 byte (status) or 7 (status, buffer lo/hi, chip lo/hi,
// address lo/hi); `chunk` is the chunk whose status it was. A pipelined chunk that could not be
// sent has replyLength 0.
struct WriteFailure {
    std::size_t chunk = 0;
    std::size_t replyLength = 1;
    std::array<uint8_t, 7> reply{};
};

// How chunk k of a transfer is addressed: start + 32k, or start + 16k for word addresses.
enum class Addressing { Bytes, Words };

class CEmulator {
public:
    CEmulator(HidDeviceTable table, CDevice& device, Host& host);
    ~CEmulator();
    CEmulator(const CEmulator&) = delete;
    CEmulator& operator=(const CEmulator&) = delete;

    // The device table and the read/write time-out applied after every opening.
    void SetDeviceTable(HidDeviceTable table) { table_ = std::move(table); }
    void SetTimeoutMs(uint32_t ms) { timeoutMs_ = ms; }
    bool LongReply() const { return current_.longReply != 0; }

    // The debug state lives with the emulator object: chip operations and the debug session
    // both set it, the status bar and the command rules read it.
    DebugState State() const { return state_; }
    void SetState(DebugState state) { state_ = state; }

    // An opening for a sequence of memory routines: 0 or -2.
    int Open();
    void Close();
    bool IsOpen() const { return current_.IsOpen(); }
    // The name of the device-table entry last opened (the product-name fragment).
    const std::string& DeviceName() const { return current_.name; }

    // --- Inside the caller's opening ---
    int SetChipMode();  // 0 or -2; sets the long-reply flag from the reply
    // n <= 32; served from the read-ahead bytes when they hold all n.
    int ReadMemoryBlock(uint32_t address, uint8_t* buffer, std::size_t n);
    // Reads `ranges` (byte addresses; those already held are left out) ahead with as few
    // ReadMemory commands as PlanReads gives, at most 8 unanswered at a time, and keeps the
    // bytes for ReadMemoryBlock / ReadMemory in byte addressing. They are dropped by DropReadAhead and by any command other than a memory
    // read (a write, step, run, reset, ...), so nothing stale is ever served. 0, or -2 with
    // nothing kept and the device closed (replies still on the way die with the opening).
    int ReadAhead(std::vector<MemoryRange> ranges);
    void DropReadAhead() { readAhead_.Clear(); }
    // Status byte or -2; a non-zero status leaves the reply in `failure`.
    int WriteMemoryBlock(uint32_t address, const uint8_t* data, std::size_t n, WriteFailure* failure = nullptr);
    int WriteMemoryNoReply(uint32_t address, const uint8_t* data, std::size_t n);
    int ReadWriteStatus(WriteFailure* failure = nullptr);
    // Any length in 32-byte chunks, strictly request/reply (byte addressing: served from the
    // read-ahead bytes where they hold a whole chunk).
    int ReadMemory(uint32_t start, uint8_t* buffer, std::size_t length, Addressing mode = Addressing::Bytes);
    int WriteMemory(uint32_t start, const uint8_t* data, std::size_t length, Addressing mode = Addressing::Bytes,
                    WriteFailure* failure = nullptr);
    // Download and programming: at most 8 writes unanswered. `progress` gets each chunk index
    // whose status came back 0. Returns 0, the first non-zero status, or -2.
    int WritePipelined(uint32_t start, const uint8_t* data, std::size_t length, Addressing mode,
                       WriteFailure* failure = nullptr, const std::function<void(std::size_t)>& progress = {});
    int StepInto(uint32_t& pc);  // 0 or -2 (pc is then kEmuTargetLost)
    int StepOver(uint32_t& pc);
    int ReadRegisterValue(const _GUI_REGISTER& reg, uint32_t& value);  // 1-4 bytes, LE
    // The password area: 0 when it is all 0xFF or its text is Pass_OLD, 1 otherwise, or -2.
    int CheckPassword();
    int GetFirmwareVersion(std::string& text);  // SetChipMode first, as every caller does
    // 8 reply bytes; the chip id is bytes 3 (high) and 2 (low).
    int GetChipId(const std::array<uint8_t, 4>& identity, uint16_t& chipId);
    int SendNoReply(const std::vector<uint8_t>& payload);  // the post-programming payloads

    // --- Whole commands (open and close the device themselves) ---
    int Run();
    int Halt();
    int Reset();
    int StepOut();
    int AbortOperation();
    int EraseChip(uint16_t wordCount);
    int LoadPatternBlock(uint32_t offset, const uint8_t* data, std::size_t n);  // n <= 32
    // The run status (bit 0x10: running) and the PC (or kEmuTargetLost) into `value`; 0xFE
    // with `value` untouched when the emulator cannot be reached.
    uint8_t QueryTarget(uint32_t& value);
    // SetChipMode, ConnectChip, then the password check. 0 = chip present and identified,
    // 3 = no chip or bad contact, 1 = password mismatch, another status = not identified, -2.
    int ConnectChipCheck(ChipIdentityReply& block);
    int WriteRegisterBytes(uint32_t first, uint32_t last, const uint8_t* bytes);  // box "...error8!"
    int WriteRegisterValue(uint32_t address, uint32_t value, int byteCount);    // box "...error5!"

    // Breakpoints held by the emulator (code addresses).
    int SetBreakpoint(uint32_t codeAddress);
    int ClearBreakpoint(uint32_t codeAddress);
    int ClearAllBreakpoints();

    // The register view: reads every register of `registers` into its value (byte registers
    // in runs of consecutive addresses, wider ones alone, masked to their width). Boxes
    // "Download code error4!" / "Read SFR Error!"; 0 or -2.
    int ReadRegisters(std::vector<_GUI_REGISTER>& registers);
    // The bytes ReadRegisters reads for `registers`.
    static std::vector<MemoryRange> RegisterRanges(const std::vector<_GUI_REGISTER>& registers);
    // The first register of the first group is the PC: 2 bytes read into its value. Boxes
    // "Download code error6!" / "Read PC Error!"; 0 or -2.
    int ReadPc();

private:
    class Opening;
    int OpenOrBox(const char* boxKey, bool& mine);
    void ErrorBox(const char* key);
    int Exchange(const std::vector<uint8_t>& request, uint8_t* reply, std::size_t n);
    int ReadBlock(uint32_t address, uint8_t* buffer, std::size_t n, bool readAhead);
    int OneByteCommand(uint8_t code, const std::vector<uint8_t>& args = {});
    int PcCommand(uint8_t code, uint32_t& pc);
    int ReadRun(std::vector<_GUI_REGISTER>& registers, std::size_t first, std::size_t count);

    HidDeviceTable table_;
    HidCurrentDevice current_;
    CDevice& device_;
    Host& host_;
    uint32_t timeoutMs_ = kHidDefaultTimeoutMs;
    DebugState state_ = DebugState::Edit;
    ReadAheadCache readAhead_;
};

}  // namespace qx
