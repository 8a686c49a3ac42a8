// The family tool chain's runs: the assembler for every .ASM source, the linker, and the
// librarian of a library build.
#include <cerrno>

#include "common/text/text.h"
#include "ide/build/batch_line.h"
#include "ide/build/build_names.h"
#include "ide/build/code_generator.h"

namespace qx {

int CCodeGenerator::Compile() {
    Show(Text("build.compiling"));
    for (const auto& source : in_.sources) {
        std::string ext = SourceExtension(source);
        if (in_.IsAssembly() && in_.chipSeries == 19 && (ext == ".ASM" || ext == ".INC")) CheckFarJumps(source);
        int rc = 0;
        if (ext == ".ASM") rc = AssembleSource(source);
        else if (ext == ".C") rc = CompileCSource(source);
        if (rc < 0) return -1;
    }
    return in_.IsAssembly() ? ErrorCount + WarningCount : ErrorCount;
}

int CCodeGenerator::AssembleSource(const std::string& source) {
    std::string stem = ObjectStem(source);
    std::string errorFile = stem + ".err";
    std::string path = CommandLinePath(source, in_.projectDir);
    Show(path);
    std::string tool = ToolPath(tool_, "bina/qxasm.dll");
    std::string line = "\"" + BatchTextOf(tool) + "\"" + " -p" + BatchArgOf(in_.deviceName) + " -i -c -r dec" +
                       " -I\"" + BatchTextOf(ToolPath(tool_, "header")) + "\" " + "-o " +
                       BatchArgOf(stem) + " " + BatchArgOf(path) + " >" + BatchArgOf(errorFile) +
                       " 2>&1";
    BatchRun run = RunBuildBatch(line, BatchKind::Tool, tool);
    if (run == BatchRun::WriteFailed) {
        Box(TextF("build.batch_error", (in_.projectDir / "obj" / "Build.bat").c_str()));
        return -1;
    }
    if (run == BatchRun::Ended) FilterToolText(ToolOutput());
    return 0;
}

std::string CCodeGenerator::ObjectList() const {
    return MakeObjectList(in_.sources, in_.projectDir, ToolChainOf(in_));
}

// Runs a link or library line with its output into obj/Build.out. Returns -1 when the batch
// file cannot be written (the message box names the system's error code unless told not to),
// else the error count. A link must leave its HEX image: when it is missing or unreadable that
// is an error too, named with the reason.
int CCodeGenerator::RunLinkLine(std::string line, const std::string& program, bool needImage, bool withErrorCode) {
    line += " >obj/Build.out  2>&1";
    BatchRun run = RunBuildBatch(line, BatchKind::Link, program);
    if (run == BatchRun::WriteFailed) {
        Box(withErrorCode ? TextF("build.link_error", errno) : Text("build.relink_error"));
        return -1;
    }
    bool printed = run == BatchRun::Ended && !ToolOutput().empty();
    if (printed) FilterToolText(ToolOutput());
    if (needImage && ErrorCount == 0) {
        fs::path image = in_.projectDir / "output" / (in_.projectName + ".hex");
        if (auto bytes = ReadFileBytes(image); !bytes || bytes->empty()) {
            if (!printed) Show(Text("build.checksum_error"));
            CountBuildError(bytes ? image.string() + ": " + Text("build.empty_file") : bytes.message());
        }
    }
    return ErrorCount;
}

int CCodeGenerator::Link() {
    if (ToolChainOf(in_) == ToolChain::Xc8Pic18 || ToolChainOf(in_) == ToolChain::Xc8Pic14) return LinkXc8();
    std::string objects = ObjectList();
    std::string script = ToolPath(tool_, "lkr/" + in_.deviceName + ".lkr");
    std::error_code ec;
    if (!fs::is_regular_file(script, ec)) {  // a chip without a linker script (NoDev): a failed link
        Show(TextF("build.no_such_file", (script + " ").c_str()));
        ++ErrorCount;
        return -1;
    }
    bool cLinker = ToolChainOf(in_) == ToolChain::OldC && in_.cType == 1;
    std::string tool = ToolPath(tool_, cLinker ? "bina/qxlink_a.dll" : "bina/qxlink.dll");
    std::string line = "\"" + BatchTextOf(tool) + "\" -m -c " + objects + " -o " +
                       BatchArgOf("output/" + in_.projectName) + " -s " + BatchArgOf(script) + " ";
    if (!in_.IsAssembly())
        line += "-I\"" + BatchTextOf(ToolPath(tool_, "liba")) + "\" " + BatchArgOf(in_.deviceName + ".lib") + " ";
    return RunLinkLine(line, tool, true);
}

int CCodeGenerator::CreateLibrary() {
    if (ToolChainOf(in_) == ToolChain::Xc8Pic18 || ToolChainOf(in_) == ToolChain::Xc8Pic14) return CreateXc8Library();
    std::string objects = ObjectList();
    std::string line, program;
    if (CountObjectEntries(in_.sources, ToolChainOf(in_)) >= 2) {
        program = ToolPath(tool_, "bina/qxlib.exe");
        line = BatchArgOf(program) + " -c " + BatchArgOf("output/" + in_.projectName + ".A") + " " + objects;
    } else {
        program = "copy";
        line = "copy " + objects + BatchArgOf("output/" + in_.projectName + ".o");
    }
    return RunLinkLine(line, program, false);
}

}  // namespace qx
