/*
 * Turns compiled modules into line-oriented text and reads them back. Each module is a header of
 * ";key value" lines in a fixed order: core, chip, source, one ";decl" per declaration with its
 * nested ";field" lines after it, and ";length n". Exactly n bytes of assembly text follow the
 * header. A .p1 holds one module after its magic line, and a .lpp holds modules back to back after
 * its own. Header writes lines in the order ReadOne expects them, so the two must change together.
 */
#include "standins/cc/xc8/p1_file.h"

#include <charconv>
#include <sstream>

namespace qx::cc {
namespace {

// ReadModules compares the whole first line byte for byte, so the trailing newline is part of the
// match.
constexpr std::string_view kP1Magic = ";QXP1 1\n";
constexpr std::string_view kLppMagic = ";QXLPP 1\n";

// Reads "<key> <value>\n" at `at`.
bool Field(std::string_view text, size_t& at, std::string_view key, std::string& value) {
    // Matches only at the exact position `at`, and only a ";" then the key then one blank: looking
    // for "fiel" gives ";fiel ", which does not match ";field". On no match `at` stays put, so
    // callers can probe for the repeated decl and field lines and fall through. For example ";chip
    // 16f887\n" at 0 gives the value "16f887" and moves `at` to 13.
    std::string prefix = ";" + std::string(key) + " ";
    if (text.substr(at, prefix.size()) != prefix) return false;
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return false;
    value = std::string(text.substr(at + prefix.size(), end - at - prefix.size()));
    at = end + 1;
    return true;
}

// " s tag" after a structure's or union's line.
std::string Aggregate(const CDeclaration& d) { return d.kind ? std::string(" ") + d.kind + " " + d.tag : ""; }

// ";field depth name type bytes offset width position [s|u tag]" for every member, depth first.
void WriteMembers(const std::vector<CDeclaration>& members, int depth, std::string& out) {
    // Depth first: a member's own members come right after it at one depth deeper, which is what
    // lets ReadMembers find each parent as the last member at every level.
    for (const auto& m : members) {
        out += ";field " + std::to_string(depth) + " " + m.name + " " + m.type + " " + std::to_string(m.bytes) + " " +
               std::to_string(m.offset) + " " + std::to_string(m.bitWidth) + " " + std::to_string(m.bitPosition) +
               Aggregate(m) + "\n";
        WriteMembers(m.members, depth + 1, out);
    }
}

std::string Header(const P1Module& m) {
    // Values are separated by single blanks and read back with >>, so a name, type or tag must
    // hold no blank.
    std::string out = ";core " + std::to_string(m.core) + "\n;chip " + m.chip + "\n;source " + m.source + "\n";
    for (const auto& d : m.declarations) {
        out += ";decl " + std::to_string(d.line) + " " + d.name + " " + d.type + " " + std::to_string(d.bytes) +
               Aggregate(d) + "\n";
        WriteMembers(d.members, 1, out);
    }
    // The length counts the assembly's bytes. The reader takes exactly that many instead of
    // scanning, so the assembly may hold lines that look like header lines.
    return out + ";length " + std::to_string(m.assembly.size()) + "\n";
}

// The optional " s tag" at the end of a declaration's or member's line.
bool ReadAggregate(std::istringstream& in, CDeclaration& d) {
    std::string kind;
    // With no further word the declaration is plain. Otherwise the line needs "s" or "u", then a
    // tag, then nothing more; a trailing word fails it.
    if (!(in >> kind)) return true;
    if ((kind != "s" && kind != "u") || !(in >> d.tag)) return false;
    d.kind = kind[0];
    std::string rest;
    return !(in >> rest);
}

// The ";field" lines after a declaration, put in place by their depth.
bool ReadMembers(std::string_view text, size_t& at, CDeclaration& decl) {
    std::string line;
    while (Field(text, at, "field", line)) {
        CDeclaration m;
        int depth = 0;
        std::istringstream in(line);
        if (!(in >> depth >> m.name >> m.type >> m.bytes >> m.offset >> m.bitWidth >> m.bitPosition) ||
            !ReadAggregate(in, m))
            return false;
        // Walks depth-1 times down the last member: depth 1 attaches to the declaration, and depth
        // 2 to its last member. A depth that skips a level finds no last member and fails.
        CDeclaration* parent = &decl;
        for (int level = 1; level < depth; ++level) {
            if (parent->members.empty()) return false;
            parent = &parent->members.back();
        }
        // Members go only under a structure or union, so even depth 1 needs the declaration itself
        // to have a kind.
        if (depth < 1 || !parent->kind) return false;
        parent->members.push_back(std::move(m));
    }
    return true;
}

bool Number(const std::string& s, size_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole string must be digits, so "14x", "" or a sign fail.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ReadOne(std::string_view text, size_t& at, P1Module& m) {
    std::string core, length;
    size_t n = 0, coreNumber = 0;
    // The core must be 14 or 16, and the header's lines must come in the order Header writes them.
    if (!Field(text, at, "core", core) || !Number(core, coreNumber) || (coreNumber != 14 && coreNumber != 16)) return false;
    if (!Field(text, at, "chip", m.chip) || !Field(text, at, "source", m.source)) return false;
    std::string decl;
    while (Field(text, at, "decl", decl)) {
        CDeclaration d;
        std::istringstream in(decl);
        if (!(in >> d.line >> d.name >> d.type >> d.bytes) || !ReadAggregate(in, d) || !ReadMembers(text, at, d))
            return false;
        m.declarations.push_back(std::move(d));
    }
    if (!Field(text, at, "length", length)) return false;
    // `at` lies just past a newline inside `text` here, so the subtraction cannot wrap. A length
    // running past the end fails.
    if (!Number(length, n) || n > text.size() - at) return false;
    m.core = static_cast<int>(coreNumber);
    m.assembly = std::string(text.substr(at, n));
    at += n;
    return true;
}

}  // namespace

std::string WriteP1(const P1Module& module) { return std::string(kP1Magic) + Header(module) + module.assembly; }

std::string WriteLpp(const std::vector<P1Module>& modules) {
    std::string out(kLppMagic);
    // Modules are joined with no separator. Each module's length line is what marks where its
    // assembly ends and the next header begins.
    for (const auto& m : modules) out += Header(m) + m.assembly;
    return out;
}

Result<std::vector<P1Module>> ReadModules(std::string_view text) {
    using R = Result<std::vector<P1Module>>;
    std::vector<P1Module> modules;
    size_t at = 0;
    bool library = text.substr(0, kLppMagic.size()) == kLppMagic;
    if (!library && text.substr(0, kP1Magic.size()) != kP1Magic) return R::Fail("not an object file of this compiler");
    at = library ? kLppMagic.size() : kP1Magic.size();
    // Reads at least one module even for a library. A .p1 reads exactly one, and the check below
    // then rejects any bytes left after its assembly.
    do {
        P1Module m;
        if (!ReadOne(text, at, m)) return R::Fail("object file is damaged");
        modules.push_back(std::move(m));
    } while (library && at < text.size());
    if (at != text.size()) return R::Fail("object file is damaged");
    return modules;
}

}  // namespace qx::cc
