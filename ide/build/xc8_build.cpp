// The XC8 runs of a C build: the first pass of every .C source, the link into lnk/, the library
// run, and for PIC18 mode the rewrite of XC8's listing and image into output/ with the dump the
// debugger reads (PIC14 mode: c/xc8_pic14_build.cpp).
#include <cerrno>

#include "common/platform/profile.h"
#include "common/text/text.h"
#include "ide/build/build_names.h"
#include "ide/build/c/rewrite_listing.h"
#include "ide/build/c/xc8_command.h"
#include "ide/build/code_generator.h"
#include "ide/build/xc8_compiler.h"

namespace qx {

int CCodeGenerator::CompileCSource(const std::string& source) {
    if (ToolChainOf(in_) == ToolChain::OldC) return CompileOldC(source);
    auto program = Xc8Program();
    if (!program) {
        Show(program.message());
        ++ErrorCount;
        return 0;
    }
    std::string stem = ObjectStem(source);
    std::string path = CommandLinePath(source, in_.projectDir);
    Show(path);
    std::string line = build::Xc8Pass1Line(in_, *program, path, stem + ".p1", stem + ".err");
    return RunCompilerLine(line, *program);
}

// A compile-kind run whose stop at the time limit is an error (the source did not compile):
// -1 when the batch file cannot be written, else 0.
int CCodeGenerator::RunCompilerLine(const std::string& line, const std::string& program) {
    BatchRun run = RunBuildBatch(line, BatchKind::Tool, program);
    if (run == BatchRun::WriteFailed) {
        Box(TextF("build.batch_error", (in_.projectDir / "obj" / "Build.bat").c_str()));
        return -1;
    }
    if (run == BatchRun::Ended) FilterToolText(ToolOutput());
    else if (timedOut_) CountTimeOut(program, BatchKind::Tool);
    return 0;
}

// A compiler that hangs is stopped at its limit; its source must not count as compiled.
void CCodeGenerator::CountTimeOut(const std::string& program, BatchKind kind) {
    Show(TextF("build.tool_timeout", program.c_str(), kind == BatchKind::Tool ? limits.toolMs : limits.linkMs));
    ++ErrorCount;
}

Result<std::string> CCodeGenerator::Xc8Program() const {
    UserProfile profile(kIdeProfileKey);
    auto program = ResolveXc8Compiler(install_, tool_, &profile);
    if (!program) return Result<std::string>::Fail(program.message());
    return program->string();
}

int CCodeGenerator::LinkXc8() {
    auto program = Xc8Program();
    if (!program) {
        Show(program.message());
        return ++ErrorCount;
    }
    std::string line = build::Xc8LinkLine(in_, *program, ObjectList()) + " >obj/Build.out  2>&1";
    BatchRun run = RunBuildBatch(line, BatchKind::Link, *program);
    if (run == BatchRun::WriteFailed) {
        Box(TextF("build.link_error", errno));
        return -1;
    }
    if (ToolChainOf(in_) == ToolChain::Xc8Pic14) {
        if (run == BatchRun::Ended) return TranslatePic14Build(ToolOutput());
        if (timedOut_) CountTimeOut(*program, BatchKind::Link);
        else ++ErrorCount;
        return ErrorCount;
    }
    if (run == BatchRun::Ended && !ToolOutput().empty()) FilterToolText(ToolOutput());
    else if (timedOut_) CountTimeOut(*program, BatchKind::Link);
    if (ErrorCount > 0) return ErrorCount;
    fs::path image = in_.projectDir / "lnk" / (in_.projectName + ".hex");
    if (auto bytes = ReadFileBytes(image); !bytes || bytes->empty()) {
        CountBuildError(bytes ? image.string() + ": " + Text("build.empty_file") : bytes.message());
        return ErrorCount;
    }
    return 0;
}

int CCodeGenerator::CreateXc8Library() {
    auto program = Xc8Program();
    if (!program) {
        Show(program.message());
        return ++ErrorCount;
    }
    return RunLinkLine(build::Xc8LibraryLine(in_, *program, ObjectList()), *program, false);
}

// output/{N}.lst, .hex and .cofv are written only when the whole rewrite succeeded; the map and
// the debug file are copied beside them.
int CCodeGenerator::RewriteXc8Pic18() {
    fs::path lnk = in_.projectDir / "lnk";
    fs::path out = in_.projectDir / "output";
    std::string listingName = "lnk/" + in_.projectName + ".lst";
    auto listing = ReadFileBytes(lnk / (in_.projectName + ".lst"));
    auto hex = ReadFileBytes(lnk / (in_.projectName + ".hex"));
    if (!listing || !hex) {
        CountBuildError(!listing ? listing.message() : hex.message());
        return 1;
    }
    auto rewritten = build::RewriteListing(*listing, *hex, CSources());
    if (!rewritten) {
        Show(TextF("build.rewrite_failed", listingName.c_str(), rewritten.message().c_str()));
        ++ErrorCount;
        return 1;
    }
    const std::pair<std::string, const std::string*> products[] = {
        {".hex", &rewritten->hex}, {".lst", &rewritten->listing}, {".cofv", nullptr}};
    std::string dump = build::Pic18DumpText(rewritten->lines);
    for (const auto& [ext, text] : products) {
        if (Status written = WriteFileAtomic(out / (in_.projectName + ext), text ? *text : dump, Durability::NoSync); !written) {
            CountBuildError(written.message());
            return 1;
        }
    }
    for (const char* ext : {".map", ".sdb"}) {
        std::error_code ec;
        fs::path from = lnk / (in_.projectName + ext);
        if (fs::exists(from, ec)) fs::copy_file(from, out / (in_.projectName + ext), fs::copy_options::overwrite_existing, ec);
        if (ec) CountBuildError(from.string() + ": " + ec.message());
    }
    return ErrorCount > 0 ? 1 : 0;
}

}  // namespace qx
