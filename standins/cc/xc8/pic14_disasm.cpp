/*
 * Renders one 14-bit mid-range instruction word as mnemonic and operand text. Fixed encodings are
 * tried first, then opcode fields from the narrowest mask outward; anything unmatched becomes "dw"
 * with the decimal value. CALL and GOTO targets come from Pic14JumpTarget and are named by the
 * caller's `label`.
 */
#include "standins/cc/xc8/pic14_disasm.h"

namespace qx::cc {

long Pic14JumpTarget(uint16_t word, uint32_t address) {
    // Bits 13-12 equal to 10 mark CALL or GOTO. The 11-bit field replaces the low bits of the
    // word's own address: 0x2805 at 0x0812 gives 0x0800 | 0x005 = 0x0805.
    if ((word & 0x3000) != 0x2000) return -1;
    return static_cast<long>((address & ~0x7FFu) | (word & 0x7FFu));
}

std::pair<std::string, std::string> DisassemblePic14(uint16_t w, uint32_t address,
                                                     const std::function<std::string(uint32_t)>& label) {
    // Bits above 13 are dropped, so a word read with them set decodes as its 14-bit value.
    w &= 0x3FFF;
    // f is the 7-bit register, bit 7 picks the destination, bits 9-7 give the bit number, and the
    // low 8 bits give the literal.
    const std::string f = std::to_string(w & 0x7F);
    const std::string d = (w & 0x80) ? ",f" : ",w";
    const std::string b = "," + std::to_string((w >> 7) & 7);
    const std::string k = std::to_string(w & 0xFF);
    switch (w) {
        case 0x0008: return {"return", ""};
        case 0x0009: return {"retfie", ""};
        case 0x0063: return {"sleep", ""};
        case 0x0064: return {"clrwdt", ""};
        default: break;
    }
    // The mask leaves bits 6-5 free, so 0x0000, 0x0020, 0x0040 and 0x0060 all read as nop.
    if ((w & 0x3F9F) == 0) return {"nop", ""};
    if ((w & 0x3F80) == 0x0080) return {"movwf", f};
    if ((w & 0x3F80) == 0x0100) return {"clrw", ""};
    if ((w & 0x3F80) == 0x0180) return {"clrf", f};
    static const char* const byteOps[16] = {nullptr, nullptr, "subwf", "decf", "iorwf", "andwf", "xorwf", "addwf",
                                            "movf",  "comf",  "incf",  "decfsz", "rrf",  "rlf",   "swapf", "incfsz"};
    // Opcode nibbles 0 and 1 hold the forms tested above. Their null entries fall through to the
    // later tests and end as "dw".
    if ((w & 0x3000) == 0 && byteOps[(w >> 8) & 0xF]) return {byteOps[(w >> 8) & 0xF], f + d};
    static const char* const bitOps[4] = {"bcf", "bsf", "btfsc", "btfss"};
    if ((w & 0x3000) == 0x1000) return {bitOps[(w >> 10) & 3], f + b};
    if ((w & 0x3800) == 0x2000) return {"call", label(static_cast<uint32_t>(Pic14JumpTarget(w, address)))};
    if ((w & 0x3800) == 0x2800) return {"goto", label(static_cast<uint32_t>(Pic14JumpTarget(w, address)))};
    switch (w & 0x3F00) {
        // Literal opcodes whose low opcode bits are don't-care span several cases, and 0x3B00 is
        // left to "dw".
        case 0x3000: case 0x3100: case 0x3200: case 0x3300: return {"movlw", k};
        case 0x3400: case 0x3500: case 0x3600: case 0x3700: return {"retlw", k};
        case 0x3800: return {"iorlw", k};
        case 0x3900: return {"andlw", k};
        case 0x3A00: return {"xorlw", k};
        case 0x3C00: case 0x3D00: return {"sublw", k};
        case 0x3E00: case 0x3F00: return {"addlw", k};
        default: return {"dw", std::to_string(w)};
    }
}

}  // namespace qx::cc
