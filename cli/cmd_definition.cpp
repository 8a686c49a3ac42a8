// qxcli definition PRJ NAME: the editor's Go To Definition without the IDE. Looks NAME up in the
// function index of the project's last build and prints "file:line" of the function's first
// line. Exit status 1 with a message when the project is no C project, its last build is
// missing or older than a project file, or NAME is not a function of it.
#include <iostream>

#include "cli/cli.h"
#include "common/text/text.h"
#include "ide/build/build_state.h"
#include "ide/debuginfo/function_index.h"
#include "ide/project/cproject.h"

namespace qx::cli {
namespace {

// A session of its own has no built flag: the build counts as current when the dump exists and
// no project file is newer than it.
bool LastBuildCurrent(const BuildInputs& in) {
    std::error_code ec;
    fs::path dump = ResolveCaseInsensitive(in.projectDir / "output" / (in.projectName + ".cofv"));
    auto built = fs::last_write_time(dump, ec);
    if (ec) return false;
    FileTimes times;
    for (const std::string& f : in.sources) times[f] = built;
    return IsBuildCurrent(in, true, times);
}

}  // namespace

int CmdDefinition(Context& ctx, std::vector<std::string>& args) {
    if (args.size() != 2) return Usage("definition PRJ NAME");
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(args[0]), ec).lexically_normal();
    CProject project(ctx.host, ctx.install);
    if (Status st = project.OpenChecked(path); !st) return Fail(st.message().empty() ? "not a project: " + args[0] : st.message());
    BuildInputs in = MakeBuildInputs(project);
    if (in.IsAssembly()) return Fail(Text("cli.definition_not_c"));
    if (!LastBuildCurrent(in)) return Fail(TextF("cli.definition_not_built", args[0].c_str()));
    DebugProject debug = DebugProjectOf(in);
    auto index = debuginfo::BuildFunctionIndex(debug);
    if (!index) return Fail(index.message());
    auto found = debuginfo::FindDefinition(*index, debuginfo::DefinitionName(args[1]));
    if (!found) return Fail(TextF("cli.definition_unknown", args[1].c_str()));
    std::cout << debug.sources[static_cast<std::size_t>(found->file)] << ':' << found->line << '\n';
    return 0;
}

}  // namespace qx::cli
