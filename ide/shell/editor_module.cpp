/*
 * Finds and loads the editor module once and keeps the outcome in one function-local state.
 * LoadEditorModule walks SearchFolders in order and stops at the first folder that holds a regular
 * file with the module's name. LoadFrom opens that file, checks its interface number, and only
 * then binds create and send. The error text and loaded flag are kept, so later calls answer
 * without searching. SetEditorModuleFoldersForTest resets that state and can point the search at
 * other folders.
 */
#include "ide/shell/editor_module.h"

#include <QCoreApplication>
#include <optional>
#include <system_error>

#include "common/platform/dynamic_library.h"
#include "common/text/text.h"

#ifndef QX_EDITOR_INSTALLED_DIR
#error "QX_EDITOR_INSTALLED_DIR (the package's programs folder) comes from cmake/Packaging.cmake"
#endif

namespace qx {
namespace {

struct LoadState {
    // When set, this replaces the usual search folders.
    std::optional<std::vector<std::filesystem::path>> testFolders;
    bool tried = false;
    EditorModule module;
    bool loaded = false;
    std::string error;
};

LoadState& State() {
    static LoadState state;
    return state;
}

std::vector<std::filesystem::path> SearchFolders() {
    if (State().testFolders) return *State().testFolders;
    std::vector<std::filesystem::path> folders{QCoreApplication::applicationDirPath().toStdString()};
    std::filesystem::path installed = QX_EDITOR_INSTALLED_DIR;
    // The install folder is skipped when it is the program's own folder, so no folder is searched
    // twice.
    if (installed != folders.front()) folders.push_back(installed);
    return folders;
}

// Loads the module at `file`; the user's message on failure.
std::string LoadFrom(const std::filesystem::path& file, EditorModule& module) {
    std::string name = file.string();
    void* library = OpenLibrary({name.c_str()});
    if (!library) return TextF("shell.editor_load_failed", name.c_str(), LastLibraryError().c_str());
    QxEditorAbiFn abi = nullptr;
    if (!BindSymbol(library, "qx_editor_abi", abi))
        return TextF("shell.editor_wrong_abi", name.c_str(), "-", std::to_string(kEditorAbi).c_str());
    if (int found = abi(); found != kEditorAbi)
        return TextF("shell.editor_wrong_abi", name.c_str(), std::to_string(found).c_str(), std::to_string(kEditorAbi).c_str());
    // The entry points go into a local first, so the caller's module stays untouched if binding
    // fails.
    EditorModule m;
    if (!BindSymbol(library, "qx_editor_create", m.create) || !BindSymbol(library, "qx_editor_send", m.send))
        return TextF("shell.editor_wrong_abi", name.c_str(), "-", std::to_string(kEditorAbi).c_str());
    module = m;
    return {};
}

}  // namespace

const EditorModule* LoadEditorModule(std::string* error) {
    LoadState& s = State();
    if (!s.tried) {
        s.tried = true;
        std::string searched;
        for (const auto& folder : SearchFolders()) {
            std::filesystem::path file = folder / kEditorModuleFile;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) {
                searched += (searched.empty() ? "" : ", ") + folder.string();
                continue;
            }
            // The first module found decides: a broken one is reported, not passed over.
            s.error = LoadFrom(file, s.module);
            s.loaded = s.error.empty();
            break;
        }
        // No file was found, so the message lists every folder searched.
        if (!s.loaded && s.error.empty()) s.error = TextF("shell.editor_not_found", kEditorModuleFile, searched.c_str());
    }
    if (!s.loaded && error) *error = TextF("shell.editor_unavailable", s.error.c_str());
    return s.loaded ? &s.module : nullptr;
}

void SetEditorModuleFoldersForTest(std::vector<std::filesystem::path> folders) {
    LoadState& s = State();
    // Forgets tried, loaded and the error, so the next LoadEditorModule searches again.
    s = LoadState{};
    if (!folders.empty()) s.testFolders = std::move(folders);
}

}  // namespace qx
