// The PIC18 instruction word -> family instruction word and text, for chips whose C tool chain
// is XC8 in PIC18 mode (C tool-chain type 3). A pure function: the build translates every code
// word of the HEX image with it and prints the instruction column of the rewritten listing.
#pragma once

#include <cstdint>
#include <string>

namespace qx::build {

struct TranslatedInstruction {
    uint16_t word = 0;     // the family's first word; a second word is written out unchanged
    std::string text;      // mnemonic, a tab, operands; empty for a word no row matches
    bool twoWord = false;  // ldfsr, goto, call and movrr
};

// Translates `word`; `second` is the word after it (used by the four two-word instructions).
// A word that matches no row comes back unchanged with an empty text.
TranslatedInstruction TranslateInstruction(uint16_t word, uint16_t second);

}  // namespace qx::build
