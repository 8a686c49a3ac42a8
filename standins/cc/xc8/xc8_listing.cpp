/*
 * Builds an XC8-style listing from gputils listing lines, the link map and the image words. Run
 * walks the lines once in order. Code lines go through CodeLine, which holds one instruction in
 * pending_ so a PIC18 second word can join it or a label can come before it. Other lines go
 * through Source, which tracks the module, section kind and open function and writes psect, label,
 * source and data lines. Afterwards PIC14 gets its unlisted words disassembled and PIC18 its ROM
 * data copy, then data sizes and the symbol table. The functions found come back with their start
 * and end addresses.
 */
#include "standins/cc/xc8/xc8_listing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "common/platform/files.h"
#include "standins/cc/xc8/instruction_text.h"
#include "standins/cc/xc8/pic14_disasm.h"
#include "standins/cc/xc8/cinit_table.h"
#include "standins/cc/xc8/text_util.h"

namespace qx::cc {
namespace {

std::string Lower(std::string_view s) { return ToLowerAscii(s); }

class Writer {
public:
    // Keys of the form "name@file" let a static name in two modules resolve per module. byName_
    // keeps the first address seen for a bare name and is the fallback. Addresses print with 6 hex
    // digits on PIC18 and 4 on PIC14.
    explicit Writer(const ListingInput& in) : in_(in), width_(in.core == 16 ? 6 : 4) {
        for (const auto& s : in.map.symbols) {
            bySymbol_[s.name + "@" + s.file] = s.address;
            if (!byName_.count(s.name)) byName_[s.name] = s.address;
        }
    }

    ListingOutput Run();

private:
    void RomData();
    // The 27 blanks stand for the address and code-word columns. Header puts one blank after the
    // line number, while Line's text brings its own leading blanks.
    void Plain(const std::string& text) { Line(std::string(27, ' ') + text); }
    void Header(const std::string& text) {
        char head[16];
        std::snprintf(head, sizeof head, "%6d ", ++number_);
        out_.text += head + text + "\n";
    }
    void Line(const std::string& rest) {
        char head[16];
        std::snprintf(head, sizeof head, "%6d", ++number_);
        out_.text += head + rest + "\n";
    }
    std::string Address(uint32_t a) const {
        char buf[16];
        // "%0*X" zero-pads to width_, so 0x1F4 on PIC14 prints as "  01F4".
        std::snprintf(buf, sizeof buf, "  %0*X", width_, a);
        return buf;
    }
    void Label(uint32_t a, const std::string& name) { Line(Address(a) + std::string(21, ' ') + Local(name) + ":\t"); }
    // SDCC's local labels (_00107_DS_) repeat from module to module; XC8's labels are unique
    // in the program, so each module's get the module's number appended.
    std::string Local(const std::string& text) const {
        // Matches "_digits_DS_" not followed by a word character. Before the first .file line
        // (module_ -1) the text is left as is. In module 2, "goto _00107_DS_" becomes "goto
        // _00107_DS_2".
        static const std::regex local(R"(\b_[0-9]+_DS_(?!\w))");
        if (module_ < 0 || text.find("_DS_") == std::string::npos) return text;
        std::string out;
        std::size_t last = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), local), end; it != end; ++it) {
            std::size_t at = static_cast<std::size_t>(it->position());
            out += text.substr(last, at - last) + it->str() + std::to_string(module_);
            last = at + static_cast<std::size_t>(it->length());
        }
        return out + text.substr(last);
    }
    void Directive(uint32_t a, const std::string& text) { Line(Address(a) + std::string(21, ' ') + text); }
    void FlushCode();
    void CodeLine(const GpLine& l);
    void Source(const GpLine& l, size_t index);
    void StartSection(const std::string& name, const std::string& kind, size_t index);
    void EndFunction();
    void ShowPsect();
    void FunctionHeader(const std::string& name, size_t index, bool inlined = false);
    std::optional<uint32_t> DataAddress(const std::string& name) const;
    void DataObject(const std::string& name, uint32_t bytes);
    void LibraryCode();

    const ListingInput& in_;
    int width_;
    int number_ = 0;
    ListingOutput out_;
    std::map<std::string, uint32_t> bySymbol_, byName_;
    // The index into in_.modules; it moves on at each .file line.
    int module_ = -1;
    std::string asmName_;
    bool dataSection_ = false;
    // "cstack", "data" or "bss" for data sections, and "stringtext" for constant code sections. It
    // decides which size counter grows.
    std::string dataKind_;
    bool dataPsectShown_ = false;
    // A label line in a data section, waiting for the db/dw line under it that has no name of its
    // own.
    std::string pendingDataLabel_;
    // The label expected next as the section's function, or "*" in the interrupt section, where
    // any single-underscore label qualifies.
    std::string pendingFunction_;
    std::optional<ListedFunction> function_;
    int textCounter_ = 0;
    std::string codePsect_;  // shown before the section's first line
    std::string pendingLabel_;  // given to the section's first code word
    // The addresses shown from listing lines; LibraryCode lists only the words not in here.
    std::set<uint32_t> listed_;
    std::map<uint32_t, std::string> listedData_;  // data objects the listing shows, by address
    struct Pending {
        uint32_t address = 0;
        std::vector<uint16_t> words;
        std::string mnemonic, operands;
    };
    std::optional<Pending> pending_;
    // The address just past the last flushed instruction, used for function ends and for labels
    // with no code after them.
    uint32_t lastEnd_ = 0;
    uint32_t bss_ = 0, data_ = 0, constant_ = 0;
};

std::optional<uint32_t> Writer::DataAddress(const std::string& name) const {
    // The symbol from the current module's assembler file comes first, then any symbol of that
    // name.
    if (auto it = bySymbol_.find(name + "@" + asmName_); it != bySymbol_.end()) return it->second;
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    return std::nullopt;
}

void Writer::FlushCode() {
    if (!pending_) return;
    std::string words;
    for (uint16_t w : pending_->words) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04X  ", w);
        words += buf;
    }
    // One word takes 6 characters ("XXXX  "), so padding to 19 keeps mnemonics aligned for up to
    // three words.
    if (words.size() < 19) words.resize(19, ' ');
    Line(Address(pending_->address) + "  " + words + "\t" + pending_->mnemonic +
         (pending_->operands.empty() ? "" : "\t" + pending_->operands));
    // PIC18 addresses count bytes, so each word advances by 2: two words at 0x0100 end at 0x0104.
    // PIC14 advances by 1.
    uint32_t step = in_.core == 16 ? 2 : 1;
    lastEnd_ = pending_->address + step * static_cast<uint32_t>(pending_->words.size());
    if (function_) function_->end = lastEnd_;
    pending_.reset();
}

void Writer::CodeLine(const GpLine& l) {
    // ShowPsect runs first so the psect line comes before the section's first word.
    ShowPsect();
    listed_.insert(l.address);
    if (!pendingLabel_.empty()) {
        // The held instruction is flushed first so the label lands between it and this word.
        FlushCode();
        Label(l.address, pendingLabel_);
        pendingLabel_.clear();
    }
    // A PIC18 instruction's second word (top four bits set) joins the line of its first word; a
    // data word with those bits set stays data.
    if (in_.core == 16 && pending_ && pending_->mnemonic != "dw" && Trim(l.source).empty() && (l.word & 0xF000) == 0xF000 &&
        l.address == pending_->address + 2 * pending_->words.size()) {
        pending_->words.push_back(l.word);
        return;
    }
    // Data in program memory (db/dw and the words that continue them) is listed word by word
    // as "dw", so that every byte of it reads as data, not as an instruction.
    bool continuesData = pending_ && pending_->mnemonic == "dw" && Trim(l.source).empty();
    FlushCode();
    Pending p;
    p.address = l.address;
    p.words.push_back(l.word);
    auto text = FromSource(l.source);
    // The source text is preferred; the gputils disassembly is used only when FromSource gives
    // nothing.
    auto [m, o] = text ? *text : FromDisassembly(l.disassembly);
    if (continuesData || m == "db" || m == "dw" || m == "data") {
        char word[16];
        // Data words print in hex: word 0x3412 becomes "dw 0x3412".
        std::snprintf(word, sizeof word, "0x%04X", l.word);
        m = "dw";
        o = word;
    }
    p.mnemonic = m;
    p.operands = Local(o);
    pending_ = p;
    // Only stringtext code counts as Constant: 2 per line on PIC18, 1 on PIC14.
    if (dataKind_ == "stringtext") constant_ += in_.core == 16 ? 2 : 1;
}

void Writer::EndFunction() {
    // Flushing first makes lastEnd_ include the last instruction. A function ending with a word at
    // 0x0123 on PIC14 gets its end label at 0x0124.
    FlushCode();
    if (!function_) return;
    std::string name = function_->name;
    Label(lastEnd_, "__end_of" + name);
    out_.functions.push_back(*function_);
    function_.reset();
}

void Writer::StartSection(const std::string& name, const std::string& kind, size_t index) {
    // Closes the open function and clears all per-section state, so nothing left waiting from the
    // previous section attaches to this one.
    EndFunction();
    pendingDataLabel_.clear();
    codePsect_.clear();
    pendingLabel_.clear();
    dataSection_ = kind != "code";
    dataPsectShown_ = false;
    dataKind_.clear();
    pendingFunction_.clear();
    if (dataSection_) {
        // For example "UDL_main_0" or any udata_shr section is stack, "ID_x" or an idata section
        // is data, and other udata is bss.
        bool stack = name.rfind("UDL", 0) == 0 || name == ".registers" || name == "sharebank" || kind == "udata_ovr" || kind == "udata_shr";
        dataKind_ = stack ? "cstack" : (name.rfind("ID", 0) == 0 || kind == "idata") ? "data" : "bss";
        return;
    }
    // The lazy prefix lets "S_x____mulint" capture "__mulint", which then takes the run-time
    // branch below. "S_main__main" captures "main" and gets maintext.
    static const std::regex functionSection(R"(S_.*?__(\w+))");
    std::smatch m;
    std::string psect;
    if (name == "STARTUP") psect = "reset_vec", pendingLabel_ = "start_initialization";
    else if (name == "c_interrupt" || name.find("ivec") != std::string::npos) psect = "intentry";
    else if (name.rfind("IDC", 0) == 0 || name.empty()) psect = dataKind_ = "stringtext";
    else if (std::regex_match(name, m, functionSection) && m[1].str().rfind("__", 0) == 0) {
        psect = "text" + std::to_string(++textCounter_);  // a reserved name: run-time support, not the program's
    } else if (std::regex_match(name, m, functionSection)) {
        pendingFunction_ = "_" + m[1].str();
        psect = pendingFunction_ == "_main" ? "maintext" : "text" + std::to_string(++textCounter_);
    } else psect = "text" + std::to_string(++textCounter_);
    (void)index;
    if (psect == "intentry") pendingFunction_ = "*";  // the interrupt routine has no section of its own
    codePsect_ = psect;
}

void Writer::ShowPsect() {
    if (codePsect_.empty()) return;
    Plain("");
    // Shown once; clearing it keeps later lines of the section from repeating it.
    Plain("\tpsect\t" + codePsect_);
    codePsect_.clear();
}

// `inlined`: the function's code lies inside the function being listed, which goes on after it.
void Writer::FunctionHeader(const std::string& name, size_t index, bool inlined) {
    static const std::regex lineMark(R"(^;\s*\.line\s+(\d+);.*)");
    int first = 0;
    // Looks at most 400 lines ahead for the first ".line" mark to give the defining line; with
    // none the line is 0.
    for (size_t i = index; i < in_.lines.size() && i < index + 400; ++i) {
        std::smatch m;
        if (std::regex_match(in_.lines[i].source, m, lineMark)) {
            first = static_cast<int>(ParseNumber(m[1].str()));
            break;
        }
    }
    const std::string source = module_ >= 0 && module_ < static_cast<int>(in_.modules.size()) ? in_.modules[module_].source : "";
    Header(";; *************** function " + name + " *****************");
    Header(";; Defined at:");
    Header(";;\t\tline " + std::to_string(first) + " in file \"" + source + "\"");
    Header(";; Parameters:    Size  Location     Type");
    Header(";;\t\tNone");
    Header(";; Auto vars:     Size  Location     Type");
    Header(";;\t\tNone");
    Header(";; This function uses a non-reentrant model");
    Header(";;");
    Plain("");
    Plain(";psect for function " + name);
    // An inlined header leaves function_ alone, so the enclosing function's end still covers the
    // inlined code.
    if (!inlined) function_ = ListedFunction{name, 0, 0, source, first};
}

void Writer::DataObject(const std::string& name, uint32_t bytes) {
    auto address = DataAddress(name);
    // A name missing from the map is skipped and adds nothing to the sizes.
    if (!address) return;
    if (!dataPsectShown_) {
        std::string bank;
        uint32_t a = *address;
        // The bank comes from the section's first object. On PIC18 below 0x60 it is COMRAM, else
        // BANK(a>>8). On PIC14 offsets 0x70-0x7F of any bank are COMMON, else BANK(a>>7), so
        // 0x00A0 is BANK1 and 0x0075 is COMMON.
        if (in_.core == 16) bank = a < 0x60 ? "COMRAM" : "BANK" + std::to_string(a >> 8);
        else bank = (a & 0x7F) >= 0x70 ? "COMMON" : "BANK" + std::to_string(a >> 7);
        Plain("");
        Plain("\tpsect\t" + dataKind_ + bank);
        dataPsectShown_ = true;
    }
    Label(*address, name);
    listedData_.emplace(*address, name);
    Directive(*address, "\tds\t" + std::to_string(bytes));
    (dataKind_ == "data" ? data_ : bss_) += bytes;
}

void Writer::Source(const GpLine& l, size_t index) {
    static const std::regex file(R"re(^;?\s*\.file\s+"([^"]*)".*)re");
    static const std::regex lineMark(R"re(^;\s*\.line\s+(\d+);\s*"?([^"\t]*?)"?\t(.*)$)re");
    static const std::regex section(R"(^(\S*)\s+(code|udata|idata|udata_shr|udata_ovr|udata_acs)\b.*)", std::regex::icase);
    static const std::regex anonymous(R"(^\s+(code|idata|udata)\s*$)", std::regex::icase);
    static const std::regex reserve(R"(^(\w+)\s+res\s+(\d+).*)", std::regex::icase);
    static const std::regex data(R"(^(\w+)?\s+(db|dw|data)\s+(.*)$)", std::regex::icase);
    static const std::regex label(R"(^(\w+):?\s*(;.*)?$)");
    std::smatch m;
    const std::string& s = l.source;
    if (s.empty()) return;
    // Cheap tests first: most lines are instructions, comments or labels.
    const bool comment = s[0] == ';';
    // Comment lines without .line or .file are dropped before any regex runs.
    if (comment && s.find(".line") == std::string::npos && s.find(".file") == std::string::npos) return;
    if (std::regex_match(s, m, file)) {
        EndFunction();
        ++module_;
        asmName_ = module_ < static_cast<int>(in_.modules.size()) ? in_.modules[module_].asmName : "";
        return;
    }
    if (std::regex_match(s, m, lineMark)) {
        FlushCode();
        ShowPsect();
        Plain("");
        // A line like ";\t.line\t12; \"src/main.c\"\tx = 1;" becomes ";main.c: 12: x = 1;".
        Plain(";" + Basename(m[2].str()) + ": " + m[1].str() + ": " + Trim(m[3].str()));
        return;
    }
    std::string lower = Lower(s);
    // The section regexes are tried only when the lower-case line contains "code" or "data".
    bool sectionWord = lower.find("code") != std::string::npos || lower.find("data") != std::string::npos;
    if (sectionWord && std::regex_match(s, m, section)) return StartSection(m[1].str(), Lower(m[2].str()), index);
    if (sectionWord && std::regex_match(s, m, anonymous)) return StartSection("", Lower(m[1].str()), index);
    if (dataSection_) {
        if (std::regex_match(s, m, reserve)) return DataObject(m[1].str(), static_cast<uint32_t>(ParseNumber(m[2].str())));
        if (std::regex_match(s, m, data)) {
            std::string name = m[1].matched ? m[1].str() : pendingDataLabel_;
            pendingDataLabel_.clear();
            // The item count is the commas plus one, and dw doubles it: "_tab dw 1,2,3" makes 6
            // bytes.
            uint32_t count = 1 + static_cast<uint32_t>(std::count(s.begin(), s.end(), ','));
            if (Lower(m[2].str()) == "dw") count *= 2;
            if (!name.empty()) DataObject(name, count);
            return;
        }
        if (std::regex_match(s, m, label)) pendingDataLabel_ = m[1].str();
        return;
    }
    // Only labels at the start of a non-comment line count. The label's address is that of the
    // next code line, or lastEnd_ when none follows.
    if (!std::isspace(static_cast<unsigned char>(s[0])) && !comment && std::regex_match(s, m, label)) {
        FlushCode();
        ShowPsect();
        std::string name = m[1].str();
        uint32_t at = lastEnd_;
        for (size_t i = index + 1; i < in_.lines.size(); ++i)
            if (in_.lines[i].code) {
                at = in_.lines[i].address;
                break;
            }
        bool interruptRoutine = pendingFunction_ == "*" && name.size() > 1 && name[0] == '_' && name[1] != '_';
        const bool function = name == pendingFunction_ || interruptRoutine;
        if (function) {
            FunctionHeader(name, index);
            function_->start = at;
            pendingFunction_.clear();
        } else if (function_ && name != function_->name && name.size() > 1 && name[0] == '_' && name[1] != '_' &&
                   name.find("_DS_") == std::string::npos) {
            // The compiler put a static function that is called once into its caller: it gets
            // its header (so the debugger knows it), and the caller goes on after its code.
            FunctionHeader(name, index, true);
        }
        // The label is written whether or not it opened a function header.
        Label(at, name);
        // XC8's interrupt_function label stands at the interrupt code itself, after the
        // function's header, as SDCC's interrupt routine starts at the vector.
        if (auto entry = byName_.find("__sdcc_interrupt"); function && entry != byName_.end() && entry->second == at)
            Label(at, "interrupt_function");
    }
}

// The words of the image no listing line showed (SDCC's start-up code and run-time library),
// disassembled, with the map's labels and a label at every jump target, so that the listing
// holds the whole program.
void Writer::LibraryCode() {
    std::map<uint32_t, std::vector<std::string>> labels;
    // The library modules' local labels (_00106_DS_) repeat: their places get address labels.
    auto global = [](const std::string& n) { return n.find("_DS_") == std::string::npos; };
    for (const auto& s : in_.map.symbols)
        if (s.program && global(s.name) && !listed_.count(s.address) && in_.words.count(s.address))
            labels[s.address].push_back(s.name);
    auto name = [&](uint32_t target) {
        for (const auto& s : in_.map.symbols)
            if (s.program && global(s.name) && s.address == target) return s.name;
        char buf[16];
        // A target with no global program symbol gets an address label: 0x0123 becomes "l0123".
        std::snprintf(buf, sizeof buf, "l%04X", target);
        return std::string(buf);
    };
    // CinitOperands supplies operand text for some addresses, naming data objects the listing has
    // shown. Its operands replace the disassembly below, and its labels are added where no other
    // label exists.
    CodeAddressOperands addresses = CinitOperands(in_.map, in_.words, [&](uint32_t at) {
        auto it = listedData_.find(at);
        return it == listedData_.end() ? std::string() : it->second;
    });
    for (const auto& [address, label] : addresses.labels)
        if (!listed_.count(address) && !labels.count(address)) labels[address].push_back(label);
    for (const auto& [address, word] : in_.words) {
        long target = Pic14JumpTarget(word, address);
        // Only words below 0x2000 are considered. A jump target gets a label only if it has none
        // yet and was not already listed.
        if (address < 0x2000 && !listed_.count(address) && target >= 0 && !labels.count(static_cast<uint32_t>(target)) &&
            !listed_.count(static_cast<uint32_t>(target)))
            labels[static_cast<uint32_t>(target)].push_back(name(static_cast<uint32_t>(target)));
    }
    bool shown = false;
    for (const auto& [address, word] : in_.words) {
        if (address >= 0x2000 || listed_.count(address)) continue;
        if (!shown) {
            Plain("");
            Plain("\tpsect\tlibtext");
            shown = true;
        }
        if (auto it = labels.find(address); it != labels.end())
            for (const auto& l : it->second) Label(address, l);
        auto [mnemonic, operands] = DisassemblePic14(word, address, name);
        if (auto it = addresses.operands.find(address); it != addresses.operands.end()) operands = it->second;
        // Each word is flushed at once, so lastEnd_ follows the library code.
        pending_ = Pending{address, {word}, mnemonic, operands};
        FlushCode();
    }
}

// PIC18: the initial values of initialised data and their copy table (gplink's ".cinit" and
// the "_i" sections) are program-memory data, listed as db lines as XC8 lists its idata psect,
// so that nothing reads them as instructions.
void Writer::RomData() {
    bool shown = false;
    for (const auto& sec : in_.map.sections) {
        bool romCopy = sec.name == ".cinit" || (sec.name.size() > 2 && sec.name.substr(sec.name.size() - 2) == "_i");
        if (!sec.program || !romCopy) continue;
        // Every byte present in the image gets its own line, hex then decimal: 0x2A shows as "2A …
        // db 42". Bytes absent from the image are skipped.
        for (uint32_t a = sec.address; a < sec.address + sec.bytes; ++a) {
            auto it = in_.bytes.find(a);
            if (it == in_.bytes.end()) continue;
            if (!shown) {
                Plain("");
                Plain("\tpsect\tidataCOMRAM");
                shown = true;
            }
            char buf[48];
            std::snprintf(buf, sizeof buf, "%02X                 \tdb\t%u", it->second, it->second);
            Line(Address(a) + "  " + buf);
        }
    }
}

ListingOutput Writer::Run() {
    out_.text = "\n\nQX XC8 stand-in (SDCC " "4.2.0" " + gputils) Macro Assembler listing\n\n";
    Plain("\tprocessor\t" + in_.chip);
    Plain("\topt\tpw 120");
    // The one pass over the lines; code and non-code lines are handled in the order they occur.
    for (size_t i = 0; i < in_.lines.size(); ++i) {
        const GpLine& l = in_.lines[i];
        if (l.code) CodeLine(l);
        else Source(l, i);
    }
    // Closes the function still open at the last line, so it gets its end label and is returned.
    EndFunction();
    if (in_.core == 14) LibraryCode();
    if (in_.core == 16) RomData();
    if (in_.core == 14) {
        auto w = byName_.find("WSAVE");
        // WSAVE's address from the map is used when present; otherwise 0x7E.
        out_.btemp = w != byName_.end() ? w->second : 0x7E;
        Directive(out_.btemp, "btemp\tset\t" + std::to_string(out_.btemp) + "\t;btemp");
    }
    out_.text += "\n\nData Sizes:\n";
    char buf[64];
    // Strings, Persistent and Stack are always reported as 0.
    for (auto [name, value] : {std::pair<const char*, uint32_t>{"Strings", 0}, {"Constant", constant_}, {"Data", data_},
                               {"BSS", bss_}, {"Persistent", 0}, {"Stack", 0}}) {
        std::snprintf(buf, sizeof buf, "    %-11s %u\n", name, value);
        out_.text += buf;
    }
    out_.text += "\n\nQX XC8 stand-in Macro Assembler\nSymbol Table\n\n";
    int column = 0;
    for (const auto& s : in_.map.symbols) {
        // Three symbols per row, each name right-aligned in 25 columns.
        std::snprintf(buf, sizeof buf, "%25s %0*X  ", s.name.c_str(), width_, s.address);
        out_.text += buf;
        if (++column == 3) {
            out_.text += "\n";
            column = 0;
        }
    }
    // A partly filled last row still gets its newline.
    if (column) out_.text += "\n";
    return out_;
}

}  // namespace

// A new Writer per call, so counters, module index and labels start fresh for each listing.
ListingOutput WriteXc8Listing(const ListingInput& in) { return Writer(in).Run(); }

}  // namespace qx::cc
