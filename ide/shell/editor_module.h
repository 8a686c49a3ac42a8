// The editing component module (qx_editor.so), loaded the first time an editor view is made:
// linking the component's library into the IDE would cost every start its loading, although
// no editor exists until the user opens a file. The module is looked for in the program's own
// folder, then in the folder the package installs the programs to; never anywhere else.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ide/shell/editor/editor_module_api.h"

namespace qx {

struct EditorModule {
    QxEditorCreateFn create = nullptr;
    QxEditorSendFn send = nullptr;
};

// The module, loaded on the first call. Null when it is missing, does not load or was built for
// another interface number; `error` (if given) then gets the message for the user. The outcome
// is kept: later calls answer the same without searching again.
const EditorModule* LoadEditorModule(std::string* error = nullptr);

// Test hook: forgets the outcome of the last load and searches `folders` from now on (empty:
// the usual folders again). A module that loaded stays mapped, as at any load.
void SetEditorModuleFoldersForTest(std::vector<std::filesystem::path> folders);

}  // namespace qx
