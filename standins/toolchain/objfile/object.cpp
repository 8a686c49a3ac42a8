// Text form of objects and libraries.
#include "standins/toolchain/objfile/object.h"

#include <charconv>
#include <cstdio>

#include "common/platform/files.h"

namespace qx::tc {
namespace {

constexpr std::string_view kObjMagic = "QXOBJ 1";
constexpr std::string_view kLibMagic = "QXLIB 1";

std::string SerializeExpr(const Expr& e) {
    if (e.empty()) return "-";
    std::string out;
    for (const ExprToken& t : e) {
        if (!out.empty()) out += ',';
        switch (t.kind) {
            case ExprToken::kNumber: out += '#' + std::to_string(t.value); break;
            case ExprToken::kSymbol: out += '@' + t.name; break;
            case ExprToken::kHere: out += '$'; break;
            case ExprToken::kOp: out += '!'; out += static_cast<char>(t.value); break;
        }
    }
    return out;
}

bool ParseInt(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseExpr(std::string_view s, Expr& out) {
    out.clear();
    if (s == "-") return true;
    while (!s.empty()) {
        const size_t comma = s.find(',');
        std::string_view tok = s.substr(0, comma);
        s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
        ExprToken t;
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
    return !out.empty();
}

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

const isa::OpcodeRow* AnyRow(std::string_view mnemonic) {
    if (const isa::OpcodeRow* r = isa::FindRow(isa::Core::k16, mnemonic)) return r;
    return isa::FindRow(isa::Core::k14, mnemonic);
}

// Reads one record line into `obj`; false when the line is damaged.
bool ParseRecord(const std::vector<std::string_view>& f, ObjectFile& obj) {
    auto num = [&](size_t i, int64_t lo, int64_t hi, int64_t& v) {
        return i < f.size() && ParseInt(f[i], v) && v >= lo && v <= hi;
    };
    int64_t a = 0, b = 0, c = 0, d = 0, e = 0, g = 0, n = 0;
    const std::string_view tag = f[0];
    if (tag == "CORE") {
        if (!num(1, 0, 16, a) || f.size() != 2) return false;
        obj.core = static_cast<int>(a);
    } else if (tag == "FILE" && f.size() == 2) {
        obj.files.push_back(UnescapeField(f[1]));
    } else if (tag == "SECTION" && f.size() == 4) {
        if ((f[1] != "REL" && f[1] != "ABS") || !num(2, 0, 0xFFFFF, a) || !num(3, 0, 0x100000, b))
            return false;
        obj.sections.push_back({f[1] == "ABS", static_cast<uint32_t>(a), static_cast<uint32_t>(b)});
    } else if (tag == "SYMBOL" && f.size() == 7) {
        ObjSymbol s;
        if (f[1] == "L") s.kind = ObjSymbol::kLabel;
        else if (f[1] == "C") s.kind = ObjSymbol::kConstant;
        else if (f[1] == "E") s.kind = ObjSymbol::kExtern;
        else return false;
        s.global = f[2] == "G";
        s.name = std::string(f[3]);
        if (!num(4, -1, static_cast<int64_t>(obj.sections.size()) - 1, a) ||
            !ParseInt(f[5], s.value) || !ParseExpr(f[6], s.expr))
            return false;
        if (s.kind == ObjSymbol::kLabel && a < 0) return false;
        s.section = static_cast<int>(a);
        obj.symbols.push_back(std::move(s));
    } else if (tag == "ITEM" && f.size() >= 9) {
        ObjItem it;
        if (f[1] == "I") {
            const isa::OpcodeRow* row = AnyRow(f[2]);
            if (!row) return false;
            it.insn = row->insn;
        } else if (f[1] == "D") {
            it.kind = ObjItem::kData;
        } else if (f[1] == "R") {
            it.kind = ObjItem::kReserve;
        } else {
            return false;
        }
        if (!num(3, 0, static_cast<int64_t>(obj.sections.size()) - 1, a) ||
            !num(4, 0, 0xFFFFF, b) || !num(5, 0, 0x100000, c) ||
            !num(6, 0, static_cast<int64_t>(obj.files.size()) - 1, d) || !num(7, 0, 1 << 30, e) ||
            !num(8, 0, 4, n) || f.size() != 9 + static_cast<size_t>(n))
            return false;
        it.section = static_cast<uint32_t>(a);
        it.offset = static_cast<uint32_t>(b);
        it.words = static_cast<uint32_t>(c);
        it.file = static_cast<uint32_t>(d);
        it.line = static_cast<uint32_t>(e);
        it.operands.resize(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            if (!ParseExpr(f[9 + i], it.operands[i]) || it.operands[i].empty()) return false;
        }
        obj.items.push_back(std::move(it));
    } else if (tag == "LINE" && (f.size() == 5 || f.size() == 6)) {
        if (!num(1, 0, static_cast<int64_t>(obj.files.size()) - 1, a) || !num(2, 0, 1 << 30, b) ||
            !num(3, 0, static_cast<int64_t>(obj.items.size()), c) ||
            !num(4, 0, static_cast<int64_t>(obj.items.size()) - c, g))
            return false;
        obj.lines.push_back({static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                             static_cast<uint32_t>(c), static_cast<uint32_t>(g),
                             f.size() == 6 ? UnescapeField(f[5]) : std::string()});
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string EscapeField(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (unsigned char ch : text) {
        if (ch <= 0x20 || ch == '%' || ch == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            out += hex;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

std::string UnescapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            unsigned v = 0;
            auto [p, ec] = std::from_chars(field.data() + i + 1, field.data() + i + 3, v, 16);
            if (ec == std::errc() && p == field.data() + i + 3) {
                out += static_cast<char>(v);
                i += 2;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::string SerializeObject(const ObjectFile& obj) {
    std::string out(kObjMagic);
    out += "\nCORE " + std::to_string(obj.core) + "\n";
    for (const std::string& f : obj.files) out += "FILE " + EscapeField(f) + "\n";
    for (const ObjSection& s : obj.sections) {
        out += "SECTION " + std::string(s.absolute ? "ABS " : "REL ") + std::to_string(s.start) +
               " " + std::to_string(s.size) + "\n";
    }
    for (const ObjSymbol& s : obj.symbols) {
        static const char kKinds[] = {'L', 'C', 'E'};
        out += "SYMBOL ";
        out += kKinds[s.kind];
        out += s.global ? " G " : " - ";
        out += s.name + " " + std::to_string(s.section) + " " + std::to_string(s.value) + " " +
               SerializeExpr(s.expr) + "\n";
    }
    for (const ObjItem& it : obj.items) {
        out += "ITEM ";
        if (it.kind == ObjItem::kInsn)
            out += std::string("I ") + isa::RowFor(isa::Core::k16, it.insn)->mnemonic;
        else
            out += it.kind == ObjItem::kData ? "D -" : "R -";
        out += " " + std::to_string(it.section) + " " + std::to_string(it.offset) + " " +
               std::to_string(it.words) + " " + std::to_string(it.file) + " " +
               std::to_string(it.line) + " " + std::to_string(it.operands.size());
        for (const Expr& e : it.operands) out += " " + SerializeExpr(e);
        out += "\n";
    }
    for (const ObjLine& l : obj.lines) {
        out += "LINE " + std::to_string(l.file) + " " + std::to_string(l.line) + " " +
               std::to_string(l.first_item) + " " + std::to_string(l.item_count);
        if (!l.text.empty()) out += " " + EscapeField(l.text);
        out += "\n";
    }
    out += "END\n";
    return out;
}

Result<ObjectFile> ParseObject(std::string_view text) {
    if (!LooksLikeObject(text)) return Result<ObjectFile>::Fail("not an object file");
    ObjectFile obj;
    size_t pos = text.find('\n');
    int lineno = 1;
    bool ended = false;
    while (pos != std::string_view::npos && pos + 1 < text.size()) {
        const size_t start = pos + 1;
        pos = text.find('\n', start);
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

std::string SerializeLibrary(const std::vector<LibraryMember>& members) {
    std::string out(kLibMagic);
    out += "\n";
    for (const LibraryMember& m : members) {
        const std::string body = SerializeObject(m.object);
        out += "MEMBER " + EscapeField(m.name) + " " + std::to_string(body.size()) + "\n" + body;
    }
    return out;
}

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
        if (f.size() != 3 || f[0] != "MEMBER" || !ParseInt(f[2], len) || len < 0 ||
            static_cast<size_t>(len) > text.size() - eol - 1)
            return R::Fail("damaged member header");
        auto obj = ParseObject(text.substr(eol + 1, static_cast<size_t>(len)));
        if (!obj) return R::Fail("member " + UnescapeField(f[1]) + ": " + obj.message());
        members.push_back({UnescapeField(f[1]), std::move(*obj)});
        pos = eol + 1 + static_cast<size_t>(len);
    }
    return members;
}

bool LooksLikeObject(std::string_view text) {
    return text.substr(0, kObjMagic.size()) == kObjMagic &&
           text.size() > kObjMagic.size() && text[kObjMagic.size()] == '\n';
}

bool LooksLikeLibrary(std::string_view text) {
    return text.substr(0, kLibMagic.size()) == kLibMagic &&
           text.size() > kLibMagic.size() && text[kLibMagic.size()] == '\n';
}

}  // namespace qx::tc
