/*
 * Runs one compile. The command line becomes an invocation. SDCC compiles the source in PIC14 mode
 * into a scratch folder, and RewritePic14Assembly turns its assembly into the family's. The code
 * words are checked against the chip's unprotected program pages, then the `.asm` is written
 * beside the object and the family assembler builds the object from it. Every finding is printed
 * through one Printer, and its error count decides each early return. The object is removed before
 * work starts and again after assembler errors, so a failed run never leaves an older object in
 * place.
 */
#include "standins/cc/qxcc/qxcc_driver.h"

#include <cstdio>
#include <optional>
#include <regex>

#include "common/platform/files.h"
#include "common/platform/text_lines.h"
#include "standins/cc/qxcc/pic14_rewrite.h"
#include "standins/cc/xc8/messages.h"
#include "standins/cc/xc8/text_util.h"
#include "standins/cc/xc8/toolset.h"
#include "standins/toolchain/link/script.h"
#include "standins/toolchain/support/paths.h"

namespace qx::cc {
namespace {

// Message numbers of the stand-in's own findings.
constexpr int kCommandLine = 1;
constexpr int kCantOpen = 2;
constexpr int kNoTools = 3;
constexpr int kTooLarge = 4;
constexpr int kCantWrite = 5;
constexpr int kNoFamilyForm = 6;

// Prints every finding as "file:line: error|warning N: text" on standard output, with "qxcc" when
// there is no file. Only errors are counted, and Compile stops wherever that count has grown.
struct Printer {
    int errors = 0;
    void Print(Severity s, const std::string& file, int line, int number, const std::string& text) {
        const char* kind = s == Severity::Error ? "error" : "warning";
        if (s == Severity::Error) ++errors;
        std::printf("%s:%d: %s %d: %s\n", file.empty() ? "qxcc" : file.c_str(), line, kind, number, text.c_str());
    }
};

void Remove(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// Program words of the chip outside the protected (vector) pages; 0 when the script is unknown.
unsigned ProgramWords(const std::string& device) {
    // Ranges are inclusive: a code range from 0x008 to 0x7FF adds 2040 words. Any missing or
    // unparsable script gives 0, which Compile treats as no limit.
    auto script = tc::DeviceScript(device);
    if (!script) return 0;
    auto text = ReadFileBytes(*script);
    if (!text) return 0;
    tc::Diagnostics ignored;
    auto parsed = tc::ParseScript(*text, script->string(), ignored);
    if (!parsed) return 0;
    unsigned words = 0;
    for (const auto& r : parsed->code)
        if (!r.is_protected && r.end >= r.start) words += r.end - r.start + 1;
    return words;
}

// `source` is the source file as found (its name's case may differ from the command line's).
std::vector<std::string> SdccArgs(const Toolset& t, const QxccInvocation& inv, const fs::path& source, const fs::path& out) {
    // SDCC always compiles for the fixed PIC14 part here. The chosen device (inv.device) only
    // reaches the assembler and the size check.
    std::vector<std::string> a = {t.sdcc.string(), "-mpic14", "-p16f887", "-S", "--std-c99", "--i-code-in-asm",
                                  "--no-warn-non-free"};
    for (const auto& i : inv.includes) a.push_back("-I" + i);
    for (const auto& d : inv.defines) a.push_back("-D" + d);
    // SDCC's own header folders, named here: its built-in search path is where it was built.
    a.push_back("--nostdinc");
    a.push_back("-I" + (t.sdccShare / "include" / "pic14").string());
    a.push_back("-I" + (t.sdccShare / "include").string());
    a.push_back(source.string());
    a.push_back("-o");
    a.push_back(out.string());
    return a;
}

// The family assembler's "path:line: Error[code] text" lines in the compiler's form.
void ReportAssembler(Printer& p, const std::string& output, int status) {
    // Lines that do not match the pattern, such as banners or notes, are skipped without a word.
    static const std::regex line(R"(^(.*):(\d+): (Error|Warning)\[(\d+)\] (.*)$)");
    int before = p.errors;
    for (const auto& l : SplitLines(output)) {
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        p.Print(m[3] == "Error" ? Severity::Error : Severity::Warning, m[1].str(),
                static_cast<int>(ParseNumber(m[2].str())), static_cast<int>(ParseNumber(m[4].str())), m[5].str());
    }
    // A nonzero exit status with no parsed error still counts as one error, so an assembler
    // failure is never silent.
    if (status != 0 && p.errors == before)
        p.Print(Severity::Error, "", 0, kNoTools, "the family assembler failed (status " + std::to_string(status) + ")");
}

int Compile(const QxccInvocation& inv, Printer& p) {
    const fs::path object = inv.output;
    fs::path assembly = object;
    assembly.replace_extension(".asm");
    // Removed before any step can fail, so a failed compile cannot leave an older object that
    // looks current.
    Remove(object);
    const std::optional<fs::path> source = tc::FindFile(inv.source);
    if (!source) {
        p.Print(Severity::Error, inv.source, 0, kCantOpen, "cannot open source file");
        return 1;
    }
    auto tools = FindSdcc();
    if (!tools) {
        p.Print(Severity::Error, "", 0, kNoTools, tools.message());
        return 1;
    }
    ScratchFolder scratch;
    if (!scratch.ok()) {
        p.Print(Severity::Error, "", 0, kCantWrite, "cannot make a scratch folder");
        return 1;
    }
    const fs::path sdccOut = scratch.path() / "out.asm";
    // A tool that did not start is reported with status -1, so ParseSdccOutput can turn that into
    // an error.
    ToolRun run = RunTool(SdccArgs(*tools, inv, *source, sdccOut), fs::current_path(), scratch.path());
    for (const auto& d : ParseSdccOutput(run.output, run.started ? run.status : -1))
        p.Print(d.severity, d.file, d.line, d.number, d.text);
    // Any SDCC error stops the run before rewriting; warnings alone let it go on.
    if (p.errors) return 1;
    auto sdccText = ReadFileBytes(sdccOut);
    if (!sdccText) {
        p.Print(Severity::Error, inv.source, 0, kNoTools, "the compiler left no assembly");
        return 1;
    }
    Pic14Rewrite rewritten = RewritePic14Assembly(*sdccText);
    // Each instruction without a family form, such as OPTION or TRIS, becomes an error. Then all
    // of them stop the run together.
    for (const auto& e : rewritten.errors) p.Print(Severity::Error, inv.source, 0, kNoFamilyForm, e);
    if (p.errors) return 1;
    const unsigned room = ProgramWords(inv.device);
    // With room 0 (unknown script) nothing is checked. Otherwise 2100 words against 2040 stops the
    // run before any file is written.
    if (room && rewritten.codeWords > room) {
        p.Print(Severity::Error, inv.source, 0, kTooLarge,
                "program too large: " + std::to_string(rewritten.codeWords) + " words, the chip has " +
                    std::to_string(room));
        return 1;
    }
    // A failure to create the folder is ignored here; the write that follows reports it.
    if (!assembly.parent_path().empty()) {
        std::error_code ec;
        fs::create_directories(assembly.parent_path(), ec);
    }
    if (Status s = WriteFileAtomic(assembly, rewritten.text); !s) {
        p.Print(Severity::Error, assembly.string(), 0, kCantWrite, "cannot write: " + s.message());
        return 1;
    }
    const fs::path qxasm = tc::ProgramFolder() / "qxasm.dll";
    std::vector<std::string> asmArgs = {qxasm.string(), "-p" + inv.device, "-r", "dec", "-o", object.string(),
                                        assembly.string()};
    ToolRun assembled = RunTool(asmArgs, fs::current_path(), scratch.path());
    if (!assembled.started) {
        p.Print(Severity::Error, "", 0, kNoTools, "cannot start " + qxasm.string());
        return 1;
    }
    ReportAssembler(p, assembled.output, assembled.status);
    // The assembler may have left a partial object; it is removed with the errors.
    if (p.errors) {
        Remove(object);
        return 1;
    }
    return 0;
}

}  // namespace

QxccInvocation ParseQxccCommandLine(const std::vector<std::string>& args) {
    QxccInvocation inv;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes an option's value either attached ("-Iinc") or from the next argument ("-I inc").
        // In the second case it advances i, so that value is not read again as a source file.
        auto value = [&](size_t prefix) -> std::string {
            if (a.size() > prefix) return tc::ToolPath(a.substr(prefix));
            if (i + 1 < args.size()) return tc::ToolPath(args[++i]);
            inv.errors.push_back("option " + a + " needs a value");
            return {};
        };
        if (a.empty()) continue;
        // Options a caller passes that change nothing here are accepted and dropped.
        if (a == "-V" || a == "--verbose" || a == "--use-non-free" || a == "-mmc8x" || a == "-Wa" ||
            a == "--std-c99" || a == "--i-code-in-asm" || a == "-c") {
            continue;
        }
        if (a.rfind("-Wa,", 0) == 0) continue;  // options for the assembler: it takes none that matter
        // A bare "-p" fails the size test and falls through to "unknown option -p".
        if (a.rfind("-p", 0) == 0 && a.size() > 2) inv.device = a.substr(2);
        else if (a.rfind("-I", 0) == 0) inv.includes.push_back(value(2));
        else if (a.rfind("-D", 0) == 0) inv.defines.push_back(value(2));
        else if (a.rfind("-o", 0) == 0) inv.output = value(2);
        else if (a[0] == '-') inv.errors.push_back("unknown option " + a);
        else if (inv.source.empty()) inv.source = tc::ToolPath(a);
        else inv.errors.push_back("more than one source file: " + a);
    }
    if (inv.device.empty()) inv.errors.push_back("no device (-p<device>)");
    if (inv.source.empty()) inv.errors.push_back("no source file");
    // Without -o, the object takes the source's name with ".o": "main.c" gives "main.o".
    if (inv.output.empty() && !inv.source.empty()) {
        fs::path o = inv.source;
        inv.output = o.replace_extension(".o").string();
    }
    return inv;
}

int QxccMain(const std::vector<std::string>& args) {
    Printer p;
    QxccInvocation inv = ParseQxccCommandLine(args);
    if (!inv.errors.empty()) {
        // An object named on a bad command line is removed, as Compile would have done.
        if (!inv.output.empty()) Remove(inv.output);
        for (const auto& e : inv.errors) p.Print(Severity::Error, inv.source, 0, kCommandLine, e);
        return 1;
    }
    int status = Compile(inv, p);
    // Flushed so every printed finding has reached standard output before the status is returned.
    std::fflush(stdout);
    return status;
}

}  // namespace qx::cc
