// The special function registers of the PIC18-like core and the events between instructions:
// indirect access through FSR0-2, PCL, the stack registers, STATUS as a destination, Timer0
// and the interrupt entry with its two priorities.
#include <limits>

#include "standins/devices/core/p18_core.h"

namespace qx::devsim {
namespace {

// The indirect register block of FSRn: PLUSWn, PREINCn, POSTDECn, POSTINCn, INDFn upwards.
constexpr uint32_t kIndirectBase[3] = {P18Core::PLUSW0, P18Core::PLUSW1, P18Core::PLUSW2};
// The low FSR registers in the same order; each high byte sits at low + 1.
constexpr uint32_t kFsrLow[3] = {P18Core::FSR0L, P18Core::FSR1L, P18Core::FSR2L};

// Finds which FSR's five indirect registers contain the address, or returns -1.
int IndirectBlock(uint32_t address) {
    for (int n = 0; n < 3; ++n)
        if (address >= kIndirectBase[n] && address <= kIndirectBase[n] + 4) return n;
    return -1;
}

}  // namespace

// Resolves an indirect register to the data address it reaches and applies the FSR update at once.
// The target is cached with the cycle count and register, so in a read-modify-write the write of
// the same instruction reuses the read's target and the FSR moves only once.
int32_t P18Core::Indirect(uint32_t address, bool write) {
    // Only writes take the cached target; every read resolves again.
    if (write && indirectCycle_ == cycles_ && indirectRegister_ == address) return indirectTarget_;
    int n = IndirectBlock(address);
    uint32_t low = kFsrLow[n];
    // The high register adds only its low nibble, so the FSR is 12 bits.
    uint32_t fsr = ((static_cast<uint32_t>(data_[low + 1]) & 0x0F) << 8) | data_[low];
    uint32_t target = fsr, after = fsr;
    switch (address - kIndirectBase[n]) {
        // PLUSW adds WREG as a signed byte and leaves the FSR unchanged: FSR 0x100 with W = 0xFF
        // reaches 0x0FF.
        case 0: target = fsr + static_cast<uint32_t>(static_cast<int8_t>(data_[WREG])); break;  // PLUSW
        case 1: target = after = fsr + 1; break;                                               // PREINC
        case 2: after = fsr - 1; break;                                                        // POSTDEC
        case 3: after = fsr + 1; break;                                                        // POSTINC
        default: break;                                                                        // INDF
    }
    // Both values wrap within the 4 KB data memory: POSTDEC at FSR 0 reaches 0 and leaves the FSR
    // at 0xFFF.
    target &= kDataSize - 1;
    after &= kDataSize - 1;
    // The FSR moves even when the target turns out to be another indirect register.
    data_[low] = static_cast<uint8_t>(after);
    data_[low + 1] = static_cast<uint8_t>(after >> 8);
    int32_t result = IndirectBlock(target) >= 0 ? -1 : static_cast<int32_t>(target);
    indirectCycle_ = cycles_;
    indirectRegister_ = address;
    indirectTarget_ = result;
    return result;
}

// TOS reads the slot that the low 5 bits of STKPTR point at; TOSU gives only bits 16-20.
uint8_t P18Core::StackRegister(uint32_t address) const {
    uint32_t tos = stack_[data_[STKPTR] & 0x1F];
    switch (address) {
        case TOSL: return static_cast<uint8_t>(tos);
        case TOSH: return static_cast<uint8_t>(tos >> 8);
        case TOSU: return static_cast<uint8_t>((tos >> 16) & 0x1F);
        default: return data_[STKPTR];
    }
}

uint8_t P18Core::LoadSpecial(uint32_t address) {
    if (IndirectBlock(address) >= 0) {
        int32_t at = Indirect(address, false);
        return at < 0 ? 0 : Load(static_cast<uint32_t>(at));
    }
    switch (address) {
        case PCL:
            data_[PCLATH] = static_cast<uint8_t>(pc() >> 8);
            data_[PCLATU] = static_cast<uint8_t>((pc() >> 16) & 0x1F);
            return static_cast<uint8_t>(pc());
        case TOSL: case TOSH: case TOSU: case STKPTR:
            return StackRegister(address);
        // Brings the timer up to date and copies its high byte into the TMR0H buffer, so a later
        // TMR0H read sees the same moment.
        case TMR0L:
            SyncTimer();
            data_[TMR0H] = timerHigh_;
            return data_[TMR0L];
        default:
            return data_[address];
    }
}

void P18Core::StoreSpecial(uint32_t address, uint8_t value, const P18Op& op) {
    if (IndirectBlock(address) >= 0) {
        int32_t at = Indirect(address, true);
        if (at >= 0) Store(static_cast<uint32_t>(at), value, op);
        return;
    }
    switch (address) {
        // A write to PCL jumps to PCLATU:PCLATH:value, wrapped into the program, and costs one
        // extra cycle.
        case PCL:
            data_[PCL] = value;
            pc_ = Wrap((static_cast<uint32_t>(data_[PCLATU] & 0x1F) << 16) | (data_[PCLATH] << 8) | value) / 2;
            ++cycles_;
            return;
        case STATUS:  // the flags the instruction sets stay; bits 5-7 read 0
            // With op.flags = C|Z (0x05) and value 0xFF, STATUS becomes 0x1A plus its current C
            // and Z bits.
            data_[STATUS] = static_cast<uint8_t>(((value & ~op.flags) | (data_[STATUS] & op.flags)) & 0x1F);
            return;
        // These registers hold only 4 bits.
        case BSR: case FSR0H: case FSR1H: case FSR2H:
            data_[address] = value & 0x0F;
            return;
        // Replaces one byte of the top-of-stack entry, which stays within 21 bits.
        case TOSL: case TOSH: case TOSU: {
            uint32_t& tos = stack_[data_[STKPTR] & 0x1F];
            unsigned shift = 8 * (address - TOSL);
            tos = (tos & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
            tos &= 0x1FFFFF;
            return;
        }
        case STKPTR:
            // Bits 6-7 can be cleared but not set, because they are ANDed with their old value;
            // the level takes the value's low 5 bits.
            data_[STKPTR] = static_cast<uint8_t>((data_[STKPTR] & value & 0xC0) | (value & 0x1F));
            return;
        // TMR0H is only a buffer; it reaches the counter when TMR0L is written in 16-bit mode.
        case TMR0H:
            data_[TMR0H] = value;
            return;
        case TMR0L:
            SyncTimer();
            data_[TMR0L] = value;
            if (!(data_[T0CON] & 0x40)) timerHigh_ = data_[TMR0H];
            // Resetting timerBase_ drops the prescaler's partial count, and eventAt_ = 0 has the
            // overflow time worked out again.
            timerBase_ = cycles_;
            eventAt_ = 0;
            return;
        case T0CON: case INTCON: case INTCON2: case INTCON3: case RCON:
            // The timer is brought up to date under the old settings before the new value applies,
            // and then an event check is forced.
            SyncTimer();
            data_[address] = value;
            eventAt_ = 0;
            return;
        default:
            data_[address] = value;
    }
}

// Advances Timer0 by the cycles since timerBase_. When the timer is off or counting T0CKI, it only
// moves the base. Bit 3 bypasses the prescaler; otherwise the count is divided by 2^(PS+1), and
// leftover cycles wait for the next sync.
void P18Core::SyncTimer() {
    uint8_t con = data_[T0CON];
    if (!(con & 0x80) || (con & 0x20)) {  // off, or counting the T0CKI pin
        timerBase_ = cycles_;
        return;
    }
    unsigned shift = (con & 0x08) ? 0 : (con & 7u) + 1;
    uint64_t ticks = (cycles_ - timerBase_) >> shift;
    if (ticks == 0) return;
    timerBase_ += ticks << shift;
    uint64_t count = (con & 0x40) ? data_[TMR0L] : (static_cast<uint32_t>(timerHigh_) << 8 | data_[TMR0L]);
    uint64_t limit = (con & 0x40) ? 0x100 : 0x10000;
    // For example, with T0CON 0x84 (1:32), 100 cycles give 3 ticks and keep 4 cycles; a 16-bit
    // count of 0xFFFE plus 3 sets TMR0IF and leaves 0x0001.
    count += ticks;
    if (count >= limit) data_[INTCON] |= TMR0IF;
    count %= limit;
    data_[TMR0L] = static_cast<uint8_t>(count);
    if (!(con & 0x40)) timerHigh_ = static_cast<uint8_t>(count >> 8);
}

// Pushes the return word, saves W, STATUS and BSR, and clears this priority's enable bit so Events
// does not take that level again until RETFIE. It then jumps to the vector, spending 2 cycles that
// the timer catches up on.
void P18Core::EnterInterrupt(uint32_t vector, uint8_t enableBit) {
    Push(pc_);
    SaveFast();
    data_[INTCON] &= static_cast<uint8_t>(~enableBit);
    pc_ = Wrap(vector) / 2;
    cycles_ += 2;
    SyncTimer();
}

// Runs when cycles_ reaches eventAt_ and takes at most one interrupt. It then sets eventAt_ to the
// next Timer0 overflow, so Execute skips the check until then. Returns false only for a runaway
// core.
bool P18Core::Events() {
    if (runaway_) {
        eventAt_ = 0;
        return false;
    }
    SyncTimer();
    const uint8_t intcon = data_[INTCON], intcon2 = data_[INTCON2];
    const bool tmr0 = (intcon & TMR0IE) && (intcon & TMR0IF);
    const bool rb = (intcon & RBIE) && (intcon & RBIF);
    const bool int0 = (intcon & INT0IE) && (intcon & INT0IF);
    // Without priorities, every source goes to the high vector under GIEH. With IPEN set, INT0 is
    // always high priority, TMR0 and RB follow INTCON2 bits 2 and 0, and low priority needs both
    // GIEH and GIEL.
    if (!(data_[RCON] & kIpen)) {
        if ((intcon & GIEH) && (tmr0 || rb || int0)) EnterInterrupt(kHighVector, GIEH);
    } else {
        const bool high = int0 || (tmr0 && (intcon2 & 0x04)) || (rb && (intcon2 & 0x01));
        const bool low = (tmr0 && !(intcon2 & 0x04)) || (rb && !(intcon2 & 0x01));
        if (high && (intcon & GIEH)) EnterInterrupt(kHighVector, GIEH);
        else if (low && (intcon & GIEH) && (intcon & GIEL)) EnterInterrupt(kLowVector, GIEL);
    }
    eventAt_ = std::numeric_limits<uint64_t>::max();
    uint8_t con = data_[T0CON];
    if ((con & 0x80) && !(con & 0x20)) {
        unsigned shift = (con & 0x08) ? 0 : (con & 7u) + 1;
        uint64_t count = (con & 0x40) ? data_[TMR0L] : (static_cast<uint32_t>(timerHigh_) << 8 | data_[TMR0L]);
        uint64_t limit = (con & 0x40) ? 0x100 : 0x10000;
        // Remaining ticks times the prescale, less the cycles already counted toward the current
        // tick: an 8-bit count of 0xFE at 1:2 with 1 leftover cycle gives 2*2-1 = 3 cycles.
        eventAt_ = cycles_ + ((limit - count) << shift) - (cycles_ - timerBase_);
    }
    return true;
}

// Unlike Load, this neither resolves indirect registers nor moves an FSR; it only syncs Timer0 for
// TMR0L and maps the TOS registers.
uint8_t P18Core::PeekData(uint32_t address) {
    address &= kDataSize - 1;
    if (address == TMR0L) SyncTimer();
    if (address == TOSL || address == TOSH || address == TOSU) return StackRegister(address);
    return data_[address];
}

// A change on any of RB4-RB7 sets RBIF; changes on lower pins set no flag. eventAt_ = 0 has the
// interrupt checked after the next instruction.
void P18Core::SetPins(uint8_t levels) {
    if ((levels ^ data_[PORTB]) & 0xF0) data_[INTCON] |= RBIF;
    data_[PORTB] = levels;
    eventAt_ = 0;
}

}  // namespace qx::devsim
