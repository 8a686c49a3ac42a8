// qxcli build|rebuild|lib|clean PRJ: the IDE's build commands without the IDE. The lines the
// output pane would show are printed to stdout; the exit status is 0 only when the build
// result is 0.
//  - build: Build (F7), the incremental build. --times N repeats it N times in one session,
//    as pressing Build again would (the repeats find the project up to date).
//  - rebuild: a full program build, whatever changed.
//  - lib: the library build ("Create librarie").
//  - clean: Clean, deletes the build products.
#include <iostream>

#include "cli/cli.h"
#include "common/settings/settings.h"
#include "common/text/text.h"
#include "ide/build/code_generator.h"
#include "ide/project/cproject.h"

namespace qx::cli {
namespace {

enum class BuildCommand { Build, Rebuild, Library, Clean };

// CHIPCFG of the installation; its defaults when CHIP.SYS cannot be read.
ChipCfg SystemSettings(const fs::path& install) {
    auto settings = ReadSettings(install);
    return settings ? settings->cfg : ChipCfg{};
}

int RunBuildCommand(Context& ctx, std::vector<std::string>& args, BuildCommand command, const char* usage) {
    int times = 1;
    if (auto t = TakeOption(args, "--times")) times = std::max(1, std::atoi(t->c_str()));
    if (args.size() != 1) return Usage(usage);
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(args[0]), ec).lexically_normal();
    CProject project(ctx.host, ctx.install);
    if (Status st = project.OpenChecked(path); !st) return Fail(st.message().empty() ? "not a project: " + args[0] : st.message());
    if (command == BuildCommand::Clean) {
        CCodeGenerator::Clean(project.Folder(), project.Name(), project.Files().Paths());
        return 0;
    }
    if (project.FileCount() == 0 && command != BuildCommand::Rebuild) return Fail("the project has no files");
    CCodeGenerator generator(ctx.host, ctx.install);
    ChipCfg cfg = SystemSettings(ctx.install);
    int result = 0;
    for (int i = 0; i < times; ++i) {
        if (command == BuildCommand::Build) {
            result = generator.IncrementalBuild(project, cfg);
        } else {
            ctx.host.ClearOutput(OutputList::Build);
            BuildMode mode = command == BuildCommand::Library ? BuildMode::LibraryBuild : BuildMode::ProgramBuild;
            result = generator.Build(project, cfg, mode);
            if (mode == BuildMode::ProgramBuild) project.SetLastBuildOk(result == 0);
        }
    }
    return result == 0 ? 0 : Fail(TextF("cli.build_failed", project.Name().c_str()));
}

}  // namespace

int CmdBuild(Context& ctx, std::vector<std::string>& args) {
    return RunBuildCommand(ctx, args, BuildCommand::Build, "build PRJ [--times N]");
}
int CmdRebuild(Context& ctx, std::vector<std::string>& args) {
    return RunBuildCommand(ctx, args, BuildCommand::Rebuild, "rebuild PRJ");
}
int CmdLib(Context& ctx, std::vector<std::string>& args) {
    return RunBuildCommand(ctx, args, BuildCommand::Library, "lib PRJ");
}
int CmdClean(Context& ctx, std::vector<std::string>& args) {
    return RunBuildCommand(ctx, args, BuildCommand::Clean, "clean PRJ");
}

}  // namespace qx::cli
