#include "standins/cc/xc8/driver.h"

#include <cstdio>

#include "common/hex/intel_hex.h"
#include "common/platform/files.h"
#include "standins/cc/xc8/c_declarations.h"
#include "standins/cc/xc8/gplink_output.h"
#include "standins/cc/xc8/linker_script.h"
#include "standins/cc/xc8/messages.h"
#include "standins/cc/xc8/options.h"
#include "standins/cc/xc8/p1_file.h"
#include "standins/cc/xc8/toolset.h"
#include "standins/cc/xc8/xc8_listing.h"
#include "standins/cc/xc8/xc8_products.h"

namespace qx::cc {
namespace {

// XC8's message numbers for what the stand-in itself finds.
constexpr int kCantOpen = 141;
constexpr int kBadObject = 1288;
constexpr int kCantWrite = 1296;
constexpr int kChipMismatch = 1294;
constexpr int kCommandLine = 2004;
constexpr int kNoTools = 1;

// The error_code overload keeps a missing file from being an error here; there is simply nothing
// to remove.
void Remove(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

std::vector<std::string> SdccArgs(const Toolset& t, const PicPart& part, const Xc8Invocation& inv) {
    std::vector<std::string> a = {t.sdcc.string(), "-m" + part.sdccPort, "-p" + part.name, "-S", "--std-c99",
                                  "--no-warn-non-free", "-I" + t.headers.string()};
    for (const auto& i : inv.includes) a.push_back("-I" + i);
    for (const auto& d : inv.defines) a.push_back("-D" + d);
    // SDCC's own header folders, named here: its built-in search path is the folder it was built
    // for, which may lie where the user may not look (under /root), and sdcpp stops there.
    a.push_back("--nostdinc");
    a.push_back("-I" + (t.sdccShare / "include" / part.sdccPort).string());
    a.push_back("-I" + (t.sdccShare / "include").string());
    return a;
}

void ReportAll(Reporter& rep, const std::vector<Diagnostic>& diags) {
    for (const auto& d : diags) rep.Report(d);
}

int Pass1(const Xc8Invocation& inv, const Toolset& t, Reporter& rep) {
    if (inv.inputs.size() != 1) {
        rep.Error(kCommandLine, "the first pass takes exactly one source file");
        return 1;
    }
    const std::string& source = inv.inputs[0];
    auto text = ReadFileBytes(source);
    if (!text) {
        // The old output is removed, so a later step cannot pick up a stale module.
        Remove(inv.output);
        rep.Report({Severity::Error, source, 0, kCantOpen, "can't open file \"" + source + "\""});
        return 1;
    }
    ScratchFolder scratch;
    const PicPart& part = PartFor(inv.core);
    std::vector<std::string> argv = SdccArgs(t, part, inv);
    fs::path assembly = scratch.path() / "module.asm";
    argv.insert(argv.end(), {"-o", assembly.string(), source});
    ToolRun run = RunTool(argv, fs::current_path(), scratch.path());
    // A tool that never started is parsed with status -1.
    ReportAll(rep, ParseSdccOutput(run.output, run.started ? run.status : -1));
    auto asmText = ReadFileBytes(assembly);
    // SDCC may leave no assembly file without printing any message. That case still gets an error,
    // so a status of 1 always comes with a message.
    if (rep.errors() > 0 || !asmText) {
        Remove(inv.output);
        if (rep.errors() == 0) rep.Error(kNoTools, "code generation failed");
        return 1;
    }
    std::error_code ec;
    // Headers beside the source lend their structure and typedef names to its declarations.
    const fs::path folder = fs::path(source).parent_path();
    // Includes are looked up only in the source's own folder, not in the -I folders. A header that
    // cannot be read counts as absent.
    auto readInclude = [&folder](const std::string& name) -> std::optional<std::string> {
        auto header = ReadFileBytes(folder / name);
        return header ? std::optional<std::string>(*header) : std::nullopt;
    };
    P1Module m{inv.core, inv.chip, fs::absolute(source, ec).lexically_normal().string(), ScanDeclarations(*text, readInclude),
               *asmText};
    if (!WriteFileAtomic(inv.output, WriteP1(m), Durability::NoSync)) {
        rep.Error(kCantWrite, "can't create \"" + inv.output + "\"");
        return 1;
    }
    return 0;
}

// Every input is read even after a failure, so all bad inputs are reported. A module compiled for
// another core is reported but still kept; the false return then stops the caller.
bool ReadInputs(const Xc8Invocation& inv, Reporter& rep, std::vector<P1Module>& modules) {
    for (const std::string& input : inv.inputs) {
        auto text = ReadFileBytes(input);
        if (!text) {
            rep.Report({Severity::Error, input, 0, kCantOpen, "can't open file \"" + input + "\""});
            continue;
        }
        auto read = ReadModules(*text);
        if (!read) {
            rep.Report({Severity::Error, input, 0, kBadObject, read.message()});
            continue;
        }
        for (auto& m : *read) {
            if (m.core != inv.core)
                rep.Report({Severity::Error, input, 0, kChipMismatch, "object was compiled for another processor"});
            modules.push_back(std::move(m));
        }
    }
    return rep.errors() == 0;
}

int Library(const Xc8Invocation& inv, Reporter& rep) {
    std::vector<P1Module> modules;
    if (!ReadInputs(inv, rep, modules)) {
        Remove(inv.output);
        return 1;
    }
    if (!WriteFileAtomic(inv.output, WriteLpp(modules), Durability::NoSync)) {
        rep.Error(kCantWrite, "can't create \"" + inv.output + "\"");
        return 1;
    }
    return 0;
}

struct Outputs {
    fs::path hex, cof, lst, map, sdb;
};

// For -o build/app.elf the outputs are build/app.hex, app.cof, app.lst and app.sdb. The map goes
// to the given map path, or else to the same stem.
Outputs OutputsOf(const Xc8Invocation& inv) {
    fs::path out(inv.output);
    fs::path stem = out.parent_path() / out.stem();
    return {stem.string() + ".hex", stem.string() + ".cof", stem.string() + ".lst",
            inv.map.empty() ? fs::path(stem.string() + ".map") : fs::path(inv.map), stem.string() + ".sdb"};
}

int Link(const Xc8Invocation& inv, const Toolset& t, Reporter& rep) {
    Outputs out = OutputsOf(inv);
    // Old outputs are removed first, so a failed link leaves none of them behind.
    for (const fs::path& p : {out.hex, out.cof, out.lst, out.map, out.sdb}) Remove(p);
    std::vector<P1Module> modules;
    if (!ReadInputs(inv, rep, modules)) return 1;
    const PicPart& part = PartFor(inv.core);
    ScratchFolder scratch;
    const fs::path& dir = scratch.path();

    // Assemble every module, then the register definitions the headers declare.
    std::vector<std::string> objects;
    std::vector<ListedModule> listed;
    std::vector<std::string> gpasmBase = {t.gpasm.string(), "-c", "-w", "2", "-p" + part.name};
    for (size_t i = 0; i < modules.size(); ++i) {
        // Modules become m0.asm, m1.asm and so on in the scratch folder. Each entry in listed
        // pairs that name with the module's source, so the listing can point back to it.
        std::string name = "m" + std::to_string(i);
        if (!WriteFileAtomic(dir / (name + ".asm"), modules[i].assembly, Durability::NoSync)) return rep.Error(kCantWrite, "scratch file"), 1;
        std::vector<std::string> a = gpasmBase;
        a.push_back(name + ".asm");
        ToolRun run = RunTool(a, dir, dir);
        ReportAll(rep, ParseGputilsOutput(run.output, run.started ? run.status : -1, "gpasm"));
        objects.push_back(name + ".o");
        listed.push_back({name + ".asm", modules[i].source});
    }
    // All modules are assembled before this check, so one run reports every module's gpasm errors.
    if (rep.errors() > 0) return 1;
    {
        // Core 16 takes qx_sfr16.c and any other core takes qx_sfr14.c. It is compiled with the
        // same SDCC arguments as the user's code.
        fs::path sfrSource = t.headers / (inv.core == 16 ? "qx_sfr16.c" : "qx_sfr14.c");
        std::vector<std::string> a = SdccArgs(t, part, inv);
        a.insert(a.end(), {"-o", "sfr.asm", sfrSource.string()});
        ToolRun run = RunTool(a, dir, dir);
        ReportAll(rep, ParseSdccOutput(run.output, run.started ? run.status : -1));
        std::vector<std::string> g = gpasmBase;
        g.push_back("sfr.asm");
        // gpasm is skipped when SDCC failed, but sfr.o is still appended; the error check right
        // after returns before the list is used.
        if (rep.errors() == 0) {
            ToolRun as = RunTool(g, dir, dir);
            ReportAll(rep, ParseGputilsOutput(as.output, as.started ? as.status : -1, "gpasm"));
        }
        objects.push_back("sfr.o");
        if (rep.errors() > 0) return 1;
    }

    std::string romOption;
    for (const auto& r : inv.romRanges) romOption += (romOption.empty() ? "" : ",") + r;
    auto script = LinkerScript(part, romOption);
    if (!script) return rep.Error(kCommandLine, script.message()), 1;
    if (!WriteFileAtomic(dir / "part.lkr", *script, Durability::NoSync)) return rep.Error(kCantWrite, "scratch file"), 1;
    // gplink's command line gives the part's start-up objects first, then the modules and sfr.o,
    // then the part's libraries.
    std::vector<std::string> link = {t.gplink.string(), "-w", "-c", "-m", "-s", "part.lkr", "-I",
                                     (t.sdccShare / "lib" / part.sdccPort).string(), "-o", "out.hex"};
    link.insert(link.end(), part.crt.begin(), part.crt.end());
    link.insert(link.end(), objects.begin(), objects.end());
    link.insert(link.end(), part.libs.begin(), part.libs.end());
    ToolRun run = RunTool(link, dir, dir);
    ReportAll(rep, ParseGputilsOutput(run.output, run.started ? run.status : -1, "gplink"));
    if (rep.errors() > 0) return 1;

    auto lst = ReadFileBytes(dir / "out.lst");
    auto mapText = ReadFileBytes(dir / "out.map");
    if (!lst || !mapText) return rep.Error(kNoTools, "the linker left no listing or map"), 1;
    ListingInput li{inv.core, inv.chip, ReadGplinkListing(*lst), ReadGplinkMap(*mapText), listed, {}, {}};
    {
        auto image = ReadIntelHexFile(dir / "out.hex");
        if (!image) return rep.Error(kNoTools, image.message()), 1;
        for (const auto& [start, bytes] : image->segments()) {
            // On PIC14 the hex holds two bytes per program word, low byte first. So bytes 0x34,
            // 0x12 at byte address 0x20 become word 0x1234 at word address 0x10. Other cores keep
            // single bytes, and only those below 0x10000.
            if (inv.core == 14) {
                for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                    li.words[static_cast<uint32_t>((start + i) / 2)] = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
            } else {
                for (size_t i = 0; i < bytes.size() && start + i < 0x10000; ++i)
                    li.bytes[static_cast<uint32_t>(start + i)] = bytes[i];
            }
        }
    }
    // sfr.asm is listed against its C source, so the listing and the map name it the same way as
    // the user modules.
    listed.push_back({"sfr.asm", (t.headers / (inv.core == 16 ? "qx_sfr16.c" : "qx_sfr14.c")).string()});
    li.modules = listed;
    ListingOutput listing = WriteXc8Listing(li);
    // The gplink command as run, joined by spaces with a trailing space, is passed to the writers
    // in ProgramFacts.
    std::string command;
    for (const auto& a : link) command += a + " ";
    ProgramFacts facts{inv.core, inv.chip, part.name, command, &li.map, &modules, &listed, &listing, part.romWords, part.ramBytes};

    std::error_code ec;
    fs::create_directories(out.hex.parent_path().empty() ? fs::path(".") : out.hex.parent_path(), ec);
    // The chain stops at the first write that fails. Any failure removes all five outputs, so a
    // partial set is never left.
    bool written = fs::copy_file(dir / "out.hex", out.hex, fs::copy_options::overwrite_existing, ec) &&
                   fs::copy_file(dir / "out.cof", out.cof, fs::copy_options::overwrite_existing, ec) &&
                   WriteFileAtomic(out.lst, listing.text, Durability::NoSync).ok() &&
                   WriteFileAtomic(out.map, WriteXc8Map(facts), Durability::NoSync).ok() &&
                   WriteFileAtomic(out.sdb, WriteXc8Sdb(facts), Durability::NoSync).ok();
    if (!written) {
        for (const fs::path& p : {out.hex, out.cof, out.lst, out.map, out.sdb}) Remove(p);
        return rep.Error(kCantWrite, "can't create the output files in \"" + out.hex.parent_path().string() + "\""), 1;
    }
    // The memory summary goes to standard output only after every file was written.
    if (inv.summaryMemory) std::printf("%s", WriteMemorySummary(facts).c_str());
    return 0;
}

}  // namespace

// All command-line errors are reported before anything runs. The toolset is looked up before any
// step, including Library, which does not use it.
int Xc8Main(const std::vector<std::string>& args) {
    Xc8Invocation inv = ParseXc8CommandLine(args);
    Reporter rep(inv);
    for (const std::string& e : inv.errors) rep.Error(kCommandLine, e);
    if (rep.errors() > 0) return 1;
    auto tools = FindToolset();
    if (!tools) return rep.Error(kNoTools, tools.message()), 1;
    switch (inv.run) {
        case Xc8Run::Pass1: return Pass1(inv, *tools, rep);
        case Xc8Run::Library: return Library(inv, rep);
        case Xc8Run::Link: return Link(inv, *tools, rep);
    }
    // Reached only for a run value outside the three cases.
    return 1;
}

}  // namespace qx::cc
