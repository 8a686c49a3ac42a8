// The old family C compiler's runs: the compile run of every .C source, and for C tool-chain
// type 1 the fix-up after the link (bank selections the linker made wrong are dropped from the
// compiler's assembly, which is assembled and linked again with the plain family linker).
#include <map>

#include "common/text/text.h"
#include "ide/build/build_names.h"
#include "ide/build/c/oldc_command.h"
#include "ide/build/c/oldc_fixup.h"
#include "ide/build/code_generator.h"

namespace qx {

int CCodeGenerator::CompileOldC(const std::string& source) {
    std::string path = CommandLinePath(source, in_.projectDir);
    Show(path);
    std::string compiler = build::OldCCompiler(in_.cType);
    if (compiler.empty()) {  // no old compiler exists for this chip: never a build that claims success
        Show(TextF("build.oldc_no_compiler", path.c_str(), in_.deviceName.c_str(), in_.cType));
        ++ErrorCount;
        return 0;
    }
    std::string program = ToolPath(tool_, compiler);
    std::string stem = ObjectStem(source);
    std::string line = build::OldCCompileLine(program, tool_, in_.deviceName, path, stem + ".o", stem + ".err");
    return RunCompilerLine(line, program);
}

// The compiler-made assembly files are read once, edited in memory and each written back whole
// (atomically) before the assembler runs again. Only these files are ever edited: a map that
// names another file (outside obj/, or a source of the user's) changes nothing.
int CCodeGenerator::FixupOldCOutput() {
    std::map<std::string, std::string> texts;  // "obj/<name>asm" -> its text
    std::map<std::string, std::string> original;
    for (const auto& source : in_.sources) {
        if (SourceExtension(source) != ".C") continue;
        std::string name = ObjectStem(source) + ".asm";
        if (texts.count(name)) continue;
        auto text = ReadFileBytes(in_.projectDir / name);
        if (!text) continue;
        original[name] = *text;
        texts[name] = build::RemoveFirstRadixDec(std::move(*text));
    }
    auto map = ReadFileBytes(in_.projectDir / "output" / (in_.projectName + ".map"));
    if (!map) {
        CountBuildError(map.message());
        return -1;
    }
    if (auto symbols = build::ReadMapSymbols(*map)) {
        for (const auto& symbol : *symbols) {
            if (!build::InSecondBank(symbol)) continue;
            if (symbol.name.rfind("r0x", 0) == 0) {
                fs::path named = fs::path(NativeSeparators(symbol.file)).lexically_normal();
                if (named.is_absolute()) named = named.lexically_relative(in_.projectDir);
                if (auto it = texts.find(named.generic_string()); it != texts.end()) build::RemoveBankSelects(it->second, symbol.name);
            } else {
                for (auto& [name, text] : texts) build::RemoveBankSelects(text, symbol.name);
            }
        }
    }
    for (const auto& [name, text] : texts) {
        if (text == original[name]) continue;
        if (Status written = WriteFileAtomic(in_.projectDir / name, text, Durability::NoSync); !written) {
            CountBuildError(written.message());
            return ErrorCount;
        }
    }
    int result = Reassemble();
    return result == 0 ? Relink() : result;
}

int CCodeGenerator::Reassemble() {
    std::string assembler = ToolPath(tool_, "bina/qxasm.dll");
    for (const auto& source : in_.sources) {
        std::string ext = SourceExtension(source);
        std::string stem = ObjectStem(source);
        std::string line;
        if (ext == ".ASM") {
            line = build::ReassembleLine(assembler, tool_, stem, CommandLinePath(source, in_.projectDir), stem + ".err");
        } else if (ext == ".C") {
            line = build::ReassembleLine(assembler, tool_, stem + ".o", stem + ".asm", stem + ".err");
        } else {
            continue;
        }
        if (RunCompilerLine(line, assembler) < 0) return -1;
    }
    return ErrorCount;
}

int CCodeGenerator::Relink() {
    std::string script = ToolPath(tool_, "lkr/" + in_.deviceName + ".lkr");
    std::string linker = ToolPath(tool_, "bina/qxlink.dll");
    std::string objects = MakeObjectList(build::RelinkSources(in_.sources), in_.projectDir, ToolChain::OldC);
    RemoveImage();  // the image the link checks for must be this link's
    return RunLinkLine(build::RelinkLine(linker, tool_, objects, in_.projectName, script, in_.deviceName), linker, true,
                       false);
}

}  // namespace qx
