/*
 * Builds the list of C functions, each with its source file and first line, from whichever outputs
 * the project's tool chain leaves, and finds a definition by name in that list. The dump must open
 * even for tool chains that do not read it.
 */
#include "ide/debuginfo/function_index.h"

#include <unordered_set>

#include "common/text/text.h"
#include "ide/debuginfo/debug_text.h"
#include "ide/debuginfo/oldc_reader.h"
#include "ide/debuginfo/xc8_reader.h"

namespace qx::debuginfo {
namespace {

// The older compiler's assembly outputs "obj/<C file without its last character>asm", in list
// order; the first repeat of a name ends its file.
std::vector<stru_FunctionInfo> OldCIndex(const DebugProject& project) {
    std::vector<stru_FunctionInfo> index;
    std::unordered_set<std::string> seen;
    // This map is built from empty text, so Find never succeeds and function addresses stay 0;
    // only names and lines are used here.
    const OldCMap noMap({}, project.sources);
    for (std::size_t i = 0; i < project.sources.size(); ++i) {
        std::string file = fs::path(NativeSeparators(project.sources[i])).filename().string();
        // Any extension that contains ".C" after upper-casing passes, for example ".c" or ".cpp".
        if (ToUpperAscii(fs::path(file).extension().string()).find(".C") == std::string::npos) continue;
        // The last character of the file name is replaced by "asm": "main.c" becomes "main.asm".
        auto text = ReadProductText(project.directory / "obj" / (file.substr(0, file.size() - 1) + "asm"));
        if (!text) continue;
        // The stem drops the last two characters, for example "main" from "main.c", to match the
        // section names S_<stem>__<function>.
        std::string stem = file.substr(0, file.size() >= 2 ? file.size() - 2 : 0);
        for (stru_FunctionInfo& f : ReadOldCFunctions(*text, stem, static_cast<int>(i), noMap)) {
            // A repeated name ends this file's list only; later files are still read.
            if (!seen.insert(f.name).second) break;
            index.push_back(std::move(f));
        }
    }
    return index;
}

}  // namespace

Result<std::vector<stru_FunctionInfo>> BuildFunctionIndex(const DebugProject& project) {
    fs::path dumpPath = BuildProduct(project.directory, project.name + ".cofv");
    auto dump = ReadProductText(dumpPath);
    // This check comes before the switch, so even an assembly project fails when the dump is
    // missing.
    if (!dump) return Error{dumpPath.string() + Text("debuginfo.open_failed")};
    std::optional<uint32_t> main;
    SourceIndex sources(project.sources);
    switch (project.toolChain) {
        case ToolChain::Assembly: return std::vector<stru_FunctionInfo>{};
        case ToolChain::Xc8Pic18: {
            auto map = ReadProductText(BuildProduct(project.directory, project.name + ".map"));
            if (!map) return std::vector<stru_FunctionInfo>{};
            auto index = ReadXc8Functions(*map, main);
            AssignFunctionLines(index, *dump, project.directory, sources);
            return index;
        }
        case ToolChain::Xc8Pic14: return ReadPic14Functions(*dump, sources, main);
        case ToolChain::OldC: return OldCIndex(project);
    }
    return std::vector<stru_FunctionInfo>{};
}

std::optional<Definition> FindDefinition(const std::vector<stru_FunctionInfo>& index, std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Compiled C names carry a leading underscore; entries with no project file are skipped.
    const std::string key = "_" + std::string(name);
    for (const stru_FunctionInfo& f : index)
        if (f.file >= 0 && EqualsNoCase(f.name, key)) return Definition{f.file, f.firstLine};
    return std::nullopt;
}

std::string_view DefinitionName(std::string_view selection) {
    // A selection that spans a line break yields no name.
    return selection.find_first_of("\r\n") == std::string_view::npos ? selection : std::string_view();
}

}  // namespace qx::debuginfo
