// The emulator's address map: which memory a ReadMemory / WriteMemory address reaches.
#include "standins/devices/emulator_device.h"

namespace qx::devsim {
namespace {

constexpr uint32_t kOptionBase = 0x8000;
constexpr uint32_t kPasswordBase = 0x8010;
constexpr uint32_t kPasswordEnd = 0x8020;
// Every address from kOptionBase up to this bound, other than the stopwatch bytes, resolves as
// option or password space, including reads of the breakpoint registers.
constexpr uint32_t kSpecialEnd = 0x9000;
constexpr uint32_t kBreakSet = 0x8F00;
constexpr uint32_t kBreakClear = 0x8F02;
constexpr uint32_t kBreakClearAll = 0x8F04;
constexpr uint32_t kCycles = 0x8F40;  // 8 bytes: instruction cycles since the stopwatch was cleared
constexpr uint32_t kCycleBytes = 8;
// InDataWindow masks with kDataWindow - 1, which rounds down correctly only while this size is a
// power of two.
constexpr uint32_t kDataWindow = QxCore::kDataSize;
constexpr uint8_t kStatusUnmapped = 3;

// The bound is checked by subtracting after a >= start rather than by computing start + size,
// which could overflow near 0xFFFFFFFF.
bool Within(uint32_t a, uint32_t start, uint32_t size) { return a >= start && a - start < size; }

}  // namespace

uint32_t EmulatorDevice::ProgramBase() const {
    const ChipInfo* chip = board_.current();
    // This is the base in words: 0 while programming or without a chip, otherwise ROM Start.
    // CodeOrEeprom doubles it for byte addresses.
    return programming_ || !chip ? 0 : static_cast<uint32_t>(chip->device.rom.start);
}

// The data window: the 4 KB from RAM Start rounded down to 0x1000, window offset = core data
// address. Program memory and EEPROM come first: a description whose data window overlaps them
// cannot reach those data bytes (the sample chips keep their data at 0xA000, clear of both).
bool EmulatorDevice::InDataWindow(uint32_t address, uint32_t& coreAddress, bool write) const {
    // This assumes a current chip; Resolve checks for one before calling.
    const CDevice& d = board_.current()->device;
    // Worked example: a RAM Start of 0xA123 gives a base of 0xA000, and address 0xA010 then
    // reaches core data address 0x10.
    uint32_t base = static_cast<uint32_t>(d.ram.start) & ~(kDataWindow - 1);
    if (!Within(address, base, kDataWindow) || InCodeOrEeprom(address, write)) return false;
    coreAddress = address - base;
    return true;
}

// The checks run in order and the first match wins: stopwatch, option/password block, then (in
// emulator mode only) core registers, stack and data window, and last program memory or EEPROM. An
// address that is both the PC register and in the data window reaches the PC.
EmulatorDevice::Span EmulatorDevice::Resolve(uint32_t address, bool write) {
    const ChipInfo* chip = board_.current();
    if (!chip) return {};
    const CDevice& d = chip->device;
    if (Within(address, kCycles, kCycleBytes)) return {Region::Cycles, address - kCycles};
    if (Within(address, kOptionBase, kSpecialEnd - kOptionBase)) {
        // Chips of memory class 3 have no password area, so 0x8010..0x801F are plain option bytes
        // for them.
        if (chip->memClass != 3 && Within(address, kPasswordBase, kPasswordEnd - kPasswordBase))
            return {Region::Password, address - kPasswordBase};
        std::size_t n = address - kOptionBase;  // option byte n for writes, word n for reads
        // Reads address whole words and writes address single bytes. For example, 0x8003 reads
        // option word 3 at offset 6, but writes option byte 3.
        return {Region::Options, write ? n : 2 * n};
    }
    if (!programming_) {
        if (Span core = CoreRegister(address); core.region != Region::None) return core;
        // Each return-stack slot takes two bytes, so the stack spans twice the slot count.
        if (Within(address, static_cast<uint32_t>(d.stack.start), 2 * static_cast<uint32_t>(d.stack.size)))
            return {Region::Stack, address - static_cast<uint32_t>(d.stack.start)};
        uint32_t core = 0;
        if (InDataWindow(address, core, write)) return {Region::Data, core};
    }
    return CodeOrEeprom(address, write);
}

EmulatorDevice::Span EmulatorDevice::CodeOrEeprom(uint32_t address, bool write) const {
    const CDevice& d = board_.current()->device;
    uint32_t eeStart = static_cast<uint32_t>(d.eeprom.start), eeCells = static_cast<uint32_t>(d.eeprom.size);
    // EEPROM reads of a chip with 8-bit EEPROM addresses carry the cell address.
    if (!write && d.eeprom.addressWidth == 8) {
        if (Within(address, eeStart, eeCells)) return {Region::Eeprom, 2 * (address - eeStart)};
    } else if (Within(address, 2 * eeStart, 2 * eeCells)) {
        return {Region::Eeprom, address - 2 * eeStart};
    }
    uint32_t base = ProgramBase(), words = static_cast<uint32_t>(d.rom.size);
    // Worked example with base 0x100: in word mode, address 0x105 gives offset 10; in byte mode,
    // 0x20A gives the same offset.
    if (wordAddressed_ && Within(address, base, words)) return {Region::Program, 2 * (address - base)};
    if (!wordAddressed_ && Within(address, 2 * base, 2 * words)) return {Region::Program, address - 2 * base};
    return {};
}

bool EmulatorDevice::InCodeOrEeprom(uint32_t address, bool write) const {
    return CodeOrEeprom(address, write).region != Region::None;
}

// The program counter is the first register of register group 0; the accumulator is the
// register of that group named "A".
EmulatorDevice::Span EmulatorDevice::CoreRegister(uint32_t address) const {
    // The name "A" is compared case-insensitively and is checked before the PC, so it wins if both
    // share an address.
    const auto& groups = board_.current()->device.registerGroups;
    if (groups.empty()) return {};
    const auto& regs = groups[0].registers;
    for (const _GUI_REGISTER& r : regs)
        if (EqualsNoCase(r.name, "A") && address == r.address) return {Region::Acc, 0};
    // The PC spans half its digit count in bytes, with at least one byte. For example, 6 digits
    // give 3 bytes.
    uint32_t pcBytes = std::max<uint32_t>(1, regs[0].digits / 2);
    if (Within(address, regs[0].address, pcBytes)) return {Region::Pc, address - regs[0].address};
    return {};
}

std::string* EmulatorDevice::Storage(Region region) {
    BoardSlot& slot = board_.slot();
    // The programming flag chooses between the chip's memories and the emulator's. Regions backed
    // by the core never get this far.
    ChipMemories& m = programming_ ? slot.chip : slot.emulator;
    switch (region) {
        case Region::Program: return &m.program;
        case Region::Eeprom: return &m.eeprom;
        case Region::Options: return &m.options;
        case Region::Password: return &slot.chip.password;  // the password belongs to the chip
        default: return nullptr;
    }
}

uint8_t EmulatorDevice::ReadAt(const Span& span, std::size_t i) {
    std::size_t at = span.offset + i;
    switch (span.region) {
        case Region::Data: return at < kDataWindow ? core_->PeekData(static_cast<uint32_t>(at)) : 0xFF;
        // The PC reads through ReportedPc, so a lost target shows 0xFFFFFFFE byte by byte.
        case Region::Pc: return at < 4 ? static_cast<uint8_t>(ReportedPc() >> (8 * at)) : 0xFF;
        case Region::Acc: return at == 0 ? core_->a() : 0xFF;
        // Slot n sits at bytes 2n and 2n+1, low byte first.
        case Region::Stack: return static_cast<uint8_t>(core_->StackSlot(static_cast<uint32_t>(at / 2)) >> (8 * (at % 2)));
        // The stopwatch is the core's cycle count minus the base. For example, 1000 - 400 = 600
        // reads as 0x58, 0x02, then zeros.
        case Region::Cycles: return at < kCycleBytes ? static_cast<uint8_t>((core_->cycles() - stopwatchBase_) >> (8 * at)) : 0xFF;
        default: break;
    }
    std::string* bytes = Storage(span.region);
    // Bytes past the end of the stored image read as 0xFF, like erased memory.
    return bytes && at < bytes->size() ? static_cast<uint8_t>((*bytes)[at]) : 0xFF;
}

bool EmulatorDevice::WriteAt(const Span& span, std::size_t i, uint8_t value) {
    std::size_t at = span.offset + i;
    switch (span.region) {
        case Region::Data:
            if (at >= kDataWindow) return false;
            core_->PokeData(static_cast<uint32_t>(at), value);
            return true;
        case Region::Pc: {
            if (at >= 4) return false;
            // Only the addressed byte of the PC is replaced. For example, PC 0x1234 with 0xAB
            // written at byte 1 becomes 0xAB34.
            uint32_t pc = core_->pc() & ~(0xFFu << (8 * at));
            core_->SetPc(pc | static_cast<uint32_t>(value) << (8 * at));
            return true;
        }
        case Region::Acc:
            if (at != 0) return false;
            core_->SetA(value);
            return true;
        case Region::Stack: {
            uint32_t slot = static_cast<uint32_t>(at / 2), shift = 8 * (at % 2);
            core_->SetStackSlot(slot, (core_->StackSlot(slot) & ~(0xFFu << shift)) | (uint32_t(value) << shift));
            return true;
        }
        case Region::Cycles:  // any write clears the stopwatch
            if (at >= kCycleBytes) return false;
            // The written value is ignored; the base moves to the current count, so the stopwatch
            // reads 0 from here.
            stopwatchBase_ = core_->cycles();
            return true;
        default: break;
    }
    std::string* bytes = Storage(span.region);
    if (!bytes || at >= bytes->size()) return false;
    (*bytes)[at] = static_cast<char>(value);
    // In emulator mode the core is updated too. The word is rebuilt from both bytes of its pair,
    // so writing one byte combines it with the stored partner byte.
    if (span.region == Region::Program && !programming_) {  // the core runs the emulator's memory
        std::size_t word = at / 2;
        uint16_t w = static_cast<uint8_t>((*bytes)[2 * word]) | static_cast<uint8_t>((*bytes)[2 * word + 1]) << 8;
        core_->WriteProgramWord(static_cast<uint32_t>(word), w & wordMask_);
    }
    // Only stored images are marked dirty; writes to the core's registers and data return earlier
    // without marking.
    MarkDirty();
    return true;
}

// Registers, the stack, data memory and the stopwatch are a plain byte map: a transfer that
// starts there reaches each next address as it is mapped (the PC's last byte, then A, ...).
// Program memory, EEPROM and the option words keep their own strides.
bool EmulatorDevice::ByteMapped(Region region) {
    // Each byte of a transfer starting in one of these regions is resolved again, address by
    // address.
    return region == Region::Data || region == Region::Pc || region == Region::Acc || region == Region::Stack ||
           region == Region::Cycles;
}

std::string EmulatorDevice::ReadBlock(uint32_t address, std::size_t n) {
    Span span = Resolve(address, false);
    const bool byteMapped = ByteMapped(span.region);
    // An unmapped start address resolves to Region::None, whose Storage is null, so the whole
    // block reads 0xFF.
    std::string out(n, '\xFF');
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(byteMapped ? ReadAt(Resolve(address + static_cast<uint32_t>(i), false), 0) : ReadAt(span, i));
    return out;
}

bool EmulatorDevice::WriteBreakpoint(uint32_t address, std::string_view data) {
    // The breakpoint address is a little-endian 16-bit value from the first two data bytes.
    // Clear-all needs no data.
    uint32_t code = data.size() >= 2 ? static_cast<uint8_t>(data[0]) | static_cast<uint8_t>(data[1]) << 8 : 0;
    if (address == kBreakClearAll) {
        breakpoints_.clear();
        core_->ClearBreakpoints();
        return true;
    }
    if (data.size() < 2) return false;
    if (address == kBreakClear) {
        breakpoints_.erase(code);
        core_->SetBreakpoint(code, false);
        return true;
    }
    // The limit counts distinct addresses, so at the limit setting an existing breakpoint again
    // still succeeds while a new one fails.
    if (!breakpoints_.count(code) && breakpoints_.size() >= breakpointLimit_) return false;
    breakpoints_.insert(code);
    core_->SetBreakpoint(code, true);
    return true;
}

EmulatorDevice::Failure EmulatorDevice::WriteBlock(uint32_t address, std::string_view data) {
    if (address == kBreakSet || address == kBreakClear || address == kBreakClearAll)
        return WriteBreakpoint(address, data) ? Failure{} : Failure{kStatusUnmapped, static_cast<uint16_t>(address), 0};
    Span span = Resolve(address, true);
    const bool byteMapped = ByteMapped(span.region);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const uint8_t value = static_cast<uint8_t>(data[i]);
        // The write stops at the first byte that fails, and the bytes before it stay written. The
        // failing address is truncated to 16 bits.
        if (byteMapped ? WriteAt(Resolve(address + static_cast<uint32_t>(i), true), 0, value) : WriteAt(span, i, value))
            continue;
        Failure f{kStatusUnmapped, static_cast<uint16_t>(address + i), 0xFFFF};
        return f;
    }
    return {};
}

}  // namespace qx::devsim
