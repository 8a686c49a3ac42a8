/*
 * Turns a whole XC8 PIC14 listing into one family assembly source. TranslatePic14Listing first
 * checks that the listing reaches its data-size summary, reads the tables, then runs one Pass over
 * the lines. Code labels open blocks, and each instruction word goes through TranslatePic14Word
 * with a Pic14State that is reset at every label. Function headers and C-line markers become
 * comment lines. Blocks are kept by code address, with start-up and interrupt code held apart. A
 * PCLATH write makes the pass look ahead to rewrite the sequence, and the string-table routine is
 * replaced whole. Source then lays everything out in a fixed order.
 */
#include "ide/build/c/pic14_translate.h"

#include <map>
#include <set>
#include <vector>

#include "common/platform/text_lines.h"
#include "common/text/text.h"
#include "ide/build/c/listing_cursor.h"

namespace qx::build {
namespace {

// Put after a jump table's label: it loads FSR0 into A and adds A to PCL, so the table is entered
// at the offset FSR0 holds.
const char kTablePreamble[] = "\t\tMOVR\t\tFSR0,0\n\t\tADDAR\t\tPCL,1\n";

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The lines of a text, each with its line end, for trimming from the end.
std::vector<std::string> LinesOf(const std::string& text) {
    // Empty text gives no lines, and a last line without '\n' is kept as it is: "a\nb" gives "a\n"
    // and "b".
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l;
    return out;
}

// An empty view also counts as empty, so the trims drop it.
bool IsEmptyLine(std::string_view l) {
    for (char c : l)
        if (!IsBlank(c)) return false;
    return true;
}

// "\t\tMOVR\t\t0x20,0" and the like: a line whose only effect that matters is A.
bool LoadsAccumulator(std::string_view l) {
    Cursor c{l};
    // An instruction line starts with blanks, so a label at column 0 never matches.
    if (!c.Blanks()) return false;
    std::string_view op = c.Word();
    if (!c.Blanks()) return false;
    std::string_view arg = c.Word();
    if (arg.empty()) return false;
    // For byte instructions, ",0" selects A as the destination; the literal instructions in the
    // next list always write A.
    for (std::string_view name : {"SUBRA", "ORAR", "ANDAR", "XORAR", "ADDAR", "MOVR"})
        if (op == name) return c.Literal(",0");
    for (std::string_view name : {"MOVIA", "RETIA", "ORIA", "ANDIA", "XORIA", "SUBIA", "ADDIA"})
        if (op == name) return true;
    return false;
}

bool IsMovar(std::string_view l) {
    Cursor c{l};
    return c.Blanks() && c.Literal("MOVAR") && c.Blanks() && !c.Word().empty();
}

// Removes lines from the end of `text` while `drop` holds for them.
template <class Pred>
void TrimEnd(std::string& text, Pred drop) {
    // Rebuilds the whole text on each call; every line keeps its own line end, so Join restores it
    // exactly.
    std::vector<std::string> lines = LinesOf(text);
    while (!lines.empty() && drop(lines.back())) lines.pop_back();
    text = Join(lines);
}

bool IsLabelOnly(std::string_view l) {
    Cursor c{l};
    // "name:" with only blanks after it; Close drops such lines so a block never ends on a label
    // that has no code.
    return !c.Word().empty() && c.Literal(":") && IsEmptyLine(c.Rest());
}

class Pass {
public:
    Pass(const std::vector<std::string_view>& lines, const Pic14Target& target, Pic14Diagnostics& diag)
        : lines_(lines), t_(target), diag_(diag) {
        // btemp's chip address (0 when the RAM map lacks it) is the base for the scratch bytes
        // below: btemp-2 for table reads and btemp+1 for the string routine. Without btemp, the
        // fixed 92 and 95 are used.
        auto btemp = t_.symbols.find("btemp");
        if (btemp != t_.symbols.end()) {
            auto m = t_.map.find(static_cast<uint16_t>(btemp->second.address));
            family_btemp_ = m == t_.map.end() ? 0 : m->second;
            has_btemp_ = true;
        }
    }

    void Run();
    std::string Source(const std::set<uint32_t>& absolute) const;

private:
    enum class Kind { Code, Start, Interrupt };
    void Close();
    void Open(uint32_t address, std::string_view label);
    void Instruction(const Pic14Line& l, std::size_t& index);
    void PendingSequence(std::size_t& index);
    std::size_t StringTable(std::size_t index, uint32_t address);
    void AddToBlock(const std::string& text) {
        block_ += text;
        labelsOnly_ = false;
    }

    const std::vector<std::string_view>& lines_;
    const Pic14Target& t_;
    Pic14Diagnostics& diag_;
    Pic14State state_;
    int family_btemp_ = 0;
    bool has_btemp_ = false;

    // True while a block collects text; labelsOnly_ stays true until a word or C marker is added.
    bool open_ = false;
    bool labelsOnly_ = false;
    uint32_t address_ = 0;
    Kind kind_ = Kind::Code;
    std::string block_;
    std::string next_;  // text for the next block (function header, file)

    // Keyed by the block's first code address, which also sets the output order; += merges blocks
    // that share an address.
    std::map<uint32_t, std::string> blocks_;
    std::string start_, interrupt_;
    bool hasStart_ = false, hasInterrupt_ = false;
    bool inInterrupt_ = false;  // the blocks being read belong to the interrupt routine
    // Labels of computed-jump tables whose block was not yet stored when the GOTO to them was
    // written; Open adds the preamble when the label arrives.
    std::set<std::string> jumpTables_;
};

void Pass::Close() {
    if (!open_) return;
    // Trailing blank and label-only lines go, so labels that end a block with no code after them
    // are dropped.
    TrimEnd(block_, [](const std::string& l) { return IsEmptyLine(l) || IsLabelOnly(l); });
    if (kind_ == Kind::Start) start_ += block_;
    else if (kind_ == Kind::Interrupt) interrupt_ += block_;
    else blocks_[address_] += block_;
    block_.clear();
    open_ = false;
}

// A label at 0x40 right after another at 0x40, with nothing between, adds "L2:\n" to the open
// block instead of starting a new one.
void Pass::Open(uint32_t address, std::string_view label) {
    // Labels with no code between them name one place: they share a block.
    if (!(open_ && labelsOnly_ && address == address_)) {
        Close();
        open_ = true;
        labelsOnly_ = true;
        address_ = address;
        // The interrupt routine's later blocks (its labels) stay with it: it runs from the vector
        // and falls through from one block to the next.
        kind_ = inInterrupt_ ? Kind::Interrupt : Kind::Code;
        block_ = std::move(next_);
        next_.clear();
    }
    // The assumed bank returns to bankL/bankR at every label, even one that shares a block.
    state_.Reset(t_);
    if (label.empty()) return;
    if (Contains(label, "start_initialization")) {
        kind_ = Kind::Start;
        hasStart_ = true;
    } else if (Contains(label, "interrupt_function")) {
        kind_ = Kind::Interrupt;
        hasInterrupt_ = true;
        inInterrupt_ = true;
    }
    block_ += std::string(label) + ":\n";
    if (jumpTables_.count(std::string(label))) block_ += kTablePreamble;
}

void Pass::Run() {
    // StringTable and PendingSequence move i past the lines they consume.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Pic14Line l = ReadPic14Line(lines_[i]);
        switch (l.kind) {
            case Pic14LineKind::Section:
                Close();
                inInterrupt_ = false;
                break;
            case Pic14LineKind::FunctionHeader: {
                Close();
                inInterrupt_ = false;
                next_ = ";function:" + std::string(l.name) + "\n";
                // Looks ahead for the `line N in file` comment; it stops at the function's first
                // label or at the next section, header or summary.
                for (std::size_t j = i + 1; j < lines_.size(); ++j) {
                    std::string_view path = FunctionFilePath(lines_[j]);
                    if (path.empty()) {
                        // The path stands in the function's comment block, before its code.
                        Pic14LineKind kind = ReadPic14Line(lines_[j]).kind;
                        if (kind == Pic14LineKind::CodeLabel || kind == Pic14LineKind::Section ||
                            kind == Pic14LineKind::FunctionHeader || kind == Pic14LineKind::Summary)
                            break;
                        continue;
                    }
                    next_ += ";file:" + std::string(path) + "\n";
                    break;
                }
                break;
            }
            // Nothing after the data-size summary is read.
            case Pic14LineKind::Summary: Close(); return;
            case Pic14LineKind::CodeLabel:
                if (Contains(l.name, "stringtab")) {
                    Close();
                    // StringTable returns the last consumed index, and the loop's ++i steps past
                    // it.
                    i = StringTable(i, l.address);
                    break;
                }
                Open(l.address, l.name);
                break;
            case Pic14LineKind::CMarker: {
                std::string text = std::string(l.file) + std::string(l.number) + std::string(l.text) + "\n";
                if (open_) AddToBlock(text);
                else next_ += text;
                break;
            }
            case Pic14LineKind::Instruction: Instruction(l, i); break;
            case Pic14LineKind::Other: break;
        }
    }
    Close();
}

void Pass::Instruction(const Pic14Line& l, std::size_t& index) {
    // An unlabelled block opens at the word's own address.
    if (!open_) Open(l.address, {});  // code before any label keeps its place
    for (int k = 0; k < l.wordCount; ++k) {
        std::string text = TranslatePic14Word(l.words[k], l.mnemonic, l.operand, l.address + static_cast<uint32_t>(k), t_,
                                              state_, diag_);
        if (!text.empty()) AddToBlock(text + "\n");
        else labelsOnly_ = false;
    }
    // Only a single-word line starts the look-ahead; the following lines are translated there with
    // the same state, so Run does not see them again.
    if (l.wordCount == 1 && state_.pclathPending) PendingSequence(index);
}

// After a write to PCLATH: the words up to the one that ends the pending state decide what the
// sequence is (a computed jump into a table, a read from a code table, or an ordinary write).
void Pass::PendingSequence(std::size_t& index) {
    std::string side, label;
    bool computed = false, ended = false;
    std::size_t j = index + 1;
    for (; j < lines_.size(); ++j) {
        Pic14Line l = ReadPic14Line(lines_[j]);
        // The sequence never reaches past its block: what follows belongs to other code.
        if (l.kind == Pic14LineKind::Section || l.kind == Pic14LineKind::FunctionHeader ||
            l.kind == Pic14LineKind::Summary || l.kind == Pic14LineKind::CodeLabel ||
            (l.kind == Pic14LineKind::Instruction && l.wordCount != 1))
            break;
        if (l.kind != Pic14LineKind::Instruction) continue;
        if (Contains(l.operand, "low") || Contains(l.operand, "high")) {
            std::string found = TableLabel(l.operand);
            // A low/high operand that names no data symbol names the table label.
            if (!found.empty() && !t_.symbols.count(found)) label = found;
        }
        std::string text = TranslatePic14Word(l.words[0], l.mnemonic, l.operand, l.address, t_, state_, diag_);
        if (!text.empty()) side += text + "\n";
        if (!state_.pclathPending) {
            computed = state_.computedJump;
            ended = true;
            ++j;
            break;
        }
    }
    // When the loop stopped at a boundary line, j points at that line, so Run reads it next. When
    // the sequence ended, ++j already went one past the ending word.
    index = j - 1;
    labelsOnly_ = false;
    if (!ended) {  // the block ended first: its words stay as translated
        state_.pclathPending = false;
        block_ += side;
        return;
    }
    // A computed jump into a known table: the trailing loads of A are dropped, the side words are
    // discarded, and the block jumps to the label, whose block gets the preamble.
    if (computed && !label.empty()) {
        TrimEnd(block_, [](const std::string& l) { return IsEmptyLine(l) || LoadsAccumulator(l); });
        bool stored = false;
        for (auto& [address, text] : blocks_) {
            std::size_t at = text.find(label + ":\n");
            // A match must start a line: for label "tab", "xtab:\n" matches at position 1 after
            // 'x', and it is skipped.
            if (at == std::string::npos || (at > 0 && text[at - 1] != '\n')) continue;
            text.insert(at + label.size() + 2, kTablePreamble);
            stored = true;
            break;
        }
        if (!stored) jumpTables_.insert(label);
        block_ += "\t\tGOTO\t\t" + label + "\n";
    } else if (computed) {
        TrimEnd(side, [](const std::string& l) { return IsEmptyLine(l) || IsMovar(l); });
        int table = has_btemp_ ? family_btemp_ - 2 : 92;
        // RDT leaves the word's low byte in A; FSR0 gets its saved value back through an exchange
        // of A and the save byte, so that A still holds what was read when the routine returns.
        const std::string t = Format("0x%X", table);
        block_ += "\t\tMOVAR\t\tFSR1\n\t\tMOVR\t\tFSR0,0\n\t\tMOVAR\t\t" + t + "\n" + side + "\t\tMOVAR\t\tFSR0\n\t\tRDT\n" +
                  "\t\tXORAR\t\t" + t + ",1\n\t\tXORAR\t\t" + t + ",0\n\t\tXORAR\t\t" + t + ",1\n\t\tMOVAR\t\tFSR0\n" +
                  "\t\tMOVR\t\t" + t + ",0\n\t\tRETURN\n";
    } else {
        TrimEnd(block_, [](const std::string& l) { return IsEmptyLine(l) || LoadsAccumulator(l); });
        block_ += side;
    }
}

// XC8's string-table routine is replaced by the family's, in the form its labels ask for.
std::size_t Pass::StringTable(std::size_t index, uint32_t address) {
    // Scans labels up to __end_of__stringtab or the summary; "stringcode" takes precedence over
    // "stringdir".
    bool code = false, directory = false;
    std::size_t j = index;
    for (; j < lines_.size(); ++j) {
        Pic14Line l = ReadPic14Line(lines_[j]);
        if (l.kind == Pic14LineKind::Summary) break;
        if (l.kind != Pic14LineKind::CodeLabel) continue;
        if (l.name == "__end_of__stringtab") break;
        code = code || Contains(l.name, "stringcode");
        directory = directory || Contains(l.name, "stringdir");
    }
    // With btemp mapped at 0x60, s is 0x61; without btemp it is 95 (0x5F).
    int s = has_btemp_ ? family_btemp_ + 1 : 95;
    std::string text;
    if (code)
        text = "stringtab:\n\t\tANDIA\t\t0x7F\n" + Format("\t\tMOVR\t\t0x%X,0\n", s) +
               "\t\tMOVAR\t\tFSR1\n\t\tRDT\n\t\tINCR\t\tFSR0,1\n\t\tJBTS0\t\tSTATUS,2\n" + Format("\t\tINCR\t\t0x%X,1\n", s) +
               "\t\tRETURN\n";
    else if (directory)
        text = "stringdir:\n\t\tMOVR\t\tFSR0,0\n\t\tINCR\t\tFSR0,1\n\t\tADDAR\t\tPCL,1\n__stringbase:\n\t\tRETIA\t\t0x00\n";
    // When neither form is named, nothing is emitted, but the scanned lines are still skipped.
    if (!text.empty()) blocks_[address] += text;
    // Stopping at the summary returns j-1, so Run's ++i lands on the summary and ends there;
    // otherwise the end label is passed over.
    return j < lines_.size() && ReadPic14Line(lines_[j]).kind == Pic14LineKind::Summary ? j - 1 : j;
}

std::string Pass::Source(const std::set<uint32_t>& absolute) const {
    // Layout: reset vector with a GOTO to start-up, interrupt code at 0008H, start-up code, then
    // blocks by address.
    std::string out = "\n\n\n\nINCLUDE\t \tQX.INC\n\n\n\n";
    if (hasStart_) out += "\t\tORG\t\t\t0000H\n\t\tGOTO\t\tstart_initialization\n";
    if (hasInterrupt_) out += "\t\tORG\t\t\t0008H\n\n" + interrupt_ + "\n\n";
    if (hasStart_) out += start_ + "\n\n";
    for (const auto& [address, text] : blocks_) {
        // Only addresses of "_absaddr set" lines get an ORG (0x1A gives "001AH"); the other blocks
        // follow the one before them.
        if (absolute.count(address)) out += Format("\t\tORG\t\t\t%04XH\n", address);
        out += text + "\n\n";
    }
    return out + "\n\n\n\n\t\tEND\n\n\n\n";
}

}  // namespace

Result<Pic14Translation> TranslatePic14Listing(std::string_view listing, Pic14Target target) {
    std::vector<std::string_view> lines = SplitLineViews(listing);
    bool complete = false;
    // A listing without any "Data Sizes:" line is taken as cut short.
    for (std::string_view line : lines) complete = complete || Contains(line, "Data Sizes:");
    if (!complete) return Result<Pic14Translation>::Fail(Text("build.listing_cut"));
    Pic14Tables tables = ReadPic14Tables(lines);
    // target is a copy, so the listing's symbols replace its symbol table without touching the
    // caller's.
    target.symbols = std::move(tables.data);
    Pic14Translation out;
    Pass pass(lines, target, out.diag);
    pass.Run();
    out.source = pass.Source(tables.absolute);
    // Errors in out.diag do not fail the Result; the caller decides from them.
    return out;
}

}  // namespace qx::build
