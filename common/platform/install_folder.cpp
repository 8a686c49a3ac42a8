/*
 * Finds the installation folder from the running program's folder and decides, for each file the
 * programs keep beside the installed data, whether it is read and written in place or through a
 * per-user copy. ProgramFolder feeds InstallFolderFor, which tries the folder itself and then two
 * share folders above it. IsSharedInstall treats an unwritable installation, or a nonzero Shared
 * key in the Install section of Bin/QXTOOLS.INI, as shared. KeptByUser also sends a file to the
 * user's copy when the file's own folder is unwritable. Reading falls back to the installed file
 * when no user copy exists; writing never does.
 */
#include "common/platform/install_folder.h"

#include <unistd.h>

namespace qx {

namespace {

// access checks the calling user's real permissions; a missing folder also counts as not writable.
bool FolderWritable(const fs::path& dir) { return ::access(dir.c_str(), W_OK) == 0; }

// The copy keeps the relative path: "Bin/CHIP.SYS" with Config becomes
// <config>/qxtools/Bin/CHIP.SYS.
fs::path UserCopy(const fs::path& relative, UserFolderKind kind) { return UserFolder(kind) / relative; }

// Whether the programs keep their copy of the installed file in the user's folder.
bool KeptByUser(const fs::path& install, const fs::path& installed) {
    return IsSharedInstall(install) || !FolderWritable(installed.parent_path());
}

}  // namespace

fs::path ProgramFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the current folder is used; if that also fails, the result is
    // an empty path.
    return ec ? fs::current_path(ec) : exe.parent_path();
}

bool HoldsInstallation(const fs::path& dir) {
    return FindCaseInsensitive(dir, "Bin") || FindCaseInsensitive(dir, "Device") ||
           FindCaseInsensitive(dir, "mcu.packet");
}

fs::path InstallFolderFor(const fs::path& programFolder) {
    if (HoldsInstallation(programFolder)) return programFolder;
    // For <prefix>/bin the first candidate reaches <prefix>/share/qx-tools; for
    // <prefix>/lib/qx-tools the second does.
    for (const char* up : {"../share/qx-tools", "../../share/qx-tools"}) {
        fs::path candidate = (programFolder / up).lexically_normal();
        if (HoldsInstallation(candidate)) return candidate;
    }
    return programFolder;  // no installation anywhere: the programs say what is missing
}

std::optional<IniDocument> ReadInstallSettings(const fs::path& install) {
    auto bin = FindCaseInsensitive(install, "Bin");
    auto file = bin ? FindCaseInsensitive(*bin, "QXTOOLS.INI") : std::nullopt;
    if (!file) return std::nullopt;
    auto ini = IniDocument::Load(file->string());
    if (!ini) return std::nullopt;
    return std::move(*ini);
}

bool IsSharedInstall(const fs::path& install) {
    if (!FolderWritable(install)) return true;
    auto settings = ReadInstallSettings(install);
    // A missing settings file or key counts as not shared.
    return settings && settings->GetInt("Install", "Shared", 0) != 0;
}

fs::path UserFolder(UserFolderKind kind) {
    switch (kind) {
        case UserFolderKind::Config: return ConfigFolder() / "qxtools";
        case UserFolderKind::State: return StateFolder() / "qxtools";
        case UserFolderKind::Cache: break;
    }
    return CacheFolder() / "qxtools";
}

fs::path InstallFileToRead(const fs::path& install, const fs::path& relative, UserFolderKind kind) {
    fs::path installed = ResolveCaseInsensitive(install / relative);
    if (KeptByUser(install, installed)) {
        std::error_code ec;
        fs::path mine = UserCopy(relative, kind);
        // Anything but an existing regular file, including a failed check, falls back to the
        // installed file.
        if (fs::is_regular_file(mine, ec)) return mine;
    }
    return installed;
}

fs::path InstallFileToWrite(const fs::path& install, const fs::path& relative, UserFolderKind kind) {
    fs::path installed = ResolveCaseInsensitive(install / relative);
    if (!KeptByUser(install, installed)) return installed;
    fs::path mine = UserCopy(relative, kind);
    std::error_code ec;
    fs::create_directories(mine.parent_path(), ec);  // a failure shows in the write that follows
    return mine;
}

}  // namespace qx
