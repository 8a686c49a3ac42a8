// qxlink.dll, qxlink_a.dll, qxlib.exe and qxvo.dll command lines.
#include "standins/toolchain/link/driver.h"

#include <cstdio>
#include <system_error>

#include "common/platform/files.h"
#include "standins/toolchain/cof/cof.h"
#include "standins/toolchain/link/linker.h"
#include "standins/toolchain/support/messages.h"
#include "standins/toolchain/support/paths.h"

namespace qx::tc {
namespace {

// Prints every collected message, warnings included, to standard output; warnings alone still give
// exit code 0.
int Finish(const Diagnostics& diag) {
    diag.Print(stdout);
    return diag.errors() > 0 ? 1 : 0;
}

// Only -I takes its value either attached or as the next argument. -o and -s must stand alone and
// take the next argument, so "-ofoo" falls into the ignored-option branch.
bool ParseLinkCommand(const std::vector<std::string>& args, LinkOptions& opt) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Returns the text after the first `skip` characters when there is any, and otherwise
        // consumes the next argument. At the end of the list it yields an empty string; for
        // example, a trailing "-I" adds an empty folder.
        auto value = [&](size_t skip) -> std::string {
            if (a.size() > skip) return ToolPath(a.substr(skip));
            return i + 1 < args.size() ? ToolPath(args[++i]) : std::string();
        };
        if (a == "-o") opt.out = value(2);
        else if (a == "-s") opt.script = value(2);
        else if (a.rfind("-I", 0) == 0) opt.lib_dirs.push_back(value(2));
        else if (a.size() > 1 && a[0] == '-') continue;  // -m, -c: the map and debug object are always written
        else opt.inputs.push_back(ToolPath(a));
    }
    // No inputs is still a valid command here; Link reports it as an error.
    return !opt.out.empty() && !opt.script.empty();
}

}  // namespace

int LinkerMain(const std::vector<std::string>& args) {
    LinkOptions opt;
    Diagnostics diag;
    if (!ParseLinkCommand(args, opt)) {
        diag.Error("qxlink", 0, msg::kLinkUsage, "usage: qxlink.dll <objects> -o <out> -s <script>");
        diag.Print(stdout);
        return 2;
    }
    LinkState state;
    const auto script_path = FindFile(opt.script);
    // The "missing" text is never shown, because the error below has its own message.
    auto text = script_path ? ReadFileBytes(*script_path) : Result<std::string>::Fail("missing");
    if (!text) {
        diag.Error(opt.script, 0, msg::kBadScript, "cannot open linker script");
        return Finish(diag);
    }
    auto script = ParseScript(*text, opt.script, diag);
    if (script) {
        state.script = std::move(*script);
        // Outputs are written only when Link reports success.
        if (Link(opt, state, diag)) WriteLinkOutputs(opt, state, diag);
    }
    // On any error, from linking or from writing, the outputs named after -o with the four
    // extensions are removed. The error_code overload reports a missing file in ec instead of
    // throwing, so absent files are skipped quietly.
    if (diag.errors() > 0) {
        std::error_code ec;
        for (const char* ext : {".hex", ".cof", ".lst", ".map"}) fs::remove(opt.out + ext, ec);
    }
    return Finish(diag);
}

int LibrarianMain(const std::vector<std::string>& args) {
    Diagnostics diag;
    // The first argument picks the mode, -c to create and -t to list, and the library path is
    // always the second.
    if (args.size() < 2 || (args[0] != "-c" && args[0] != "-t")) {
        diag.Error("qxlib", 0, msg::kLibUsage, "usage: qxlib.exe -c <library> <objects>...");
        diag.Print(stdout);
        return 2;
    }
    const std::string library = ToolPath(args[1]);
    if (args[0] == "-t") {
        auto text = ReadFileBytes(library);
        auto members = text ? ParseLibrary(*text) : Result<std::vector<LibraryMember>>::Fail("missing");
        if (!members) {
            diag.Error(library, 0, msg::kLibInput, "cannot read library: " + members.message());
            return Finish(diag);
        }
        // Listing prints the member names one per line and returns 0 without printing diagnostics.
        for (const LibraryMember& m : *members) std::printf("%s\n", m.name.c_str());
        return 0;
    }
    std::vector<LibraryMember> members;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string path = ToolPath(args[i]);
        const auto found = FindFile(path);
        auto text = found ? ReadFileBytes(*found) : Result<std::string>::Fail("missing");
        // A library given as input is flattened: its members are added one by one rather than
        // nesting the library.
        if (text && LooksLikeLibrary(*text)) {  // a library among the inputs: take its members
            auto more = ParseLibrary(*text);
            if (!more) diag.Error(path, 0, msg::kLibInput, more.message());
            else for (LibraryMember& m : *more) members.push_back(std::move(m));
            continue;
        }
        auto obj = text ? ParseObject(*text) : Result<ObjectFile>::Fail("cannot open object file");
        if (!obj) {
            diag.Error(path, 0, msg::kLibInput, obj.message());
            continue;
        }
        // An object member is named by its file name without folders.
        members.push_back({fs::path(path).filename().string(), std::move(*obj)});
    }
    // Nothing is written when any input failed, so an existing library is left as it was rather
    // than replaced by a partial one.
    if (diag.errors() == 0) {
        Status st = WriteFileAtomic(library, SerializeLibrary(members));
        if (!st) diag.Error(library, 0, msg::kLibOutput, st.message());
    }
    return Finish(diag);
}

int DumperMain(const std::vector<std::string>& args) {
    Diagnostics diag;
    // Exactly one argument, the debug object, is accepted; a usage error returns 2 like the other
    // tools.
    if (args.size() != 1) {
        diag.Error("qxvo", 0, msg::kDumpInput, "usage: qxvo.dll <debug object>");
        diag.Print(stdout);
        return 2;
    }
    const std::string path = ToolPath(args[0]);
    const auto found = FindFile(path);
    auto text = found ? ReadFileBytes(*found) : Result<std::string>::Fail("cannot open debug object");
    // A read failure carries its own message through to the error below.
    auto cof = text ? ParseDebugObject(*text) : Result<DebugObject>::Fail(text.message());
    if (!cof) {
        diag.Error(path, 0, msg::kDumpInput, cof.message());
        return Finish(diag);
    }
    const std::string dump = DumpDebugObject(*cof, path);
    // The dump is written as raw bytes, with no diagnostics printed on success.
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return 0;
}

}  // namespace qx::tc
