// Where a program finds its installation and where it writes the files that live beside it.
//  - DefaultInstallFolder: without --install, a program uses its own folder when that holds an
//    installation (a build's sample folder, a copied installation), else <prefix>/share/qx-tools
//    for a program installed in <prefix>/bin or <prefix>/lib/qx-tools (the package's layout).
//  - A shared installation (read-only for this user, or marked `[Install] Shared=1` in
//    Bin/QXTOOLS.INI, as the package does) is never written: the files the programs keep beside
//    the installed data (LastSelChip.TXT, the settings dialog's Bin/CHIP.SYS) go to the user's
//    folders instead, and are read from there first. A writable installation keeps them inside.
#pragma once

#include <optional>
#include <string_view>

#include "common/ini/ini.h"
#include "common/platform/files.h"

namespace qx {

// The folder of the running program (/proc/self/exe), else the current folder.
fs::path ProgramFolder();
// The installation folder for a program in `programFolder` (see above).
fs::path InstallFolderFor(const fs::path& programFolder);
inline fs::path DefaultInstallFolder() { return InstallFolderFor(ProgramFolder()); }
// Whether `dir` holds an installation (a Bin or Device folder, or mcu.packet).
bool HoldsInstallation(const fs::path& dir);

// Bin/QXTOOLS.INI of the installation; nullopt when it is missing or unreadable.
std::optional<IniDocument> ReadInstallSettings(const fs::path& install);
bool IsSharedInstall(const fs::path& install);

// The per-user state folder ($XDG_STATE_HOME or ~/.local/state) and cache folder
// ($XDG_CACHE_HOME or ~/.cache); files.cpp defines them beside ConfigFolder.
fs::path StateFolder();
fs::path CacheFolder();

// The user's folders for the tool set's own files ($XDG_*_HOME or their defaults, + "qxtools").
enum class UserFolderKind { Config, State, Cache };
fs::path UserFolder(UserFolderKind kind);

// A file the programs both read from and write beside the installed data, `relative` to the
// installation (e.g. "LastSelChip.TXT", "Bin/CHIP.SYS"; found without regard to case).
// Reading: in a shared installation the user's copy when there is one, else the installed file.
fs::path InstallFileToRead(const fs::path& install, const fs::path& relative, UserFolderKind kind);
// Writing: the installed file, or in a shared installation the user's copy (its folder is created).
fs::path InstallFileToWrite(const fs::path& install, const fs::path& relative, UserFolderKind kind);

}  // namespace qx
