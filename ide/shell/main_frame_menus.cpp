// CMainFrame: the commands, menus and tool bars, and their enable states.
#include <QDockWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "ide/project/recent_projects.h"
#include "common/ui/qt_text.h"
#include "ide/shell/core/recent_files.h"
#include "ide/shell/debug/debug_frame.h"
#include "ide/shell/main_frame.h"
#include "ide/shell/shell_icons.h"

namespace qx {
namespace {


// The menu text before the tab; the shortcut after it becomes the action's shortcut.
std::pair<QString, QString> SplitMenuText(const char* key) {
    // For example, "&Save\tCtrl+S" gives "&Save" and "Ctrl+S". Text without a tab gives an empty
    // shortcut.
    QString text = T(key);
    int tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0) return {text, {}};
    return {text.left(tab), text.mid(tab + 1)};
}

// Sends the message to the editor window and drops its return value.
void ViewCommand(CIDEView& v, int msg) { v.wnd()->Send(msg); }

}  // namespace

// Makes one command from the translated text, an optional icon and a shortcut, and stores it in
// actions_ under id. Menus, tool bars and UpdateCommandUI look it up there, and a second Add for
// the same id replaces the stored pointer.
QAction* CMainFrame::Add(int id, const char* textKey, const char* icon, const QString& shortcut) {
    auto [text, keys] = SplitMenuText(textKey);
    auto* a = new QAction(text, this);
    // "cmd" followed by the id gives each command an object name of its own.
    a->setObjectName(QStringLiteral("cmd%1").arg(id));
    if (icon) a->setIcon(ShellIcon(icon));
    // An explicit shortcut wins over the one in the menu text.
    QString sc = shortcut.isEmpty() ? keys : shortcut;
    if (!sc.isEmpty()) a->setShortcut(QKeySequence(sc));
    // remove changes text in place after the action has already taken it, so only the status tip
    // loses the & mnemonic.
    a->setStatusTip(text.remove(QLatin1Char('&')));
    actions_[id] = a;
    return a;
}

// The action for id must already exist, so Bind always follows Add.
void CMainFrame::Bind(int id, void (CMainFrame::*slot)()) {
    connect(actions_.at(id), &QAction::triggered, this, slot);
}

// Menus, tool bars and UpdateCommandUI look actions up by id, so each id they name must be added
// here first. The bar and status-bar toggles are the exception; CreateToolBars adds them.
void CMainFrame::CreateActions() {
    Add(ID_FILE_NEW, "menu.new", "new");
    Bind(ID_FILE_NEW, &CMainFrame::OnFileNew);
    Add(ID_FILE_OPEN, "menu.open", "open");
    Bind(ID_FILE_OPEN, &CMainFrame::OnFileOpen);
    Add(ID_FILE_SAVE, "menu.save", "save");
    Bind(ID_FILE_SAVE, &CMainFrame::OnFileSave);
    Add(ID_FILE_SAVE_AS, "menu.save_as");
    Bind(ID_FILE_SAVE_AS, &CMainFrame::OnFileSaveAs);
    Add(ID_SAVE_ALL, "menu.save_all", "saveall", QStringLiteral("Ctrl+Shift+S"));
    // Save All calls SaveAll directly, which saves modified and untitled windows and then the
    // project.
    connect(actions_[ID_SAVE_ALL], &QAction::triggered, this, [this] { SaveAll(); });
    Add(ID_CLOSE, "menu.close");
    Bind(ID_CLOSE, &CMainFrame::OnClose);
    Add(ID_CLOSE_ALL_BUT_THIS, "menu.close_all_but_this");
    Bind(ID_CLOSE_ALL_BUT_THIS, &CMainFrame::OnCloseAllButThis);
    Add(ID_APP_EXIT, "menu.exit");
    // Exit takes the same path as closing the window.
    connect(actions_[ID_APP_EXIT], &QAction::triggered, this, &QWidget::close);
    // Each row holds an id, a text key, an icon name (null for none) and a handler. The loop below
    // adds and binds them all the same way.
    const std::tuple<int, const char*, const char*, void (CMainFrame::*)()> project[] = {
        {ID_NEW_PROJECT, "menu.new_project", "newproject", &CMainFrame::OnNewProject},
        {ID_OPEN_PROJECT, "menu.open_project", "openproject", &CMainFrame::OnOpenProject},
        {ID_SAVE_PROJECT, "menu.save_project", nullptr, &CMainFrame::OnSaveProject},
        {ID_SAVE_PROJECT_AS, "menu.save_project_as", nullptr, &CMainFrame::OnSaveProjectAs},
        {ID_CLOSE_PROJECT, "menu.close_project", "closeproject", &CMainFrame::OnCloseProject},
        {ID_EDIT_FIND, "menu.find", "find", &CMainFrame::OnFind},
        {ID_FIND_NEXT, "menu.find_next", nullptr, &CMainFrame::OnFindNext},
        {ID_FIND_PREVIOUS, "menu.find_previous", nullptr, &CMainFrame::OnFindPrevious},
        {ID_EDIT_REPLACE, "menu.replace", nullptr, &CMainFrame::OnReplace},
        {ID_GOTO, "menu.goto", nullptr, &CMainFrame::OnGoto},
        {ID_GOTO_DEFINITION, "menu.goto_definition", nullptr, &CMainFrame::OnGotoDefinition},
        {ID_FIND_IN_FILES, "menu.find_in_files", "findfiles", &CMainFrame::OnFindInFiles},
        {ID_COLUMN_MODE, "menu.column_mode", nullptr, &CMainFrame::OnColumnMode},
        {ID_ADD_FILE, "project.menu_add_file", nullptr, &CMainFrame::OnAddFile},
        {ID_REMOVE_FILE, "project.menu_delete_file", nullptr, &CMainFrame::OnRemoveFile},
        {ID_PROJECT_SETTING, "menu.project_setting", nullptr, &CMainFrame::OnProjectSetting},
        {ID_PARA_SETTING, "menu.para_setting", nullptr, &CMainFrame::OnParaSetting},
        {ID_COMPILER_SELECT, "menu.compiler_select", nullptr, &CMainFrame::OnCompilerSelect},
        {ID_CHIP_SELECT, "config.chip_select", "chip", &CMainFrame::OnChipSelect},
        {ID_CHIP_CONFIGURATION, "config.chip_configuration", "config", &CMainFrame::OnChipConfiguration},
        {ID_CHIP_PASSWORD, "config.chip_password", nullptr, &CMainFrame::OnChipPassword},
        {ID_LANGUAGE, "menu.language_item", nullptr, &CMainFrame::OnLanguage},
        {ID_APP_ABOUT, "menu.about", "about", &CMainFrame::OnAbout},
        {ID_VIEW_DOCUMENT, "menu.view_document", "document", &CMainFrame::OnViewDocument},
    };
    for (auto [id, key, icon, slot] : project) {
        Add(id, key, icon);
        Bind(id, slot);
    }
    // Column mode is the only checkable command in this table, and OnColumnMode reads its checked
    // state.
    actions_[ID_COLUMN_MODE]->setCheckable(true);
    // These commands forward a message to the active editor window and do nothing when there is
    // none.
    const std::tuple<int, const char*, const char*, int> editing[] = {
        {ID_EDIT_UNDO, "menu.undo", "undo", S::SCI_UNDO},       {ID_EDIT_REDO, "menu.redo", "redo", S::SCI_REDO},
        {ID_EDIT_CUT, "menu.cut", "cut", S::SCI_CUT},           {ID_EDIT_COPY, "menu.copy", "copy", S::SCI_COPY},
        {ID_EDIT_PASTE, "menu.paste", "paste", S::SCI_PASTE},   {ID_EDIT_CLEAR, "menu.delete", nullptr, S::SCI_CLEAR},
        {ID_EDIT_SELECT_ALL, "menu.select_all", nullptr, S::SCI_SELECTALL},
        {ID_LOWER_CASE, "menu.lower_case", nullptr, S::SCI_LOWERCASE},
        {ID_UPPER_CASE, "menu.upper_case", nullptr, S::SCI_UPPERCASE},
    };
    for (auto [id, key, icon, msg] : editing) {
        Add(id, key, icon);
        // msg is copied into the lambda because the table goes out of scope when this function
        // returns.
        connect(actions_[id], &QAction::triggered, this, [this, m = msg] {
            if (CIDEView* v = ActiveView()) ViewCommand(*v, m);
        });
    }
    // These call CIDEView methods on the active window; true and false choose folding or
    // unfolding.
    const std::tuple<int, const char*, std::function<void(CIDEView&)>> viewCmds[] = {
        {ID_BLOCK_COMMENT, "menu.block_comment", [](CIDEView& v) { v.BlockComment(); }},
        {ID_BLOCK_UNCOMMENT, "menu.block_uncomment", [](CIDEView& v) { v.BlockUncomment(); }},
        {ID_FOLD_ALL, "menu.fold_all", [](CIDEView& v) { v.FoldAll(true); }},
        {ID_UNFOLD_ALL, "menu.unfold_all", [](CIDEView& v) { v.FoldAll(false); }},
        {ID_COLLAPSE_LEVEL, "menu.collapse_level", [](CIDEView& v) { v.FoldCurrentLevel(true); }},
        {ID_UNCOLLAPSE_LEVEL, "menu.uncollapse_level", [](CIDEView& v) { v.FoldCurrentLevel(false); }},
    };
    for (const auto& [id, key, fn] : viewCmds) {
        Add(id, key);
        // The std::function is copied into the lambda, again because the table is local.
        connect(actions_[id], &QAction::triggered, this, [this, f = fn] {
            if (CIDEView* v = ActiveView()) f(*v);
        });
    }
    const std::tuple<int, const char*, const char*> build[] = {
        {ID_BUILD, "menu.build_cmd", "build"}, {ID_BUILD_ALL, "menu.build_all", "buildall"},
        {ID_CREATE_LIBRARY, "menu.create_library", "library"}, {ID_CLEAN, "menu.clean", "clean"}};
    // Each build command calls RunBuild with its own id, which picks build, library, full build or
    // clean.
    for (auto [id, key, icon] : build) {
        Add(id, key, icon);
        connect(actions_[id], &QAction::triggered, this, [this, i = id] { RunBuild(i); });
    }
    // The debugging and programming commands; CDebugFrame serves them and sets their states.
    const std::tuple<int, const char*, const char*, const char*> debugging[] = {
        {ID_DOWNLOAD, "menu.download", "download", nullptr}, {ID_RUN, "menu.run", "run", nullptr},
        {ID_HALT, "menu.halt", "halt", nullptr}, {ID_STEP_INTO, "menu.step_into", "stepinto", nullptr},
        {ID_STEP_OVER, "menu.step_over", "stepover", nullptr}, {ID_STEP_OUT, "menu.step_out", "stepout", "Shift+F11"},
        {ID_RUN_TO_CURSOR, "menu.run_to_cursor", nullptr, "Ctrl+F10"}, {ID_RESET, "menu.reset", "reset", nullptr},
        {ID_STOP_DEBUG, "menu.stop_debug", "stop", "Shift+F5"}, {ID_CLEAR_MEMORY, "menu.clear_memory", nullptr, nullptr},
        {ID_BREAKPOINT, "menu.breakpoint", nullptr, nullptr},
        {ID_CLEAR_ALL_BREAKPOINTS, "menu.clear_all_breakpoints", nullptr, "Ctrl+Shift+F9"},
        {ID_TOGGLE_BREAKPOINT, "menu.toggle_breakpoint", nullptr, nullptr},
        {ID_CLEAR_WATCH, "views.clear_all", nullptr, nullptr}, {ID_HEX_DISPLAY, "views.hex_display", nullptr, nullptr},
        {ID_PROGRAM_IC, "menu.program_ic", nullptr, nullptr}, {ID_VERIFY_IC, "menu.verify_ic", nullptr, nullptr},
        {ID_BLANK_CHECK_IC, "menu.blank_check_ic", nullptr, nullptr},
        {ID_ERASE_CHECK_IC, "menu.erase_check_ic", nullptr, nullptr}, {ID_ADD_WATCH, "menu.add_watch", nullptr, nullptr},
        {ID_VIEW_REGISTER, "menu.register_view", nullptr, nullptr}, {ID_VIEW_STACK, "menu.stack_view", nullptr, nullptr},
        {ID_VIEW_MEMORY, "menu.memory_view", nullptr, nullptr}, {ID_VIEW_WATCH, "menu.watch_view", nullptr, nullptr}};
    // Only the fourth column's shortcut is set here; the text keys may supply others. No handlers
    // are connected in this function.
    for (auto [id, key, icon, keys] : debugging) Add(id, key, icon, keys ? QString::fromLatin1(keys) : QString());
    // Stop also answers to Ctrl+F5.
    actions_[ID_STOP_DEBUG]->setShortcuts({QKeySequence(QStringLiteral("Shift+F5")), QKeySequence(QStringLiteral("Ctrl+F5"))});
    const std::tuple<int, const char*, const char*> later[] = {
        {ID_FIRMWARE_VERSION, "menu.firmware_version", nullptr},
        {ID_FIRMWARE_UPDATE, "menu.firmware_update", nullptr}};
    // The firmware commands start disabled. CreateFirmwareCommands enables them and connects their
    // handlers.
    for (auto [id, key, icon] : later) Add(id, key, icon)->setEnabled(false);
    // The panes are made after the commands.
    const std::tuple<int, const char*, QDockWidget* CMainFrame::*> docks[] = {
        {ID_VIEW_PROJECT, "menu.project_view", &CMainFrame::projectDock_},
        {ID_VIEW_OUTPUT, "menu.output_view", &CMainFrame::outputDock_},
        {ID_VIEW_CONFIG, "config.pane_toggle", &CMainFrame::configDock_}};
    // The lambda keeps a pointer to member and reads the dock only when triggered, so the dock can
    // be made after this function runs.
    for (auto [id, key, dock] : docks) {
        // These checks are set from the docks' visibility in UpdateCommandUI, not by the toggle
        // itself.
        Add(id, key)->setCheckable(true);
        connect(actions_[id], &QAction::triggered, this, [this, d = dock] { ToggleDock(this->*d); });
    }
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    // A zero id adds a separator; any other id must already be in actions_.
    auto addAll = [this](QMenu* m, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == 0) m->addSeparator();
            else m->addAction(actions_.at(id));
        }
    };
    QMenu* file = bar->addMenu(T("menu.file"));
    addAll(file, {ID_FILE_NEW, ID_FILE_OPEN, ID_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_SAVE_ALL, 0, ID_NEW_PROJECT,
                  ID_OPEN_PROJECT, ID_SAVE_PROJECT, ID_SAVE_PROJECT_AS, ID_CLOSE_PROJECT, 0});
    // Both recent submenus are rebuilt each time the File menu is about to show, so they follow
    // the profile without separate updates.
    recentFilesMenu_ = file->addMenu(T("menu.recent_files"));
    recentProjectsMenu_ = file->addMenu(T("menu.recent_projects"));
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::FillRecentMenus);
    file->addSeparator();
    file->addAction(actions_[ID_APP_EXIT]);
    QMenu* edit = bar->addMenu(T("menu.edit"));
    addAll(edit, {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR,
                  ID_EDIT_SELECT_ALL, 0, ID_LOWER_CASE, ID_UPPER_CASE, 0, ID_EDIT_FIND, ID_FIND_NEXT,
                  ID_FIND_PREVIOUS, ID_EDIT_REPLACE, ID_FIND_IN_FILES, ID_GOTO, 0, ID_BLOCK_COMMENT,
                  ID_BLOCK_UNCOMMENT, 0, ID_FOLD_ALL, ID_UNFOLD_ALL, ID_COLLAPSE_LEVEL, ID_UNCOLLAPSE_LEVEL, 0,
                  ID_COLUMN_MODE, ID_GOTO_DEFINITION});
    QMenu* view = bar->addMenu(T("menu.view"));
    // CreateToolBars fills this submenu through toolbarsMenu_, so CreateMenus must run before it.
    QMenu* toolbars = view->addMenu(T("menu.toolbars"));
    addAll(view, {ID_VIEW_PROJECT, ID_VIEW_OUTPUT, ID_VIEW_CONFIG, 0, ID_VIEW_REGISTER, ID_VIEW_STACK,
                  ID_VIEW_MEMORY, ID_VIEW_WATCH});
    QMenu* proj = bar->addMenu(T("menu.project"));
    addAll(proj, {ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_SAVE_PROJECT, ID_CLOSE_PROJECT, 0, ID_ADD_FILE, ID_REMOVE_FILE,
                  0, ID_PROJECT_SETTING, ID_PARA_SETTING, ID_COMPILER_SELECT});
    addAll(bar->addMenu(T("menu.build")), {ID_BUILD, ID_BUILD_ALL, ID_CREATE_LIBRARY, ID_CLEAN});
    addAll(bar->addMenu(T("menu.debug")), {ID_DOWNLOAD, 0, ID_RUN, ID_HALT, ID_STEP_INTO, ID_STEP_OVER, ID_STEP_OUT,
                                           ID_RUN_TO_CURSOR, ID_RESET, ID_STOP_DEBUG, 0, ID_TOGGLE_BREAKPOINT, ID_BREAKPOINT,
                                           ID_CLEAR_ALL_BREAKPOINTS, 0, ID_CLEAR_MEMORY, ID_ADD_WATCH, ID_CLEAR_WATCH,
                                           ID_HEX_DISPLAY});
    addAll(bar->addMenu(T("menu.programmer")), {ID_PROGRAM_IC, ID_VERIFY_IC, ID_BLANK_CHECK_IC, ID_ERASE_CHECK_IC});
    addAll(bar->addMenu(T("config.menu")), {ID_CHIP_SELECT, ID_CHIP_CONFIGURATION, 0, ID_CHIP_PASSWORD});
    addAll(bar->addMenu(T("menu.language")), {ID_LANGUAGE});
    addAll(bar->addMenu(T("menu.help")), {ID_APP_ABOUT, ID_VIEW_DOCUMENT, 0, ID_FIRMWARE_VERSION, ID_FIRMWARE_UPDATE});
    toolbarsMenu_ = toolbars;
}

void CMainFrame::CreateToolBars() {
    // Each bar gets an object name, which QMainWindow::saveState uses to tell bars apart, 20-pixel
    // icons, and the given actions, with 0 meaning a separator.
    auto make = [this](const char* title, const char* name, std::initializer_list<int> ids) {
        QToolBar* tb = addToolBar(T(title));
        tb->setObjectName(QString::fromLatin1(name));
        tb->setIconSize(QSize(20, 20));
        for (int id : ids) {
            if (id == 0) tb->addSeparator();
            else tb->addAction(actions_.at(id));
        }
        return tb;
    };
    standardBar_ = make("ide.32783", "standardBar", {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SAVE_ALL, 0, ID_EDIT_CUT,
                                                     ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0,
                                                     ID_EDIT_FIND, ID_FIND_IN_FILES, 0, ID_APP_ABOUT});
    projectBar_ = make("ide.32784", "projectBar", {ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_CLOSE_PROJECT, 0, ID_CHIP_SELECT,
                                                   ID_CHIP_CONFIGURATION});
    buildBar_ = make("ide.32785", "buildBar", {ID_BUILD, ID_BUILD_ALL, ID_CREATE_LIBRARY, ID_CLEAN, 0, ID_DOWNLOAD,
                                               ID_RUN, ID_HALT, ID_STEP_INTO, ID_STEP_OVER, ID_STEP_OUT, ID_RESET,
                                               ID_STOP_DEBUG});
    // Library creation gets its own tooltip and status tip, replacing the ones that come from the
    // menu text.
    actions_[ID_CREATE_LIBRARY]->setToolTip(T("menu.create_library"));
    actions_[ID_CREATE_LIBRARY]->setStatusTip(T("menu.create_library_tip"));
    const std::tuple<int, const char*, QToolBar*> bars[] = {{ID_TOOLBAR_STANDARD, "menu.toolbar_standard", standardBar_},
                                                           {ID_TOOLBAR_PROJECT, "menu.toolbar_project", projectBar_},
                                                           {ID_TOOLBAR_BUILD, "menu.toolbar_build", buildBar_}};
    // Each toggle flips its bar's visibility and ignores the checked value it is given.
    // UpdateCommandUI later sets the check from the bar.
    for (auto [id, key, tb] : bars) {
        Add(id, key)->setCheckable(true);
        connect(actions_[id], &QAction::triggered, this, [t = tb](bool) { t->setVisible(!t->isVisible()); });
        toolbarsMenu_->addAction(actions_[id]);
    }
    Add(ID_VIEW_STATUS, "menu.status_bar")->setCheckable(true);
    connect(actions_[ID_VIEW_STATUS], &QAction::triggered, this, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    toolbarsMenu_->addAction(actions_[ID_VIEW_STATUS]);
}

void CMainFrame::FillRecentMenus() {
    // Entries are numbered from 1 with &, so each digit is the entry's mnemonic.
    recentProjectsMenu_->clear();
    int n = 1;
    for (const auto& path : ReadRecentProjects(app_.profile())) {
        QString shown = QString::fromStdString(path);
        // Long project paths keep their last 27 characters behind "...", so a 40-character path is
        // shown as 30 characters. The action still opens the full path.
        if (shown.size() > 30) shown = QStringLiteral("...") + shown.right(27);
        QAction* a = recentProjectsMenu_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(shown));
        // The full path goes through OpenDocumentFile, which ignores a path that no longer exists
        // and opens project files as projects.
        connect(a, &QAction::triggered, this, [this, p = QString::fromStdString(path)] { OpenDocumentFile(p); });
    }
    // An empty list leaves its submenu disabled.
    recentProjectsMenu_->setEnabled(!recentProjectsMenu_->isEmpty());
    recentFilesMenu_->clear();
    n = 1;
    for (const auto& path : ReadRecentFiles(app_.profile())) {
        QAction* a = recentFilesMenu_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(QString::fromStdString(path)));
        connect(a, &QAction::triggered, this, [this, p = QString::fromStdString(path)] { OpenDocumentFile(p); });
    }
    recentFilesMenu_->setEnabled(!recentFilesMenu_->isEmpty());
}

void CMainFrame::UpdateCommandUI() {
    CIDEView* v = ActiveView();
    bool open = project_->IsOpen();
    bool hasFiles = open && project_->FileCount() > 0;
    // These commands need an editor window and nothing more.
    for (int id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR,
                   ID_EDIT_SELECT_ALL, ID_LOWER_CASE, ID_UPPER_CASE, ID_EDIT_FIND, ID_FIND_NEXT, ID_FIND_PREVIOUS,
                   ID_EDIT_REPLACE, ID_BLOCK_COMMENT, ID_BLOCK_UNCOMMENT, ID_GOTO, ID_FOLD_ALL, ID_UNFOLD_ALL,
                   ID_COLLAPSE_LEVEL, ID_UNCOLLAPSE_LEVEL})
        actions_[id]->setEnabled(v != nullptr);
    // Undo and Redo ask the editor window whether there is anything to undo or redo.
    actions_[ID_EDIT_UNDO]->setEnabled(v && v->wnd()->Send(S::SCI_CANUNDO));
    actions_[ID_EDIT_REDO]->setEnabled(v && v->wnd()->Send(S::SCI_CANREDO));
    // Column mode and the file-based commands below need an open project with at least one file.
    // Build All only needs the project open, matching RunBuild, which skips the file count for it.
    actions_[ID_COLUMN_MODE]->setEnabled(hasFiles);
    actions_[ID_GOTO_DEFINITION]->setEnabled(GotoDefinitionAvailable());
    for (int id : {ID_SAVE_PROJECT, ID_SAVE_PROJECT_AS, ID_CLOSE_PROJECT, ID_BUILD_ALL, ID_CHIP_SELECT})
        actions_[id]->setEnabled(open);
    for (int id : {ID_BUILD, ID_CREATE_LIBRARY, ID_CLEAN, ID_REMOVE_FILE, ID_CHIP_PASSWORD})
        actions_[id]->setEnabled(hasFiles);
    actions_[ID_ADD_FILE]->setEnabled(open);
    // Chip configuration also needs a device name in the project.
    actions_[ID_CHIP_CONFIGURATION]->setEnabled(open && !project_->Device().deviceName.empty());
    // The dialog context carries the read-only setting (readOnly equal to 1), which decides the
    // states of project settings and compiler selection.
    ProjectDialogContext ctx = project_->DialogContext(app_.settings().cfg.readOnly == 1);
    actions_[ID_PROJECT_SETTING]->setEnabled(IsProjectSettingEnabled(ctx));
    actions_[ID_PARA_SETTING]->setEnabled(open);
    actions_[ID_COMPILER_SELECT]->setEnabled(IsCCompilerSelectEnabled(ctx));
    // Checks follow the real visibility, because the toggles flip visibility without looking at
    // the check.
    actions_[ID_VIEW_PROJECT]->setChecked(projectDock_->isVisible());
    actions_[ID_VIEW_OUTPUT]->setChecked(outputDock_->isVisible());
    actions_[ID_VIEW_CONFIG]->setChecked(configDock_->isVisible());
    actions_[ID_TOOLBAR_STANDARD]->setChecked(standardBar_->isVisible());
    actions_[ID_TOOLBAR_PROJECT]->setChecked(projectBar_->isVisible());
    actions_[ID_TOOLBAR_BUILD]->setChecked(buildBar_->isVisible());
    actions_[ID_VIEW_STATUS]->setChecked(statusBar()->isVisible());
    // The debug frame, when present, updates the states of its commands after all the settings
    // above.
    if (debug_) debug_->UpdateCommandUI();
}

}  // namespace qx
