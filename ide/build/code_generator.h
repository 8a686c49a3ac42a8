// CCodeGenerator: the build of the open project. It runs the outside tool chain (unpacked
// from mcu.packet into {T}, the folder "mcu" of the user's documents folder) one command line
// at a time, shows and counts what the tools print, checks the products and hands over to the
// burn-file writer. Every line goes to the host's Build list; message boxes go through the host.
//
// Results: Build and IncrementalBuild return 0 for success, -1 when the tool chain cannot be
// unpacked, a batch file cannot be written or the linker script is missing, otherwise the
// error count (plus the warning count after the compile step of an assembly project) of the
// step that stopped the build. Nothing outside the project folder and {T} is written; {T} is
// removed at the end of every build.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/host/host.h"
#include "common/platform/files.h"
#include "ide/build/build_inputs.h"
#include "common/settings/settings.h"
#include "ide/project/cproject.h"

namespace qx {
namespace build {
struct CSource;
struct Pic14Target;
}  // namespace build

// Time limits of one tool run, in milliseconds.
struct BuildLimits {
    int toolMs = 300000;  // compile, assemble, dump and translation runs
    int linkMs = 30000;   // link and library runs
};

// Compile, assemble and dump runs end their line with "\r\n" and get the tool limit; link and
// library runs are written without a line end and get the link limit.
struct BatchCommand;

enum class BatchKind { Tool, Link };
enum class BatchRun { Ended, NotEnded, WriteFailed };

class CCodeGenerator {
public:
    CCodeGenerator(Host& host, fs::path installDir);

    // Build / Build All: skips the tools when nothing changed since a successful build and the
    // HEX image exists (a file without a recorded time counts as changed); updates the
    // built flag and the recorded times.
    int IncrementalBuild(const BuildInputs& in, bool& lastBuildOk, FileTimes& recordedFileTimes);
    int Build(const BuildInputs& in, BuildMode mode);
    // The same for the open project with the system settings `cfg`; these run the burn-file
    // step of the project (unless writeBurnFiles is set).
    int IncrementalBuild(CProject& project, const ChipCfg& cfg);
    int Build(CProject& project, const ChipCfg& cfg, BuildMode mode);

    // Clean: deletes the project's own build products (*.err, *.lst, *.o, *.cofv, *.hex): in
    // obj/ every one, in the project folder and output/ those named after the project or one of
    // its sources. Files of the project's own list and every other file are kept.
    static void Clean(const fs::path& projectDir, const std::string& projectName,
                      const std::vector<std::string>& sources);
    // Empties `folder` recursively (symbolic links are removed, never followed) and removes it.
    static void DeleteFolderTree(const fs::path& folder);

    // Where {T} would be without a build: "mcu" in the documents folder. A build unpacks the
    // tool chain into a private folder of its own beside it (ToolFolder() during and after it).
    static fs::path ToolChainFolder();
    const fs::path& ToolFolder() const { return tool_; }

    // The steps, public for the tests and for the C tool chains that reuse them. They work on
    // the inputs of the current build (set by Build, or by Prepare for a single step).
    void Prepare(const BuildInputs& in);
    // Writes obj/Build.bat and runs its line. `program` is the program the line must start
    // (the built-in "copy" for the one-object library); any other first word is not run.
    // The run's output is kept in ToolOutput() and written into the line's redirection file; a
    // file that cannot take it all counts as an error of the build.
    BatchRun RunBuildBatch(const std::string& line, BatchKind kind, const std::string& program);
    const std::string& ToolOutput() const { return toolOutput_; }
    void FilterToolOutput(const fs::path& file);
    void FilterToolText(std::string_view bytes);
    // PIC14 mode: as FilterToolText, without XC8's memory summary; its data-space figure
    // replaces the family linker's "DATA MEMORY USED" line, and warnings also count as
    // translation warnings.
    void FilterPic14Text(std::string_view bytes);
    int Compile();
    int Link();
    int CreateLibrary();
    int DumpDebugInfo();
    void CheckFarJumps(const std::string& source);
    int CheckListingJumps(const std::string& upperName);
    bool CheckRomRange();

    int ErrorCount = 0;
    int WarningCount = 0;
    int MessageCount = 0;
    BuildLimits limits;
    // The burn-file step (QXW files, then the writer file); run after a successful program
    // build whose image passed the range check, and by the up-to-date shortcut. A failed
    // Status (a file that cannot be written) is an error of the build.
    std::function<Status(const BuildInputs&)> writeBurnFiles;

private:
    void Show(const std::string& line);
    void Box(const std::string& text);
    bool CheckNames();
    void CleanOutputFolder();
    Status UnpackToolChain();
    static void SweepStaleToolChains(const fs::path& docs);
    void PatchHeader();
    void Finish();
    bool RunBurnFileStep();
    void StoreToolOutput(const BatchCommand& cmd, bool cut);
    void CountBuildError(const std::string& line);
    int AssembleSource(const std::string& source);
    int CompileCSource(const std::string& source);
    int RunCompilerLine(const std::string& line, const std::string& program);
    // The old compiler (c/oldc_build.cpp): the compile run of one source, and the fix-up of
    // C tool-chain type 1 after a successful link with its assembler and linker runs.
    int CompileOldC(const std::string& source);
    int FixupOldCOutput();
    int Reassemble();
    int Relink();
    void RemoveImage();  // output/{N}.hex
    Result<std::string> Xc8Program() const;
    int LinkXc8();
    int CreateXc8Library();
    int RewriteXc8Pic18();
    // PIC14 mode: XC8's link output filtered, the program translated, assembled and linked
    // into lnk/{N}_pic14.*; returns ErrorCount (plus the translation warnings that stop it).
    int TranslatePic14Build(std::string_view xc8Output);
    bool RunPic14Tool(const std::string& line, const std::string& tool);
    build::Pic14Target Pic14TargetOf() const;
    int WritePic14Outputs();
    std::vector<build::CSource> CSources() const;  // the project's .C sources that can be read
    void CountTimeOut(const std::string& program, BatchKind kind);
    std::string ObjectList() const;
    int RunLinkLine(std::string line, const std::string& program, bool needImage, bool withErrorCode = true);

    Host& host_;
    fs::path install_;
    BuildInputs in_;
    fs::path tool_;     // {T}
    fs::path private_;  // the build's own folder that holds {T}, removed by Finish()
    std::string toolOutput_;  // what the last run printed
    bool timedOut_ = false;   // the last run was stopped at its time limit
    int dataMemoryUsed_ = -1;       // XC8's data-space figure of a PIC14-mode build
    int translationWarnings_ = 0;   // warnings of the PIC14 translation and its tools
};

}  // namespace qx
