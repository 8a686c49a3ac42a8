// Text form of objects and libraries.
#include "standins/toolchain/objfile/object.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/platform/files.h"

namespace qx::tc {
namespace {

// First line of every object text; LooksLikeObject requires it to be followed directly by a
// newline, and ParseObject reads records only after that newline.
constexpr std::string_view kObjMagic = "QXOBJ 1";
// ParseLibrary starts reading member headers at kLibMagic.size() + 1, right after this line's
// newline.
constexpr std::string_view kLibMagic = "QXLIB 1";

// Joins the tokens with commas, one prefix character per kind, so the expression stays one
// blank-free field; e.g. number 5, symbol foo, operator '+' give "#5,@foo,!+". An empty expression
// is written "-" so the field never drops out of the record. ParseExpr reads this form back.
std::string SerializeExpr(const Expr& e) {
    if (e.empty()) return "-";
    std::string out;
    for (const ExprToken& t : e) {
        if (!out.empty()) out += ',';
        switch (t.kind) {
            case ExprToken::kNumber: out += '#' + std::to_string(t.value); break;
            case ExprToken::kSymbol: out += '@' + t.name; break;
            case ExprToken::kHere: out += '$'; break;
            // An operator token keeps its character in `value`, so the cast writes that one
            // character after '!'.
            case ExprToken::kOp: out += '!'; out += static_cast<char>(t.value); break;
        }
    }
    return out;
}

// The whole view must be one base-10 integer (a leading '-' is allowed), with nothing left over:
// "12" passes, "12x", "" and "+3" fail.
bool ParseInt(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Reads the comma-joined form written by SerializeExpr. "-" yields an empty expression and true.
// Any unknown or empty token, such as the leading empty token in ",#1", returns false.
bool ParseExpr(std::string_view s, Expr& out) {
    out.clear();
    if (s == "-") return true;
    while (!s.empty()) {
        const size_t comma = s.find(',');
        std::string_view tok = s.substr(0, comma);
        // Without a further comma the rest is the last token, and `s` becomes empty to end the
        // loop.
        s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
        ExprToken t;
        // `t.kind` keeps its default kNumber here.
        if (tok.size() >= 2 && tok[0] == '#') {
            if (!ParseInt(tok.substr(1), t.value)) return false;
        } else if (tok.size() >= 2 && tok[0] == '@') {
            t.kind = ExprToken::kSymbol;
            t.name = std::string(tok.substr(1));
        } else if (tok == "$") {
            t.kind = ExprToken::kHere;
        } else if (tok.size() == 2 && tok[0] == '!') {
            t.kind = ExprToken::kOp;
            t.value = tok[1];
        } else {
            return false;
        }
        out.push_back(std::move(t));
    }
    // A non-"-" field yields either at least one token or an earlier false, so only "-" gives an
    // empty expression; an empty field fails.
    return !out.empty();
}

// Splits on spaces only, so runs of blanks collapse and no empty field is produced; e.g. "  A  B "
// gives {"A", "B"}. The views point into `line`, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> f;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) f.push_back(line.substr(start, i - start));
    }
    return f;
}

// Searches the core tables in the order 16, 14, 18 and takes the first hit, so a mnemonic known to
// several cores resolves to the 16 row; only the row's `insn` is kept by the caller.
const isa::OpcodeRow* AnyRow(std::string_view mnemonic) {
    for (isa::Core c : {isa::Core::k16, isa::Core::k14, isa::Core::k18}) {
        if (const isa::OpcodeRow* r = isa::FindRow(c, mnemonic)) return r;
    }
    return nullptr;
}

// The reverse lookup, used by SerializeObject to write a mnemonic; when no core has a row, the
// kNop row of core 16 is returned.
const isa::OpcodeRow* AnyRowFor(isa::Insn insn) {
    for (isa::Core c : {isa::Core::k16, isa::Core::k14, isa::Core::k18}) {
        if (const isa::OpcodeRow* r = isa::RowFor(c, insn)) return r;
    }
    return isa::RowFor(isa::Core::k16, isa::Insn::kNop);
}

// The fields of one record with range-checked number access.
struct Fields {
    // A reference to the caller's field vector, so a Fields value must not outlive it.
    const std::vector<std::string_view>& f;
    // Inclusive range check; an index past the last field fails instead of reading out of bounds.
    bool Num(size_t i, int64_t lo, int64_t hi, int64_t& v) const {
        return i < f.size() && ParseInt(f[i], v) && v >= lo && v <= hi;
    }
};

// The highest valid index for `count` entries; with 0 entries it is -1, so the range [0, -1]
// rejects every value, e.g. an ITEM before any SECTION record.
int64_t Last(size_t count) { return static_cast<int64_t>(count) - 1; }

// Layout: SYMBOL kind G|- name section value expr. The caller has checked for exactly 7 fields, so
// indexes 1 to 6 exist.
bool ParseSymbol(const Fields& r, ObjectFile& obj) {
    ObjSymbol s;
    const std::string_view kind = r.f[1];
    if (kind == "L") s.kind = ObjSymbol::kLabel;
    else if (kind == "C") s.kind = ObjSymbol::kConstant;
    else if (kind == "E") s.kind = ObjSymbol::kExtern;
    else return false;
    // Any text other than "G" reads as local; SerializeObject writes "-".
    s.global = r.f[2] == "G";
    s.name = std::string(r.f[3]);
    int64_t section = 0;
    // A section of -1 means no section, allowed for constants and externs; the upper bound means
    // the section must already have been read.
    if (!r.Num(4, -1, Last(obj.sections.size()), section) || !ParseInt(r.f[5], s.value) ||
        !ParseExpr(r.f[6], s.expr))
        return false;
    // A label is an offset in a section, so it needs a real one.
    if (s.kind == ObjSymbol::kLabel && section < 0) return false;
    s.section = static_cast<int>(section);
    obj.symbols.push_back(std::move(s));
    return true;
}

// Layout: ITEM kind mnemonic|- section offset words file line n operand... [@bank]. The caller
// guarantees at least 9 fields, so indexes 1 to 8 exist.
bool ParseItem(const Fields& r, ObjectFile& obj) {
    ObjItem it;
    if (r.f[1] == "I") {
        const isa::OpcodeRow* row = AnyRow(r.f[2]);
        if (!row) return false;
        it.insn = row->insn;
    } else if (r.f[1] == "D" || r.f[1] == "R") {
        it.kind = r.f[1] == "D" ? ObjItem::kData : ObjItem::kReserve;
    } else {
        return false;
    }
    int64_t sec = 0, off = 0, words = 0, file = 0, line = 0, n = 0;
    // The file index must name an earlier FILE record, and at most 4 operands are allowed.
    if (!r.Num(3, 0, Last(obj.sections.size()), sec) || !r.Num(4, 0, 0xFFFFF, off) ||
        !r.Num(5, 0, 0x100000, words) || !r.Num(6, 0, Last(obj.files.size()), file) ||
        !r.Num(7, 0, 1 << 30, line) || !r.Num(8, 0, 4, n))
        return false;
    // A data item is one value, a reservation none.
    if ((it.kind == ObjItem::kData && n != 1) || (it.kind == ObjItem::kReserve && n != 0)) return false;
    // Operands start at field 9, so e.g. n = 2 uses fields 9 and 10, and the record must then have
    // 11 fields, or 12 with a bank name.
    const size_t operands_end = 9 + static_cast<size_t>(n);
    if (r.f.size() == operands_end + 1) {
        // An optional last field "@name": the variable a BANKBSR0 / BANKBSR1 selects the bank for.
        const std::string_view bank = r.f[operands_end];
        const bool selects = it.kind == ObjItem::kInsn && (it.insn == isa::Insn::kBankbsr0 || it.insn == isa::Insn::kBankbsr1);
        if (!selects || bank.size() < 2 || bank[0] != '@') return false;
        it.bank_symbol = std::string(bank.substr(1));
        // The named symbol must already be in `obj`, so SYMBOL records have to come before ITEM
        // records, as SerializeObject writes them.
        if (std::none_of(obj.symbols.begin(), obj.symbols.end(),
                         [&](const ObjSymbol& s) { return s.name == it.bank_symbol; }))
            return false;
    } else if (r.f.size() != operands_end) {
        return false;
    }
    // `sec` is already range-checked above, so the index is valid.
    const ObjSection& in = obj.sections[static_cast<size_t>(sec)];
    if (in.IsData() && (it.kind == ObjItem::kInsn || (in.kind == ObjSection::kUData && it.kind == ObjItem::kData)))
        return false;  // data memory holds no instructions; UDATA no initial values
    it.section = static_cast<uint32_t>(sec);
    it.offset = static_cast<uint32_t>(off);
    it.words = static_cast<uint32_t>(words);
    it.file = static_cast<uint32_t>(file);
    it.line = static_cast<uint32_t>(line);
    // Each operand must be non-empty, so "-" is rejected in an operand position.
    it.operands.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        if (!ParseExpr(r.f[9 + i], it.operands[i]) || it.operands[i].empty()) return false;
    }
    obj.items.push_back(std::move(it));
    return true;
}

// Layout: LINE file line first count [text]. `first` may equal the item count, and `count` is
// capped at the items after `first`; e.g. with 10 items and first 8, count may be 0 to 2. LINE
// records therefore have to follow their items.
bool ParseLineRecord(const Fields& r, ObjectFile& obj) {
    int64_t file = 0, line = 0, first = 0, count = 0;
    if (!r.Num(1, 0, Last(obj.files.size()), file) || !r.Num(2, 0, 1 << 30, line) ||
        !r.Num(3, 0, static_cast<int64_t>(obj.items.size()), first) ||
        !r.Num(4, 0, static_cast<int64_t>(obj.items.size()) - first, count))
        return false;
    // Without a sixth field the text is empty, which matches SerializeObject leaving out empty
    // text.
    obj.lines.push_back({static_cast<uint32_t>(file), static_cast<uint32_t>(line),
                         static_cast<uint32_t>(first), static_cast<uint32_t>(count),
                         r.f.size() == 6 ? UnescapeField(r.f[5]) : std::string()});
    return true;
}

// Reads one record line into `obj`; false when the line is damaged.
bool ParseRecord(const std::vector<std::string_view>& f, ObjectFile& obj) {
    // Dispatches on the tag and field count; any other tag or count is a damaged record.
    const Fields r{f};
    const std::string_view tag = f[0];
    int64_t a = 0, b = 0;
    // Values 0 to 18 are accepted by the range check, but the record fails unless the core is 0,
    // 14, 16 or 18.
    if (tag == "CORE" && f.size() == 2 && r.Num(1, 0, 18, a)) {
        obj.core = static_cast<int>(a);
        return a == 0 || a == 14 || a == 16 || a == 18;
    }
    if (tag == "FILE" && f.size() == 2) {
        // The order of FILE records gives the file indexes that ITEM and LINE refer to.
        obj.files.push_back(UnescapeField(f[1]));
        return true;
    }
    // Layout: SECTION kind start size, then for data sections a name and an optional flags field.
    if (tag == "SECTION" && f.size() >= 4 && f.size() <= 6) {
        ObjSection sec;
        if (f[1] == "UDATA") sec.kind = ObjSection::kUData;
        else if (f[1] == "IDATA") sec.kind = ObjSection::kIData;
        else if (f[1] != "REL" && f[1] != "ABS") return false;
        // `a` is the start and `b` the size.
        if (!r.Num(2, 0, 0xFFFFF, a) || !r.Num(3, 0, 0x100000, b)) return false;
        // Data sections are named, absolute ("ABS" after the name) or at 0, and may be overlays
        // ("OVR", "ABS+OVR"); section 0 is code.
        const std::string_view flags = f.size() == 6 ? f[5] : std::string_view();
        sec.absolute = f[1] == "ABS" || flags == "ABS" || flags == "ABS+OVR";
        sec.overlay = flags == "OVR" || flags == "ABS+OVR";
        // Rejected: a code section with a name field or a data section without one, a sixth field
        // that is not ABS, OVR or ABS+OVR, an overlay that is not UDATA, a relocatable data
        // section with a nonzero start, a data start above 0xFFF, and a data section read before
        // any code section.
        if (sec.IsData() != (f.size() >= 5) || (f.size() == 6 && !sec.absolute && !sec.overlay) ||
            (sec.overlay && sec.kind != ObjSection::kUData) ||
            (sec.IsData() && ((!sec.absolute && a != 0) || a > 0xFFF || obj.sections.empty())))
            return false;
        sec.start = static_cast<uint32_t>(a);
        sec.size = static_cast<uint32_t>(b);
        // Only data sections carry a name field, escaped by EscapeField.
        if (sec.IsData()) sec.name = UnescapeField(f[4]);
        obj.sections.push_back(std::move(sec));
        return true;
    }
    if (tag == "SYMBOL" && f.size() == 7) return ParseSymbol(r, obj);
    // ParseItem checks the exact count once it knows the number of operands.
    if (tag == "ITEM" && f.size() >= 9) return ParseItem(r, obj);
    if (tag == "LINE" && (f.size() == 5 || f.size() == 6)) return ParseLineRecord(r, obj);
    return false;
}

}  // namespace

// Bytes up to 0x20, '%' and 0x7F become "%XX" in uppercase hex, and every other byte is kept; e.g.
// "a b%" gives "a%20b%25". Without blanks the result stays one field for SplitFields.
std::string EscapeField(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (unsigned char ch : text) {
        // '%' is escaped too, so every '%' in the output starts an escape and UnescapeField can
        // decode without ambiguity.
        if (ch <= 0x20 || ch == '%' || ch == 0x7F) {
            char hex[4];
            // Four bytes hold '%', two hex digits and the terminating NUL.
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            out += hex;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

// A '%' decodes only when two hex digits follow (either case); otherwise the '%' is copied as it
// stands, e.g. "%4" or "%zz".
std::string UnescapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            unsigned v = 0;
            auto [p, ec] = std::from_chars(field.data() + i + 1, field.data() + i + 3, v, 16);
            if (ec == std::errc() && p == field.data() + i + 3) {
                out += static_cast<char>(v);
                // Skips the two digits; the loop's ++i then moves past the escape.
                i += 2;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Writes records in the order the parser needs: sections before symbols (the section index check),
// symbols before items (the bank symbol lookup), items before lines (the first/count check), and
// files before both.
std::string SerializeObject(const ObjectFile& obj) {
    std::string out(kObjMagic);
    out += "\nCORE " + std::to_string(obj.core) + "\n";
    for (const std::string& f : obj.files) out += "FILE " + EscapeField(f) + "\n";
    for (const ObjSection& s : obj.sections) {
        // Indexed by ObjSection::Kind; an absolute code section is written "ABS " instead of "REL
        // ".
        static const char* const kKinds[] = {"REL ", "UDATA ", "IDATA "};
        out += "SECTION " + std::string(s.absolute && !s.IsData() ? "ABS " : kKinds[s.kind]) + std::to_string(s.start) +
               " " + std::to_string(s.size);
        if (s.IsData()) {
            // An empty name is written "-" so the field exists; it is read back as the name "-".
            out += " " + EscapeField(s.name.empty() ? std::string("-") : s.name);
            if (s.absolute || s.overlay) out += s.absolute ? (s.overlay ? " ABS+OVR" : " ABS") : " OVR";
        }
        out += "\n";
    }
    for (const ObjSymbol& s : obj.symbols) {
        // Indexed by ObjSymbol::Kind.
        static const char kKinds[] = {'L', 'C', 'E'};
        out += "SYMBOL ";
        out += kKinds[s.kind];
        out += s.global ? " G " : " - ";
        out += s.name + " " + std::to_string(s.section) + " " + std::to_string(s.value) + " " +
               SerializeExpr(s.expr) + "\n";
    }
    for (const ObjItem& it : obj.items) {
        out += "ITEM ";
        // The mnemonic comes from AnyRowFor, and ParseItem maps it back through AnyRow.
        if (it.kind == ObjItem::kInsn)
            out += std::string("I ") + AnyRowFor(it.insn)->mnemonic;
        else
            out += it.kind == ObjItem::kData ? "D -" : "R -";
        out += " " + std::to_string(it.section) + " " + std::to_string(it.offset) + " " +
               std::to_string(it.words) + " " + std::to_string(it.file) + " " +
               std::to_string(it.line) + " " + std::to_string(it.operands.size());
        for (const Expr& e : it.operands) out += " " + SerializeExpr(e);
        // The bank symbol becomes the optional last "@name" field.
        if (!it.bank_symbol.empty()) out += " @" + it.bank_symbol;
        out += "\n";
    }
    for (const ObjLine& l : obj.lines) {
        out += "LINE " + std::to_string(l.file) + " " + std::to_string(l.line) + " " +
               std::to_string(l.first_item) + " " + std::to_string(l.item_count);
        // Empty text is left out, which gives the 5-field LINE form.
        if (!l.text.empty()) out += " " + EscapeField(l.text);
        out += "\n";
    }
    // ParseObject fails with "ends early" unless it sees this line.
    out += "END\n";
    return out;
}

// Reads the lines after the magic line one at a time; a blank or unreadable line fails with its
// 1-based number (the magic line is 1). Reading stops at END, and anything after END is not read.
// The result is returned only when END was seen and at least one section exists.
Result<ObjectFile> ParseObject(std::string_view text) {
    if (!LooksLikeObject(text)) return Result<ObjectFile>::Fail("not an object file");
    ObjectFile obj;
    size_t pos = text.find('\n');
    int lineno = 1;
    bool ended = false;
    // Stops when no newline is left or the newline is the last byte.
    while (pos != std::string_view::npos && pos + 1 < text.size()) {
        const size_t start = pos + 1;
        pos = text.find('\n', start);
        // A last line without a trailing newline is still read.
        std::string_view line = text.substr(start, pos == std::string_view::npos ? text.npos : pos - start);
        ++lineno;
        if (line == "END") {
            ended = true;
            break;
        }
        const auto fields = SplitFields(line);
        if (fields.empty() || !ParseRecord(fields, obj))
            return Result<ObjectFile>::Fail("damaged record at line " + std::to_string(lineno));
    }
    if (!ended) return Result<ObjectFile>::Fail("object file ends early");
    if (obj.sections.empty()) return Result<ObjectFile>::Fail("object file has no section");
    return obj;
}

// Each member is a "MEMBER name length" header followed by exactly `length` bytes of object text,
// so ParseLibrary can cut the body out without scanning it.
std::string SerializeLibrary(const std::vector<LibraryMember>& members) {
    std::string out(kLibMagic);
    out += "\n";
    for (const LibraryMember& m : members) {
        const std::string body = SerializeObject(m.object);
        out += "MEMBER " + EscapeField(m.name) + " " + std::to_string(body.size()) + "\n" + body;
    }
    return out;
}

// Starts right after the magic newline and walks header by header; any bad header or member fails
// the whole library. A library of just the magic line gives an empty list.
Result<std::vector<LibraryMember>> ParseLibrary(std::string_view text) {
    using R = Result<std::vector<LibraryMember>>;
    if (!LooksLikeLibrary(text)) return R::Fail("not a library");
    std::vector<LibraryMember> members;
    size_t pos = kLibMagic.size() + 1;
    while (pos < text.size()) {
        const size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) return R::Fail("library ends early");
        const auto f = SplitFields(text.substr(pos, eol - pos));
        int64_t len = 0;
        // The bytes after the header's newline number text.size() - eol - 1; e.g. 100 bytes with
        // that newline at index 20 allow a length of at most 79.
        if (f.size() != 3 || f[0] != "MEMBER" || !ParseInt(f[2], len) || len < 0 ||
            static_cast<size_t>(len) > text.size() - eol - 1)
            return R::Fail("damaged member header");
        auto obj = ParseObject(text.substr(eol + 1, static_cast<size_t>(len)));
        if (!obj) return R::Fail("member " + UnescapeField(f[1]) + ": " + obj.message());
        members.push_back({UnescapeField(f[1]), std::move(*obj)});
        // The next header starts right after the body; each body ends with "END\n".
        pos = eol + 1 + static_cast<size_t>(len);
    }
    return members;
}

// The magic must be followed by a newline, so "QXOBJ 12" is rejected; substr on shorter text
// returns what exists and never throws.
bool LooksLikeObject(std::string_view text) {
    return text.substr(0, kObjMagic.size()) == kObjMagic &&
           text.size() > kObjMagic.size() && text[kObjMagic.size()] == '\n';
}

bool LooksLikeLibrary(std::string_view text) {
    return text.substr(0, kLibMagic.size()) == kLibMagic &&
           text.size() > kLibMagic.size() && text[kLibMagic.size()] == '\n';
}

}  // namespace qx::tc
