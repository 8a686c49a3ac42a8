// Linker script reading.
#include "standins/toolchain/link/script.h"

#include <sstream>

#include "common/platform/files.h"
#include "standins/toolchain/asm/expr.h"
#include "standins/toolchain/support/messages.h"

namespace qx::tc {
namespace {

// Reads the rest of a CODEPAGE or DATABANK line as KEY=VALUE words; keys are case-insensitive,
// values keep their case, so "name=Page0 START=0 END=2047" gives {Page0, 0, 2047}.
bool ParseRange(std::istringstream& words, ScriptRange& r) {
    bool has_start = false, has_end = false;
    for (std::string w; words >> w;) {
        const size_t eq = w.find('=');
        const std::string key = ToUpperAscii(w.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : w.substr(eq + 1);
        // PROTECTED is accepted only without a value; "PROTECTED=1" reaches the last branch and
        // fails the line.
        if (key == "PROTECTED" && eq == std::string::npos) {
            r.is_protected = true;
        } else if (key == "NAME") {
            r.name = value;
        } else if (key == "START" || key == "END") {
            // A value must parse and lie in 0..0xFFFFF; a repeated START or END overrides the
            // earlier one.
            auto n = ParseNumber(value, 10);
            if (!n || *n < 0 || *n > 0xFFFFF) return false;
            (key == "START" ? r.start : r.end) = static_cast<uint32_t>(*n);
            (key == "START" ? has_start : has_end) = true;
        } else {
            return false;
        }
    }
    // Both bounds are required and END is inclusive, so START=0 END=0 is a one-unit range while
    // START=5 END=4 is rejected.
    return has_start && has_end && r.start <= r.end;
}

}  // namespace

std::optional<LinkerScript> ParseScript(std::string_view text, const std::string& path,
                                        Diagnostics& diag) {
    LinkerScript script;
    // Counting from here makes the result depend only on errors this script produced, not on ones
    // already in diag.
    const int before = diag.errors();
    bool core_seen = false;
    std::istringstream in{std::string(text)};
    unsigned lineno = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineno;
        // "#" is cut first and then "//", so whichever comes first on the line ends it.
        for (const char* mark : {"#", "//"}) {
            const size_t c = line.find(mark);
            if (c != std::string::npos) line.erase(c);
        }
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        key = ToUpperAscii(key);
        if (key == "CORE") {
            int core = 0;
            // A failed read leaves core at 0, but the error makes the whole parse return nullopt;
            // a later CORE line replaces an earlier one.
            if (!(words >> core) || (core != 14 && core != 16 && core != 18))
                diag.Error(path, lineno, msg::kBadScript, "CORE must be 14, 16 or 18");
            script.core = core;
            core_seen = true;
        } else if (key == "CODEPAGE" || key == "DATABANK") {
            ScriptRange r;
            if (!ParseRange(words, r))
                diag.Error(path, lineno, msg::kBadScript, "bad " + key + " line");
            else
                (key == "CODEPAGE" ? script.code : script.data).push_back(r);
        } else {
            diag.Error(path, lineno, msg::kBadScript, "unknown directive '" + key + "'");
        }
    }
    if (!core_seen) diag.Error(path, 0, msg::kBadScript, "the script names no CORE");
    if (script.code.empty()) diag.Error(path, 0, msg::kBadScript, "the script has no CODEPAGE");
    if (diag.errors() != before) return std::nullopt;
    return script;
}

}  // namespace qx::tc
