#include "ide/build/code_generator.h"

#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "common/platform/install_folder.h"
#include "common/protect/protect.h"
#include "common/text/text.h"
#include "translator/burnfile/burn_settings.h"
#include "ide/build/batch_line.h"
#include "ide/build/build_names.h"
#include "ide/build/build_state.h"
#include "ide/build/burn_step.h"
#include "ide/build/codepage.h"
#include "ide/build/toolchain_parts.h"

namespace qx {
namespace {

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

// Deletes every file directly in `folder`; sub-folders are left alone.
void DeleteFilesIn(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!IsFolder(it->path())) fs::remove(it->path(), ec);
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace

ToolChain ToolChainOf(const BuildInputs& in) {
    if (in.IsAssembly()) return ToolChain::Assembly;
    if (in.cType == 3) return ToolChain::Xc8Pic18;
    if (in.cCompiler == 2) return ToolChain::Xc8Pic14;
    return ToolChain::OldC;
}

CCodeGenerator::CCodeGenerator(Host& host, fs::path installDir)
    : host_(host), install_(std::move(installDir)) {
    std::error_code ec;  // the build changes the working folder; keep the installation reachable
    if (fs::path abs = fs::absolute(install_, ec); !ec) install_ = abs;
}

fs::path CCodeGenerator::ToolChainFolder() { return DocumentsFolder() / "mcu"; }

void CCodeGenerator::Show(const std::string& line) { host_.Output(OutputList::Build, line); }

void CCodeGenerator::Box(const std::string& text) { host_.Error(text, Text("common.error_caption")); }

void CCodeGenerator::Prepare(const BuildInputs& in) {
    in_ = in;
    tool_ = ToolChainFolder();
    private_.clear();
}

// Runs `build` with the project's burn-file step in place (unless the owner set one).
template <class Run>
int WithBurnStep(CCodeGenerator& gen, const CProject& project, const ChipCfg& cfg, Host& host,
                 const fs::path& install, Run build) {
    if (gen.writeBurnFiles) return build();
    gen.writeBurnFiles = MakeBurnFileStep(project, cfg, host, burn::MakeBurnEnvironment(install, cfg));
    int result = build();
    gen.writeBurnFiles = nullptr;
    return result;
}

int CCodeGenerator::IncrementalBuild(CProject& project, const ChipCfg& cfg) {
    return WithBurnStep(*this, project, cfg, host_, install_, [&] {
        bool ok = project.LastBuildOk();
        int result = IncrementalBuild(MakeBuildInputs(project, cfg.writerFileSuffix), ok, project.RecordedFileTimes());
        project.SetLastBuildOk(ok);
        return result;
    });
}

int CCodeGenerator::Build(CProject& project, const ChipCfg& cfg, BuildMode mode) {
    return WithBurnStep(*this, project, cfg, host_, install_,
                        [&] { return Build(MakeBuildInputs(project, cfg.writerFileSuffix), mode); });
}

int CCodeGenerator::IncrementalBuild(const BuildInputs& in, bool& lastBuildOk, FileTimes& recordedFileTimes) {
    host_.ClearOutput(OutputList::Build);
    if (lastBuildOk) {
        bool changed = false;
        for (const auto& file : in.sources) {
            if (!SourceChanged(file, recordedFileTimes)) continue;
            std::error_code ec;
            auto time = fs::last_write_time(file, ec);
            if (!ec) recordedFileTimes[file] = time;
            changed = true;
        }
        std::error_code ec;
        if (!changed && fs::is_regular_file(in.projectDir / "output" / (in.projectName + ".hex"), ec)) {
            Prepare(in);
            ErrorCount = 0;
            bool written = RunBurnFileStep();
            Show(Text("ide.10020"));
            lastBuildOk = written;
            return written ? 0 : ErrorCount;
        }
    }
    int result = Build(in, BuildMode::ProgramBuild);
    lastBuildOk = result == 0;
    return result;
}

int CCodeGenerator::Build(const BuildInputs& in, BuildMode mode) {
    ErrorCount = WarningCount = MessageCount = 0;
    Prepare(in);
    std::error_code ec;
    fs::path saved = fs::current_path(ec);
    fs::current_path(in_.projectDir, ec);
    Show(TextF("build.header", in_.projectName.c_str()));
    if (!CheckNames()) {
        fs::current_path(saved, ec);
        return -1;
    }
    DeleteFilesIn(in_.projectDir / "obj");
    CleanOutputFolder();
    if (Status unpacked = UnpackToolChain(); !unpacked) {
        Show(Text("ide.10017"));
        if (!unpacked.message().empty()) Show(unpacked.message());
        fs::current_path(saved, ec);
        return -1;
    }
    PatchHeader();
    int result = Compile();
    if (mode == BuildMode::ProgramBuild && result == 0) {
        Show(Text("build.linking"));
        result = Link();
        if (result == 0 && ToolChainOf(in_) == ToolChain::OldC && in_.cType == 1) {
            result = FixupOldCOutput();
            if (result != 0) RemoveImage();  // the first link's image must not pass for the program
        }
        if (result == 0) {
            if (DumpDebugInfo() == 0) Show(TextF("build.dump_done", in_.UpperName().c_str()));
            if (ErrorCount > 0) result = ErrorCount;  // the dump could not be stored whole
            else if (in_.IsAssembly() && in_.chipSeries == 19) result = CheckListingJumps(in_.UpperName());
        }
    } else if (mode == BuildMode::LibraryBuild && result == 0) {
        Show(Text("build.linking"));
        result = CreateLibrary();
    }
    Show(TextF("build.summary", in_.UpperName().c_str(), ErrorCount, WarningCount, MessageCount));
    if (mode == BuildMode::ProgramBuild && result == 0) {
        // An image that cannot be read back or a burn file that cannot be written fails the
        // build after all; the summary is shown again with the final count.
        int before = ErrorCount;
        if (CheckRomRange()) RunBurnFileStep();
        if (ErrorCount != before) {
            result = ErrorCount;
            Show(TextF("build.summary", in_.UpperName().c_str(), ErrorCount, WarningCount, MessageCount));
        }
    }
    Finish();
    fs::current_path(saved, ec);
    return result;
}

// Every name that ends up on a command line must be writable there without changing what runs.
bool CCodeGenerator::CheckNames() {
    std::vector<std::string> names = {tool_.string(), in_.projectName, in_.deviceName};
    for (const auto& s : in_.sources) names.push_back(s);
    for (const auto& name : names) {
        if (IsBatchSafe(name)) continue;
        std::string shown;
        for (unsigned char c : name) shown += c < 0x20 ? '?' : static_cast<char>(c);
        Show(TextF("build.unusable_name", shown.c_str()));
        return false;
    }
    return true;
}

// Deletes every file of output/ except HEX and burn files of other names.
void CCodeGenerator::CleanOutputFolder() {
    std::string suffix = "." + ToUpperAscii(in_.writerFileSuffix);
    std::string upper = in_.UpperName();
    const std::string kept[] = {".HEX", ".QXW", ".BW", suffix};
    std::error_code ec;
    fs::path folder = in_.projectDir / "output";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsFolder(it->path())) continue;
        std::string name = ToUpperAscii(it->path().filename().string());
        bool burnKind = false;
        for (const auto& k : kept) burnKind = burnKind || name.find(k) != std::string::npos;
        bool own = false;
        for (const auto& k : kept) own = own || name == upper + k;
        std::error_code rm;
        if (!burnKind || own) fs::remove(it->path(), rm);
    }
}

// {T} lies in a folder of its own that this build creates (mode 0700, a new name, so no link,
// file or folder of an earlier run is in the way or written through); the archive's entries
// carry the "mcu" folder, and only the parts this project's tool chain runs are unpacked
// (ToolChainEntryFilter). Finish() removes the whole folder again. A shared installation's
// builds unpack into the user's cache folder instead of the documents folder.
Status CCodeGenerator::UnpackToolChain() {
    auto archive = FindCaseInsensitive(install_, "mcu.packet");
    if (!archive) return Status::Fail(TextF("build.no_archive", install_.c_str()));
    fs::path docs = IsSharedInstall(install_) ? UserFolder(UserFolderKind::Cache) : ToolChainFolder().parent_path();
    std::error_code ec;
    fs::create_directories(docs, ec);  // a user without a documents folder yet
    SweepStaleToolChains(docs);
    std::string pattern = (docs / ".qx-toolchain-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return Status::Fail(TextF("build.toolchain_folder", docs.c_str(), std::strerror(errno)));
    private_ = pattern;
    tool_ = private_ / "mcu";
    Status unpacked = ExtractProtectedArchiveStatus(*archive, private_, {}, {}, ToolChainEntryFilter(in_));
    if (unpacked && IsFolder(tool_)) return Status::Ok();
    DeleteFolderTree(private_);
    private_.clear();
    return unpacked ? Status::Fail(TextF("build.no_toolchain_folder", archive->c_str())) : unpacked;
}

// Folders of builds that were killed before their clean-up are removed a day later (a build
// that is still running is never that old).
void CCodeGenerator::SweepStaleToolChains(const fs::path& docs) {
    std::error_code ec;
    auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(docs, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(".qx-toolchain-", 0) != 0 || !IsFolder(it->path())) continue;
        std::error_code t;
        auto time = fs::last_write_time(it->path(), t);
        if (!t && now - time > std::chrono::hours(24)) DeleteFolderTree(it->path());
    }
}

// The old C compilers read the chip from a #define that the build puts into qx.h.
void CCodeGenerator::PatchHeader() {
    if (ToolChainOf(in_) != ToolChain::OldC) return;
    if (in_.cType != 0 && in_.cType != 1 && in_.cType != 2 && in_.cType != 4) return;
    fs::path header = ResolveCaseInsensitive(tool_ / "inc" / "qx.h");
    auto bytes = ReadFileBytes(header);
    if (!bytes) return;
    std::string text;
    int number = 0;
    for (const auto& line : SplitLines(*bytes)) {
        text += line + "\r\n";
        if (++number == 3) text += "#define _" + ToUpperAscii(in_.deviceName) + "\r\n";
    }
    (void)WriteFileAtomic(header, text, Durability::NoSync);  // {T} is deleted after the build
}

bool CCodeGenerator::RunBurnFileStep() {
    if (!writeBurnFiles) return true;
    Status written = writeBurnFiles(in_);
    if (!written) CountBuildError(written.message());
    return written.ok();
}

void CCodeGenerator::RemoveImage() {
    std::error_code ec;
    fs::remove(in_.projectDir / "output" / (in_.projectName + ".hex"), ec);
}

void CCodeGenerator::CountBuildError(const std::string& line) {
    Show(TextF("build.file_error", line.c_str()));
    ++ErrorCount;
}

void CCodeGenerator::Finish() {
    DeleteFilesIn(in_.projectDir / "lnk");
    if (!private_.empty()) DeleteFolderTree(private_);
    private_.clear();
}

void CCodeGenerator::DeleteFolderTree(const fs::path& folder) {
    std::error_code ec;
    if (!IsFolder(folder)) return;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code rm;  // the entry's type comes with the listing: no extra status call
        if (it->is_directory(rm) && !it->is_symlink(rm)) DeleteFolderTree(it->path());
        else fs::remove(it->path(), rm);
    }
    fs::remove(folder, ec);
}

void CCodeGenerator::Clean(const fs::path& projectDir, const std::string& projectName,
                           const std::vector<std::string>& sources) {
    static constexpr std::string_view kProducts[] = {".err", ".lst", ".o", ".cofv", ".hex"};
    std::vector<std::string> stems = {projectName};  // the names the build gives its products
    for (const auto& s : sources) stems.push_back(fs::path(FileNameOf(s)).stem().string());
    for (const fs::path& folder : {projectDir, projectDir / "obj", projectDir / "output"}) {
        const bool buildFolder = folder == projectDir / "obj";  // emptied by every build anyway
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (IsFolder(it->path())) continue;
            std::string name = it->path().filename().string();
            bool product = false;
            for (auto ext : kProducts) product = product || EndsWithNoCase(name, ext);
            bool own = buildFolder;
            for (const auto& stem : stems) own = own || EqualsNoCase(it->path().stem().string(), stem);
            bool listed = false;
            for (const auto& k : sources) listed = listed || fs::path(k) == it->path();
            std::error_code rm;
            if (product && own && !listed) fs::remove(it->path(), rm);
        }
    }
}

}  // namespace qx
