// The special registers of the data memory and the events between instructions: indirect
// access, PCL, STATUS as a destination, the timer and the interrupt entry.
#include <limits>

#include "standins/devices/core/qx_core.h"

namespace qx::devsim {

uint32_t QxCore::IndirectAddress() const {
    // FSR0 names a data address; the places of the core registers in every bank are the core
    // registers, as with direct addressing.
    uint32_t at = data_[FSR0];
    uint32_t f = at & ((1u << fbits_) - 1);
    return f <= LAST_CORE ? f : at;
}

uint8_t QxCore::LoadSpecial(uint32_t address) {
    switch (address) {
        case INDF: {
            uint32_t at = IndirectAddress();
            return at == INDF ? 0 : Load(at);
        }
        case PCL:
            data_[PCLATH] = static_cast<uint8_t>(pc_ >> 8);
            return static_cast<uint8_t>(pc_ & 0xFF);
        case TMR0:
            SyncTimer();
            return data_[TMR0];
        default:
            return data_[address];
    }
}

void QxCore::StoreSpecial(uint32_t address, uint8_t value, const CoreOp& op) {
    switch (address) {
        case INDF: {
            uint32_t at = IndirectAddress();
            if (at != INDF) Store(at, value, op);
            return;
        }
        case PCL:
            data_[PCL] = value;
            pc_ = ((static_cast<uint32_t>(data_[PCLATH]) << 8) | value) % programWords();
            ++cycles_;
            return;
        case STATUS: {
            // The flags the instruction sets stay as it set them; TO and PD are read-only and
            // bits 5-6 read 0; the other bits take the stored value.
            uint8_t keep = static_cast<uint8_t>(op.flags | PD | TO);
            data_[STATUS] = static_cast<uint8_t>(((value & ~keep) | (data_[STATUS] & keep)) & ~0x60);
            eventAt_ = 0;
            return;
        }
        case TMR0:
            SyncTimer();
            data_[TMR0] = value;
            timerBase_ = cycles_;  // a write restarts the prescaler
            eventAt_ = 0;
            return;
        case EECON: {
            // A read or an enabled write takes effect at once; the control bits clear.
            std::string& eeprom = Eeprom();
            uint32_t cell = 2u * data_[EEADR];
            if ((value & EERD) && cell < eeprom.size()) data_[EEDATA] = static_cast<uint8_t>(eeprom[cell]);
            if ((value & EEWR) && (value & EEWREN) && cell < eeprom.size()) eeprom[cell] = static_cast<char>(data_[EEDATA]);
            data_[EECON] = value & EEWREN;
            return;
        }
        case T0CON:
        case INTE:
        case INTF:
            SyncTimer();
            data_[address] = value;
            eventAt_ = 0;
            return;
        default:
            data_[address] = value;
    }
}

void QxCore::SyncTimer() {
    if (!(data_[T0CON] & kTimerOn)) {
        timerBase_ = cycles_;
        return;
    }
    unsigned shift = data_[T0CON] & 7u;
    uint64_t ticks = (cycles_ - timerBase_) >> shift;
    if (ticks == 0) return;
    timerBase_ += ticks << shift;
    uint64_t value = data_[TMR0] + ticks;
    if (value > 0xFF) data_[INTF] |= T0IF;
    data_[TMR0] = static_cast<uint8_t>(value);
}

bool QxCore::Events() {
    if (runaway_) {
        eventAt_ = 0;
        return false;
    }
    SyncTimer();
    if ((data_[STATUS] & GIE) && (data_[INTE] & data_[INTF] & kInterruptSources)) {
        Push(pc_);
        data_[STATUS] &= static_cast<uint8_t>(~GIE);
        pc_ = kInterruptVector % programWords();
        cycles_ += 2;
        SyncTimer();
    }
    eventAt_ = std::numeric_limits<uint64_t>::max();
    if (data_[T0CON] & kTimerOn) {
        unsigned shift = data_[T0CON] & 7u;
        uint64_t toOverflow = (static_cast<uint64_t>(0x100 - data_[TMR0]) << shift) - (cycles_ - timerBase_);
        eventAt_ = cycles_ + toOverflow;
    }
    return true;
}

uint8_t QxCore::PeekData(uint32_t address) {
    address &= kDataSize - 1;
    if (address == TMR0) SyncTimer();
    return data_[address];
}

void QxCore::SetPins(uint8_t levels) {
    if (levels == data_[PORTC]) return;
    data_[PORTC] = levels;
    data_[INTF] |= PCIF;
    eventAt_ = 0;
}

}  // namespace qx::devsim
