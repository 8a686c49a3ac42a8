#include "ide/build/c/pic14_word.h"

#include <algorithm>

#include "common/text/text.h"
#include "ide/build/c/listing_cursor.h"

namespace qx::build {
namespace {

constexpr uint32_t kPcl = 2, kStatus = 3, kPclath = 10, kIntcon = 0x0B, kOptionReg = 0x81;
// The family's timer and interrupt registers (the same on every chip).
constexpr uint32_t kT0con = 0x15, kInte = 0x16, kIntf = 0x17;

// Where INTCON's bits live on the family core: GIE in STATUS, the enables in INTE, the flags in
// INTF (timer T0IE/T0IF, port change RBIE/RBIF as PCIE/PCIF). bit < 0: no counterpart.
struct FamilyBit {
    uint32_t reg = 0;
    int bit = -1;
};
FamilyBit IntconBit(uint32_t bit) {
    switch (bit) {
        case 7: return {kStatus, 7};
        case 5: return {kInte, 0};
        case 3: return {kInte, 2};
        case 2: return {kIntf, 0};
        case 0: return {kIntf, 2};
        default: return {};
    }
}

// OPTION_REG's timer settings as the family's T0CON: the timer runs on the instruction clock
// (T0CS = 0); with the prescaler given to the timer (PSA = 0) it counts every 2^(PS+1) cycles.
int T0conOf(int option) {
    if (option & 0x20) return 0;
    return 0x80 | ((option & 0x08) ? 0 : std::min((option & 7) + 1, 7));
}

bool IsUnbanked(uint32_t f) { return f == 0 || f == 2 || f == 3 || f == 4 || f == 10; }

// The operand without the listing's comment.
std::string_view Code(std::string_view operand) { return operand.substr(0, operand.find(';')); }

struct Context {
    const Pic14Target& t;
    Pic14State& s;
    Pic14Diagnostics& diag;
    uint16_t word;
    std::string_view mnemonic, operand;
    uint32_t address;

    std::string Where() const { return std::string(mnemonic) + " " + std::string(Code(operand)); }

    // The chip address of PIC data address `pic`, 0 (with a warning) when the map lacks it.
    int Mapped(uint32_t pic) const {
        auto it = t.map.find(static_cast<uint16_t>(pic));
        if (it != t.map.end() && pic <= 0xFFFF) return it->second;
        diag.warnings.push_back(TextF("build.pic14_unmapped", pic, Where().c_str(), address));
        return 0;
    }

    // The PIC14 data address of a byte or bit instruction's operand.
    uint32_t PicAddress() const {
        uint32_t f = word & 0x7F;
        if (const Pic14DataSymbol* sym = FindDataSymbol(t.symbols, Code(operand))) return (sym->address & ~0x7Fu) | f;
        return IsUnbanked(f) ? f : f + 128u * static_cast<uint32_t>(s.Bank());
    }

    // The family register address of a byte or bit instruction's operand.
    uint32_t Register() const {
        uint32_t f = word & 0x7F;
        int family = 0;
        if (const Pic14DataSymbol* sym = FindDataSymbol(t.symbols, Code(operand)))
            family = Mapped(sym->address) + static_cast<int>(f) - static_cast<int>(sym->address & 0x7F);
        else
            family = Mapped(IsUnbanked(f) ? f : f + 128u * static_cast<uint32_t>(s.Bank()));
        if (family < 0 || static_cast<uint32_t>(family) >= t.directLimit) {
            diag.warnings.push_back(TextF("build.pic14_out_of_reach", Where().c_str(), address, family, t.directLimit));
            return 0;
        }
        return static_cast<uint32_t>(family);
    }
    std::string Byte(const char* name) const {
        return Format("\t\t%s\t\t0x%X,%d", name, Register(), (word >> 7) & 1);
    }
    std::string Bit(const char* name) const {
        return Format("\t\t%s\t\t0x%X,%d", name, Register(), (word >> 7) & 7);
    }
    std::string Literal(const char* name, bool movlw) const;
};

// E of low(E)/high(E): from the first letter, digit, "_" or "?" on, the letters, digits, "_",
// "?", "+" and "-", passing over parentheses.
std::string Expression(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !(IsWordChar(text[i]) || text[i] == '?')) ++i;
    std::string e;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (IsWordChar(c) || c == '?' || c == '+' || c == '-') e += c;
        else if (c != '(' && c != ')') break;
    }
    return e;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!IsDigit(c)) return false;
    return true;
}

std::string Context::Literal(const char* name, bool movlw) const {
    std::string_view op = Code(operand);
    std::string_view prefix = "low";
    std::size_t at = op.find(prefix);
    if (at == std::string_view::npos) {
        prefix = "high";
        at = op.find(prefix);
    }
    std::string row = std::string("\t\t") + name + "\t\t";
    int k = word & 0xFF;
    if (at == std::string_view::npos) {
        if (const Pic14DataSymbol* sym = FindDataSymbol(t.symbols, op))
            k = Mapped(sym->address) + k - static_cast<int>(sym->address & 0xFF);
        return row + Format("0x%X", k & 0xFF);
    }
    std::string_view after = op.substr(at + prefix.size());
    if (const Pic14DataSymbol* sym = FindDataSymbol(t.symbols, after)) {
        int family = Mapped(sym->address);
        // A data address's high byte is the chip address's high byte: no distance applies.
        k = prefix == "low" ? family + k - static_cast<int>(sym->address & 0xFF) : family >> 8;
        return row + Format("0x%X", k & 0xFF);
    }
    std::string p(prefix);
    std::string e = Expression(after);
    if (movlw) {
        std::size_t first = e.find_first_of("+-");
        std::size_t second = first == std::string::npos ? first : e.find_first_of("+-", first + 1);
        if (second != std::string::npos) {
            std::string rest = e.substr(second + 1);
            return row + p + "(" + e.substr(0, second) + ")\n" + (e[second] == '+' ? "\t\tADDIA\t\t" : "\t\tSUBAI\t\t") +
                   (AllDigits(rest) ? rest : p + "(" + rest + ")");
        }
    }
    return row + p + "(" + e + ")";
}

}  // namespace

std::string TableLabel(std::string_view operand) {
    std::string_view op = Code(operand);
    std::size_t at = op.find("low");
    std::size_t skip = 3;
    if (at == std::string_view::npos) {
        at = op.find("high");
        skip = 4;
    }
    if (at == std::string_view::npos) return {};
    std::string e = Expression(op.substr(at + skip));
    return e.substr(0, e.find_first_of("+-"));
}

namespace {

std::string TranslateWord(uint16_t w, std::string_view mnemonic, std::string_view operand, uint32_t address,
                          const Pic14Target& t, Pic14State& s, Pic14Diagnostics& diag) {
    if (mnemonic == "dw" || mnemonic == "db") return "\t\t" + std::string(mnemonic) + "\t\t" + std::string(operand);
    s.computedJump = false;
    Context c{t, s, diag, w, mnemonic, operand, address};
    const uint32_t f = w & 0x7F;
    const bool toFile = (w >> 7) & 1;
    switch (w) {
        case 0x0000: return "\t\tNOP";
        case 0x0008: return "\t\tRETURN";
        case 0x0009: return "\t\tRETIE";
        case 0x0063: return {};  // SLEEP
        case 0x0064: return "\t\tCLRWDT";
        default: break;
    }
    const uint16_t op7 = w & 0xFF80, op8 = w & 0xFF00;
    if (op7 == 0x0080) {  // MOVWF
        if (s.pclathRead) {  // XC8 saves PCLATH: the save goes
            s.pclathRead = false;
            return {};
        }
        if (f == kPclath) {
            s.pclathPending = true;
            return {};
        }
        if (f == kPcl && s.pclathPending) {
            s.pclathPending = false;
            s.computedJump = true;
            return Format("\t\tMOVAR\t\t0x%X", c.Register());
        }
        s.pclathPending = false;
        if ((c.PicAddress() & 0xFF) == kOptionReg) {  // the timer's settings: known only from a literal
            if (s.literal < 0) {
                diag.errors.push_back(TextF("build.pic14_no_form", std::string(mnemonic).c_str(), w, address));
                return {};
            }
            return Format("\t\tMOVIA\t\t0x%X\n\t\tMOVAR\t\t0x%X\n\t\tMOVIA\t\t0x%X", T0conOf(s.literal), kT0con, s.literal);
        }
        return Format("\t\tMOVAR\t\t0x%X", c.Register());
    }
    // CLRW has no family form of its own: AND with 0 leaves A = 0 and sets Z, as CLRW does.
    if (op7 == 0x0100) return "\t\tANDIA\t\t0x00";
    if (op7 == 0x0180) return Format("\t\tCLRR\t\t0x%X", c.Register());
    if (s.pclathRead && (op8 == 0x0200 || op8 == 0x0400 || op8 == 0x0500 || op8 == 0x0600 || op8 == 0x0700)) {
        if (toFile) s.pclathRead = false;
        return {};
    }
    if (s.pclathRead && (op8 == 0x3800 || op8 == 0x3900 || op8 == 0x3A00 || op8 == 0x3C00 || op8 == 0x3E00)) return {};
    switch (op8) {
        case 0x0200: return c.Byte("SUBRA");
        case 0x0300: return c.Byte("DECR");
        case 0x0400: return c.Byte("ORAR");
        case 0x0500: return c.Byte("ANDAR");
        case 0x0600: return c.Byte("XORAR");
        case 0x0700:
            if (f == kPcl && s.pclathPending) s.pclathPending = false;
            return c.Byte("ADDAR");
        case 0x0800:
            if (f == kPclath) {
                s.pclathRead = true;
                return {};
            }
            return c.Byte("MOVR");
        case 0x0900: return c.Byte("COMR");
        case 0x0A00: return c.Byte("INCR");
        case 0x0B00: return c.Byte("DJZR");
        case 0x0C00: return c.Byte("RRR");
        case 0x0D00: return c.Byte("RLR");
        case 0x0E00: return c.Byte("SWAPR");
        case 0x0F00: return c.Byte("JZR");
        case 0x3000:
            s.literal = Code(operand).find('(') == std::string_view::npos ? w & 0xFF : -1;
            return c.Literal("MOVIA", true);
        case 0x3400: return c.Literal("RETIA", false);  // a table entry may name a code address
        case 0x3800: return c.Literal("ORIA", false);
        case 0x3900: return c.Literal("ANDIA", false);
        case 0x3A00: return c.Literal("XORIA", false);
        case 0x3C00: return c.Literal("SUBIA", false);
        case 0x3E00: return c.Literal("ADDIA", false);
        default: break;
    }
    const uint16_t op6 = w & 0xFC00;
    if ((op6 == 0x1000 || op6 == 0x1400 || op6 == 0x1800 || op6 == 0x1C00) && (c.PicAddress() & 0x7F) == kIntcon) {
        static const char* const kNames[] = {"BCLR", "BSET", "JBTS0", "JBTS1"};
        FamilyBit b = IntconBit((w >> 7) & 7);
        if (b.bit >= 0) return Format("\t\t%s\t\t0x%X,%d", kNames[(op6 - 0x1000) >> 10], b.reg, b.bit);
        if (op6 == 0x1000 || op6 == 0x1400) return {};  // PEIE, INTE, INTF: sources the family lacks
        diag.errors.push_back(TextF("build.pic14_no_form", std::string(mnemonic).c_str(), w, address));
        return {};
    }
    if (op6 == 0x1000 || op6 == 0x1400) {  // BCF, BSF
        uint32_t bit = (w >> 7) & 7;
        if (f == kStatus && (bit == 5 || bit == 6)) {  // the bank the following words address
            (bit == 5 ? s.rp0 : s.rp1) = op6 == 0x1400;
            return {};
        }
        if (f == kPclath || (f == kStatus && bit >= 3)) return {};  // page selection, IRP
        return c.Bit(op6 == 0x1000 ? "BCLR" : "BSET");
    }
    if (op6 == 0x1800) return c.Bit("JBTS0");
    if (op6 == 0x1C00) return c.Bit("JBTS1");
    const uint16_t op5 = w & 0xF800;
    if (op5 == 0x2000) return "\t\tCALL\t\t" + std::string(operand);
    if (op5 == 0x2800) return "\t\tGOTO\t\t" + std::string(operand);
    // Anything else (the enhanced mid-range core's instructions among them) has no family form.
    diag.errors.push_back(TextF("build.pic14_no_form", std::string(mnemonic).c_str(), w, address));
    return {};
}

}  // namespace

std::string TranslatePic14Word(uint16_t w, std::string_view mnemonic, std::string_view operand, uint32_t address,
                               const Pic14Target& t, Pic14State& s, Pic14Diagnostics& diag) {
    const bool skipped = s.afterSkip;
    const uint16_t op8 = w & 0x3F00, op6 = w & 0x3C00;
    const int literal = s.literal;  // W's value is known after MOVLW, and kept by the words that leave W alone
    s.afterSkip = op8 == 0x0B00 || op8 == 0x0F00 || op6 == 0x1800 || op6 == 0x1C00;  // DECFSZ, INCFSZ, BTFSC, BTFSS
    std::string text = TranslateWord(w, mnemonic, operand, address, t, s, diag);
    if (op6 == 0x1000 || op6 == 0x1400 || (w & 0x3F80) == 0x0080) s.literal = literal;  // BCF, BSF, MOVWF
    else if ((w & 0x3C00) != 0x3000) s.literal = -1;
    // A skip passes over exactly one word: a word that has no family form of its own (bank or
    // page selection) keeps its place as a NOP, or the skip would pass over the next one.
    if (text.empty() && skipped) return "\t\tNOP";
    return text;
}

}  // namespace qx::build
