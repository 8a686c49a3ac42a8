// qxasm.dll: command line, core of the device, object and listing output.
#include "standins/toolchain/asm/driver.h"

#include <system_error>

#include "common/platform/files.h"
#include "standins/toolchain/asm/assembler.h"
#include "standins/toolchain/link/resolve.h"
#include "standins/toolchain/listing/listing.h"
#include "standins/toolchain/support/messages.h"
#include "standins/toolchain/support/paths.h"

namespace qx::tc {
namespace {

// Turns the assembler command line into options, runs Assemble, and writes the object and its
// source listing side by side. ParseCommand fills an AsmCommand with the options, the device name
// and the output stem. AssemblerMain then maps the device to a core through its script and derives
// the .o and .lst paths from the stem. It builds the listing from the object, placing each
// absolute section at its start and every other section at zero. After assembly, any error from
// assembling or writing removes the object file and gives exit code 1; a bad command line stops
// earlier with 2.
struct AsmCommand {
    AsmOptions options;
    std::string device;
    std::string out;
};

bool ParseCommand(const std::vector<std::string>& args, AsmCommand& cmd, std::string& error) {
    std::vector<std::string> sources;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Reads a switch's value either glued to it (-Ifoo) or from the next argument, which it
        // consumes by advancing i; at the end of the list it gives an empty string, so a trailing
        // "-p" leaves the device empty.
        auto value = [&](size_t skip) -> std::string {
            if (a.size() > skip) return a.substr(skip);
            return i + 1 < args.size() ? args[++i] : std::string();
        };
        // Prefix tests with rfind at position 0, so "-pX" and "-p X" both give device X; any other
        // word starting with '-' and longer than one character is ignored below rather than taken
        // as a source.
        if (a.rfind("-p", 0) == 0) cmd.device = value(2);
        else if (a.rfind("-I", 0) == 0) cmd.options.include_dirs.push_back(ToolPath(value(2)));
        else if (a.rfind("-o", 0) == 0) cmd.out = ToolPath(value(2));
        else if (a.rfind("-r", 0) == 0) {
            const std::string r = ToLowerAscii(value(2));
            if (r != "dec" && r != "hex") {
                error = "radix must be dec or hex";
                return false;
            }
            cmd.options.radix = r == "hex" ? 16 : 10;
        } else if (a.size() > 1 && a[0] == '-') {
            continue;  // -i, -c and other switches change nothing here
        } else {
            sources.push_back(ToolPath(a));
        }
    }
    // Exactly one source is accepted; none or two both end with the usage text.
    if (sources.size() != 1) {
        error = "usage: qxasm.dll [-p<device>] [-r dec|hex] [-I<folder>] -o <object> <source>";
        return false;
    }
    cmd.options.source = sources[0];
    // Without -o the stem is the source path minus its extension: "src/main.asm" gives "src/main",
    // later "src/main.o".
    if (cmd.out.empty()) cmd.out = fs::path(sources[0]).replace_extension().string();
    return true;
}

// Lists every symbol except externs with its value under the given section bases; a symbol whose
// value cannot be computed is shown as 0.
std::vector<std::pair<std::string, int64_t>> ListingSymbols(const ObjectFile& obj,
                                                            const std::vector<uint32_t>& base) {
    ObjectSymbols table(obj);
    std::vector<std::pair<std::string, int64_t>> out;
    for (const ObjSymbol& s : obj.symbols) {
        if (s.kind == ObjSymbol::kExtern) continue;
        out.emplace_back(s.name, table.Value(s.name, base, nullptr).value_or(0));
    }
    return out;
}

}  // namespace

int AssemblerMain(const std::vector<std::string>& args) {
    AsmCommand cmd;
    std::string error;
    Diagnostics diag;
    if (!ParseCommand(args, cmd, error)) {
        diag.Error("qxasm", 0, msg::kUsage, error);
        diag.Print(stdout);
        return 2;
    }
    // An absent or unknown device leaves core at 0, the "unknown" value of AsmOptions.
    if (auto script = DeviceScript(cmd.device)) cmd.options.core = ScriptCore(*script);
    fs::path object = cmd.out;
    // An -o name ending in .o (any case) is used as is; otherwise ".o" is appended, so "out" gives
    // "out.o" and "out.hex" gives "out.hex.o".
    if (!EqualsNoCase(object.extension().string(), ".o")) object += ".o";
    fs::path listing = object;
    // The listing sits next to the object: "out.o" gives "out.lst".
    listing.replace_extension(".lst");
    std::error_code ec;
    auto obj = Assemble(cmd.options, diag);
    if (obj) {
        std::vector<uint32_t> base;
        // One base per section index, in section order: an absolute section's start, else 0.
        for (const ObjSection& s : obj->sections) base.push_back(s.absolute ? s.start : 0);
        ObjectSymbols table(*obj);
        const auto words = ListingWords(*obj, obj->core, base, table.Lookup(base, nullptr));
        Status st = WriteFileAtomic(object, SerializeObject(*obj));
        // The listing is written only after the object was; a failure of either becomes an error,
        // and that error deletes the object below.
        if (st) st = WriteFileAtomic(listing, SourceListing(*obj, base, words, ListingSymbols(*obj, base)));
        if (!st) diag.Error(cmd.options.source, 0, msg::kNoOutput, st.message());
    }
    if (diag.errors() > 0) {
        fs::remove(object, ec);  // never leave an object that does not match the source
    }
    diag.Print(stdout);
    return diag.errors() > 0 ? 1 : 0;
}

}  // namespace qx::tc
