#include "standins/cc/xc8/p1_file.h"

#include <charconv>
#include <sstream>

namespace qx::cc {
namespace {

constexpr std::string_view kP1Magic = ";QXP1 1\n";
constexpr std::string_view kLppMagic = ";QXLPP 1\n";

std::string Header(const P1Module& m) {
    std::string out = ";core " + std::to_string(m.core) + "\n;chip " + m.chip + "\n;source " + m.source + "\n";
    for (const auto& d : m.declarations)
        out += ";decl " + std::to_string(d.line) + " " + d.name + " " + d.type + " " + std::to_string(d.bytes) + "\n";
    return out + ";length " + std::to_string(m.assembly.size()) + "\n";
}

// Reads "<key> <value>\n" at `at`.
bool Field(std::string_view text, size_t& at, std::string_view key, std::string& value) {
    std::string prefix = ";" + std::string(key) + " ";
    if (text.substr(at, prefix.size()) != prefix) return false;
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return false;
    value = std::string(text.substr(at + prefix.size(), end - at - prefix.size()));
    at = end + 1;
    return true;
}

bool Number(const std::string& s, size_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ReadOne(std::string_view text, size_t& at, P1Module& m) {
    std::string core, length;
    size_t n = 0, coreNumber = 0;
    if (!Field(text, at, "core", core) || !Number(core, coreNumber) || (coreNumber != 14 && coreNumber != 16)) return false;
    if (!Field(text, at, "chip", m.chip) || !Field(text, at, "source", m.source)) return false;
    std::string decl;
    while (Field(text, at, "decl", decl)) {
        CDeclaration d;
        std::istringstream in(decl);
        if (!(in >> d.line >> d.name >> d.type >> d.bytes)) return false;
        m.declarations.push_back(std::move(d));
    }
    if (!Field(text, at, "length", length)) return false;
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
    do {
        P1Module m;
        if (!ReadOne(text, at, m)) return R::Fail("object file is damaged");
        modules.push_back(std::move(m));
    } while (library && at < text.size());
    if (at != text.size()) return R::Fail("object file is damaged");
    return modules;
}

}  // namespace qx::cc
