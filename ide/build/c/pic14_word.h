// One PIC14 code word into family assembly text: register operands moved through the chip's
// RAM map (banked by the block's assumed bank, or by the data symbol the operand names), bank
// and page mechanics dropped, PCLATH saving removed, literals kept symbolic where the listing
// writes low(...) or high(...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/device/cdevice.h"
#include "ide/build/c/pic14_listing.h"

namespace qx::build {

// What the translation knows about the chip and the program.
struct Pic14Target {
    RamMap map;             // PIC14 data address -> chip data address
    uint8_t bankL = 0;      // RAMBankL: RP1 at every code label
    uint8_t bankR = 0;      // RAMBankR: RP0 at every code label
    uint32_t directLimit = 0x80;  // chip data addresses an instruction reaches without a bank
    Pic14Symbols symbols;
};

// Reset at every code label.
struct Pic14State {
    int rp1 = 0, rp0 = 0;
    bool pclathPending = false;  // PCLATH was written: a write to PCL is a computed jump
    bool pclathRead = false;     // PCLATH was read: XC8 saves and restores it
    bool computedJump = false;   // the last word wrote PCL with PCLATH pending
    bool afterSkip = false;      // the last word was a skip (BTFSC, BTFSS, DECFSZ, INCFSZ)
    int literal = -1;            // W's value when a MOVLW set it and nothing changed W since
    void Reset(const Pic14Target& t) { *this = Pic14State{t.bankL, t.bankR}; }
    int Bank() const { return rp1 * 2 + rp0; }
};

// A word the family has no form for stops the build (error); a data address the chip does not
// map gives a warning that stops it after assembly.
struct Pic14Diagnostics {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// `address` is the word's PIC14 code address, for the messages.
std::string TranslatePic14Word(uint16_t word, std::string_view mnemonic, std::string_view operand, uint32_t address,
                               const Pic14Target& target, Pic14State& state, Pic14Diagnostics& diag);

// low(...)/high(...): the label an operand's expression names ("" when none); a jump table's.
std::string TableLabel(std::string_view operand);

}  // namespace qx::build
