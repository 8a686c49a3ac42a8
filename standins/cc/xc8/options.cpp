/*
 * Reads XC8's command line into an Xc8Invocation in one pass over the arguments. "--name[=value]"
 * goes to ReadLong, a bare word or a lone "-" is an input file, and any other "-X..." is a short
 * option chosen by its second character. Problems are collected as text in inv.errors instead of
 * stopping the parse, and a missing chip, input or output is added after the loop, so the caller
 * sees every error at once. Path arguments have backslashes turned into slashes.
 */
#include "standins/cc/xc8/options.h"
#include "standins/cc/xc8/text_util.h"

#include "common/platform/files.h"

#include <algorithm>
#include <iterator>
#include <cctype>

namespace qx::cc {
namespace {

std::string Lower(std::string_view s) { return ToLowerAscii(s); }

// Options XC8 1.x documents that change nothing in this compiler's output.
constexpr std::string_view kAcceptedLong[] = {
    "double", "float", "emi", "opt", "addrqual", "asmlist", "codeoffset", "runtime",
    "stack", "shroud", "ram", "debugger", "echo", "fill", "checksum", "cci", "ext", "outdir",
    "objdir", "time", "strict", "lang", "errors", "memmap", "html", "parser", "maxipic",
    "nofallback", "scandep", "setoption", "pre"};

// True for decimal digits after at most one sign, e.g. "-3" or "+12"; false for "", "+" or "1a".
bool IsNumber(std::string_view s) {
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Option names are matched without regard to case; errors quote the whole argument, e.g. unknown
// option "--foo". bad returns nothing, so "return bad(...)" records the error and ends this
// option.
void ReadLong(Xc8Invocation& inv, const std::string& arg) {
    std::string body = arg.substr(2);
    size_t eq = body.find('=');
    std::string name = Lower(body.substr(0, eq));
    // With no '=' the value is empty, so e.g. a bare "--chip" fails the length check.
    std::string value = eq == std::string::npos ? std::string() : body.substr(eq + 1);
    auto bad = [&](const char* what) { inv.errors.push_back(std::string(what) + " \"" + arg + "\""); };
    if (name == "pass1") {
        inv.run = Xc8Run::Pass1;
    } else if (name == "chip") {
        // The name must start with 16 or 18 and go on: "18F452" sets core 16 and chip "F452",
        // "16F877" sets core 14 and chip "F877".
        if (value.size() < 3 || (value.compare(0, 2, "16") != 0 && value.compare(0, 2, "18") != 0))
            return bad("unknown processor");
        inv.core = value.compare(0, 2, "18") == 0 ? 16 : 14;
        inv.chip = value.substr(2);
    } else if (name == "output") {
        // The loop runs while at is not past the end, so the last piece is read; any piece equal
        // to "lpp" in any case selects the library run, and other formats are ignored.
        for (size_t at = 0; at <= value.size();) {
            size_t comma = value.find(',', at);
            if (comma == std::string::npos) comma = value.size();
            if (Lower(value.substr(at, comma - at)) == "lpp") inv.run = Xc8Run::Library;
            at = comma + 1;
        }
    } else if (name == "rom") {
        // Every --rom value is kept in order and checked only when the linker script is built.
        inv.romRanges.push_back(value);
    } else if (name == "warn") {
        if (!IsNumber(value)) return bad("bad argument to option");
        // IsNumber has already passed, so value is non-empty; a leading '+' is removed before
        // parsing.
        inv.warnLevel = static_cast<int>(ParseNumber(value[0] == '+' ? value.substr(1) : value));
    } else if (name == "summary") {
        // Any value containing "-mem", e.g. "default,-mem", turns the memory summary off; nothing
        // here turns it back on.
        if (Lower(value).find("-mem") != std::string::npos) inv.summaryMemory = false;
    } else if (name == "msgdisable") {
        // The first piece that is not a number ends with an error, keeping the numbers read before
        // it; an empty piece between commas also fails, since IsNumber rejects it.
        for (size_t at = 0; at < value.size();) {
            size_t comma = value.find(',', at);
            if (comma == std::string::npos) comma = value.size();
            std::string n = value.substr(at, comma - at);
            if (!IsNumber(n)) return bad("bad argument to option");
            inv.disabledMessages.push_back(static_cast<int>(ParseNumber(n)));
            at = comma + 1;
        }
    } else if (name == "errformat") {
        inv.errFormat = value;
    } else if (name == "warnformat") {
        inv.warnFormat = value;
    } else if (name == "msgformat") {
        inv.msgFormat = value;
    } else if (name == "mode") {
        std::string m = Lower(value);
        // The mode and the --double/--float widths are only checked; they change nothing.
        if (m != "free" && m != "std" && m != "pro" && m != "lite") bad("bad argument to option");
    } else if (name == "double" || name == "float") {
        if (value != "24" && value != "32") bad("bad argument to option");
    } else if (std::find(std::begin(kAcceptedLong), std::end(kAcceptedLong), name) == std::end(kAcceptedLong)) {
        bad("unknown option");
    }
}

}  // namespace

std::string PortablePath(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

Xc8Invocation ParseXc8CommandLine(const std::vector<std::string>& args) {
    Xc8Invocation inv;
    for (const std::string& arg : args) {
        if (arg.empty()) continue;
        // A bare "--" is not taken here; it reaches the switch with '-' as its letter and is
        // reported as unknown.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            ReadLong(inv, arg);
            continue;
        }
        if (arg[0] != '-' || arg.size() == 1) {
            inv.inputs.push_back(PortablePath(arg));
            continue;
        }
        char c = arg[1];
        std::string rest = arg.substr(2);
        switch (c) {
            case 'Q': inv.quiet = true; break;
            // These short options are accepted and ignored, whatever follows the letter.
            case 'G': case 'P': case 'g': case 'L': case 'C': case 'S': case 'U': break;
            case 'N':
                // -N must be followed by a number, e.g. "-N31"; the number is not kept.
                if (!IsNumber(rest)) inv.errors.push_back("bad argument to option \"" + arg + "\"");
                break;
            // -m, -o, -D and -I take their value joined to the letter; a plain "-o" leaves the
            // output empty, so the check below reports it.
            case 'm': inv.map = PortablePath(rest); break;
            case 'o': inv.output = PortablePath(rest); break;
            case 'D': inv.defines.push_back(rest); break;
            case 'I': inv.includes.push_back(PortablePath(rest)); break;
            default: inv.errors.push_back("unknown option \"" + arg + "\"");
        }
    }
    // Core 0 means no --chip value was accepted; a later --chip replaces an earlier one.
    if (inv.core == 0) inv.errors.push_back("no processor specified (use --chip)");
    if (inv.inputs.empty()) inv.errors.push_back("no input files");
    if (inv.output.empty()) inv.errors.push_back("no output file specified (use -o)");
    return inv;
}

}  // namespace qx::cc
