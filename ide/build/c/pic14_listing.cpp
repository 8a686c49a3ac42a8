/*
 * Reads the lines of a PIC14 compiler listing, each led by blanks, the listing's line number and
 * more blanks. ReadPic14Line tries section, function header, C-line marker, code label and
 * instruction, in that order. It rewinds the cursor to the body between tries, and a line matching
 * none comes back as a default Pic14Line. ReadPic14Tables walks all lines once and uses the
 * current psect to decide which labels are data. FindDataSymbol then looks up an instruction
 * operand's first symbol-shaped name in such a table.
 */
#include "ide/build/c/pic14_listing.h"

#include "ide/build/c/listing_cursor.h"

namespace qx::build {
namespace {

// Instruction words must be upper case, so a lower-case mnemonic is never taken as a word.
bool IsUpperHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }

// "   12  " : the blanks, the listing's line number and the blanks after it.
bool LineNumber(Cursor& c) { return c.Blanks() && !c.Digits().empty() && c.Blanks(); }

// A four-digit address followed by blanks.
bool Address(Cursor& c, uint32_t& address, bool upperOnly) {
    // With upperOnly, a lower-case address such as "00a0" fails; labels and table lines accept
    // either case.
    std::string_view hex = upperOnly ? c.Run(IsUpperHex) : c.HexRun();
    if (hex.size() != 4) return false;
    address = HexValue(hex);
    return c.Blanks();
}

// "?*\w+" followed by "@*\w*" or "$*\w*": the names of data labels.
std::string_view DataName(Cursor& c) {
    std::size_t start = c.i;
    while (c.Literal("?")) {}
    if (c.Word().empty()) return {};
    std::size_t mark = c.i;
    bool at = false;
    while (c.Literal("@")) at = true;
    // "@" and "$" do not mix. When no "@" follows the first word, the cursor goes back and a run
    // of "$" is read instead. The word after either run may be empty.
    if (!at) {
        c.i = mark;
        while (c.Literal("$")) {}
    }
    c.Word();
    return c.s.substr(start, c.i - start);
}

bool IsSymbolStart(char c) { return IsWordChar(c) || c == '?'; }
bool IsSymbolChar(char c) { return IsWordChar(c) || c == '?' || c == '@' || c == '$'; }

}  // namespace

Pic14Line ReadPic14Line(std::string_view text) {
    Pic14Line out;
    // Checked before the line number, so a summary line is recognised whatever precedes it.
    if (text.find("Data Sizes:") != std::string_view::npos) {
        out.kind = Pic14LineKind::Summary;
        return out;
    }
    Cursor c{text};
    if (!LineNumber(c)) return out;
    std::size_t body = c.i;
    // "psect" must be followed by blanks, so a word like "psectx" falls through to the other
    // forms.
    if (c.Literal("psect") && c.Blanks()) {
        out.kind = Pic14LineKind::Section;
        out.name = c.Word();
        return out;
    }
    c.i = body;
    if (c.Literal(";")) {  // ";; *** function _name ***" or ";main.c: 12: text"
        while (c.Literal(";")) {}
        std::size_t afterSemis = c.i;
        if (c.Blanks() && !c.Run([](char ch) { return ch == '*'; }).empty() && c.Blanks() && c.Literal("function") &&
            c.Blanks()) {
            std::string_view name = c.Word();
            if (!name.empty() && c.Blanks() && c.Literal("*")) {
                out.kind = Pic14LineKind::FunctionHeader;
                out.name = name;
                return out;
            }
        }
        c.i = afterSemis;
        // Only a single ";" can start a C-line marker; other ";;" lines that are not function
        // headers end as the default result.
        if (afterSemis == body + 1) {
            std::size_t start = body;
            std::string_view stem = c.Word();
            if (!stem.empty() && !c.AtEnd()) {
                ++c.i;  // any one character between the name and its extension
                if (!c.Word().empty() && c.Literal(":")) {
                    // The file keeps its leading ";" and trailing ":". Example: ";main.c: 12: x =
                    // 1;" gives file ";main.c:", number "12:" once its trailing blank is trimmed,
                    // and text "x = 1;".
                    out.file = text.substr(start, c.i - start);
                    if (c.Blanks()) {
                        std::size_t numStart = c.i;
                        if (!c.Digits().empty() && c.Literal(":") && c.Blanks() && !c.AtEnd()) {
                            out.kind = Pic14LineKind::CMarker;
                            out.number = text.substr(numStart, c.i - numStart);
                            while (!out.number.empty() && IsBlank(out.number.back())) out.number.remove_suffix(1);
                            out.text = c.Rest();
                            return out;
                        }
                    }
                }
            }
        }
        return out;
    }
    c.i = body;
    uint32_t address = 0;
    // Either case is accepted here for a label; the instruction path below rereads the address in
    // upper case only.
    if (!Address(c, address, false)) return out;
    std::string_view label = c.Word();
    // A label is followed by blanks; one at the very end of the line counts as well.
    if (!label.empty() && c.Literal(":") && (c.AtEnd() || c.Blanks())) {
        out.kind = Pic14LineKind::CodeLabel;
        out.name = label;
        out.address = address;
        return out;
    }
    // Up to five upper-case four-digit words, then the mnemonic; the most words that still
    // leave a mnemonic behind them count (a mnemonic may itself read as four hex digits).
    Cursor w{text, body};
    if (!Address(w, address, true)) return out;
    // after[n] is the position after n words, with after[0] just past the address, so each count
    // can be retried from its own position.
    std::size_t after[6] = {w.i};
    int count = 0;
    while (count < 5) {
        std::string_view word = w.Run(IsUpperHex);
        if (word.size() != 4 || !w.Blanks()) break;
        out.words[count] = static_cast<uint16_t>(HexValue(word));
        after[++count] = w.i;
    }
    // The first count, from the most down, whose following text starts with a word wins. Words
    // read beyond it stay in out.words, but wordCount excludes them. With no words at all, the
    // line is not an instruction.
    for (int n = count; n >= 1; --n) {
        Cursor m{text, after[n]};
        std::string_view mnemonic = m.Word();
        if (mnemonic.empty()) continue;
        m.Blanks();
        out.kind = Pic14LineKind::Instruction;
        out.address = address;
        out.wordCount = n;
        out.mnemonic = mnemonic;
        out.operand = m.Rest();
        return out;
    }
    return out;
}

std::string_view FunctionFilePath(std::string_view text) {
    Cursor c{text};
    if (!LineNumber(c) || !c.Literal(";")) return {};
    while (c.Literal(";")) {}
    if (!c.Blanks() || !c.Literal("line") || !c.Blanks() || c.Digits().empty() || !c.Blanks() || !c.Literal("in") ||
        !c.Blanks() || !c.Literal("file") || !c.Blanks() || !c.Literal("\""))
        return {};
    std::size_t start = c.i;
    std::size_t end = text.rfind('"');
    if (end == std::string_view::npos || end <= start) return {};
    return text.substr(start, end - start);
}

Pic14Tables ReadPic14Tables(const std::vector<std::string_view>& lines) {
    Pic14Tables t;
    // data is true only inside psects whose names contain COMMON or BANK, and a "Data Sizes:" line
    // ends it. bits marks psects whose names contain "bit".
    bool data = false, bits = false;
    // Labels wait here until the next ds, so several labels before one ds all share its address
    // and size. A new psect discards them.
    std::vector<std::string_view> pending;
    for (std::string_view text : lines) {
        if (text.find("Data Sizes:") != std::string_view::npos) data = false;
        Cursor c{text};
        if (!LineNumber(c)) continue;
        std::size_t body = c.i;
        if (c.Literal("psect") && c.Blanks()) {
            std::string_view name = c.Word();
            data = name.find("COMMON") != std::string_view::npos || name.find("BANK") != std::string_view::npos;
            bits = name.find("bit") != std::string_view::npos;
            pending.clear();
            continue;
        }
        c.i = body;
        uint32_t address = 0;
        if (!Address(c, address, false)) continue;
        std::size_t afterAddress = c.i;
        std::string_view word = c.Word();
        // "name set N" lines count in any psect. Only the first btemp is kept, with size 1, and
        // every name ending in _absaddr adds its address to absolute.
        if (!word.empty() && c.Blanks() && c.Literal("set") && c.Blanks() && !c.Digits().empty()) {
            if (word == "btemp" && !t.hasBtemp) {
                t.hasBtemp = true;
                t.data[std::string(word)] = {address, 1};
            } else if (word.size() > 8 && word.substr(word.size() - 8) == "_absaddr") {
                t.absolute.insert(address);
            }
            continue;
        }
        if (!data) continue;
        c.i = afterAddress;
        if (c.Literal("ds") && c.Blanks()) {
            std::string_view size = c.Digits();
            if (size.empty()) continue;
            for (std::string_view name : pending)
                t.data[std::string(name)] = {bits ? address / 8 : address, HexValue(size.substr(0, 7))};
            pending.clear();
            continue;
        }
        c.i = afterAddress;
        std::string_view name = DataName(c);
        // A data label must be followed by ":" and then blanks or the line end.
        if (!name.empty() && c.Literal(":") && (c.AtEnd() || c.Blanks())) pending.push_back(name);
    }
    return t;
}

const Pic14DataSymbol* FindDataSymbol(const Pic14Symbols& symbols, std::string_view operand) {
    // Skips characters that cannot start a symbol, then takes symbol characters. Example:
    // "(_count+1)" looks up "_count", and an operand with no symbol gives nullptr.
    std::size_t start = 0;
    while (start < operand.size() && !IsSymbolStart(operand[start])) ++start;
    std::size_t end = start;
    while (end < operand.size() && IsSymbolChar(operand[end])) ++end;
    if (end == start) return nullptr;
    auto it = symbols.find(operand.substr(start, end - start));
    return it == symbols.end() ? nullptr : &it->second;
}

}  // namespace qx::build
