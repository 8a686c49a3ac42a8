// CMainFrame: IDE's main window. Menu bar, three tool bars, status bar, tabbed editor windows
// and the dockable panes (project tree, configuration, output, and the four debug views that
// stay hidden until debugging exists). It owns the one CProject and routes every command to
// the core (project, build, editor rules) and to the editor views.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>
#include <map>
#include <memory>

#include "ide/project/cproject.h"
#include "ide/shell/core/touch_notice.h"
#include "ide/shell/ide_app.h"
#include "ide/shell/ide_view.h"
#include "ide/shell/output_wnd.h"
#include "ide/shell/qt_host.h"

class QDockWidget;
class QToolBar;
class QMenu;

namespace qx {

class CDebugFrame;
class CFileView;
class ConfigGrid;
class CFindReplaceDlg;
class TouchNoticeTasks;

// Command identifiers (the resource numbers where the system has them).
enum Cmd : int {
    ID_FILE_NEW = 57600, ID_FILE_OPEN = 57601, ID_FILE_SAVE = 57603, ID_FILE_SAVE_AS = 57604,
    ID_SAVE_ALL = 32772, ID_CLOSE = 32846, ID_CLOSE_ALL_BUT_THIS = 32845, ID_APP_EXIT = 57665,
    ID_NEW_PROJECT = 32773, ID_OPEN_PROJECT = 32774, ID_SAVE_PROJECT = 32775, ID_SAVE_PROJECT_AS = 32776,
    ID_CLOSE_PROJECT = 32777,
    ID_EDIT_UNDO = 57643, ID_EDIT_REDO = 57644, ID_EDIT_CUT = 57635, ID_EDIT_COPY = 57634, ID_EDIT_PASTE = 57637,
    ID_EDIT_CLEAR = 57632, ID_EDIT_SELECT_ALL = 57642, ID_LOWER_CASE = 32850, ID_UPPER_CASE = 32851,
    ID_EDIT_FIND = 57636, ID_FIND_NEXT = 32852, ID_FIND_PREVIOUS = 32853, ID_EDIT_REPLACE = 57641,
    ID_BLOCK_COMMENT = 32854, ID_BLOCK_UNCOMMENT = 32855, ID_GOTO = 32782, ID_FIND_IN_FILES = 32779,
    ID_FOLD_ALL = 32856, ID_UNFOLD_ALL = 32857, ID_COLLAPSE_LEVEL = 32858, ID_UNCOLLAPSE_LEVEL = 32859,
    ID_COLUMN_MODE = 32860, ID_GOTO_DEFINITION = 32861, ID_ADD_WATCH = 32862,
    ID_VIEW_PROJECT = 129, ID_VIEW_OUTPUT = 130, ID_VIEW_REGISTER = 131, ID_VIEW_STACK = 132,
    ID_VIEW_MEMORY = 133, ID_VIEW_WATCH = 134, ID_VIEW_CONFIG = 142,
    ID_TOOLBAR_STANDARD = 32783, ID_TOOLBAR_PROJECT = 32784, ID_TOOLBAR_BUILD = 32785, ID_VIEW_STATUS = 59393,
    ID_ADD_FILE = 32800, ID_REMOVE_FILE = 32801, ID_PROJECT_SETTING = 32802, ID_PARA_SETTING = 32803,
    ID_COMPILER_SELECT = 32804,
    ID_BUILD = 32797, ID_BUILD_ALL = 32798, ID_CREATE_LIBRARY = 32840, ID_CLEAN = 32796,
    // The debug commands carry the session's ids (DebugCommand).
    ID_DOWNLOAD = 32818, ID_CLEAR_MEMORY = 32823, ID_RESET = 32824, ID_RUN = 32825, ID_STOP_DEBUG = 32826,
    ID_HALT = 32827, ID_STEP_INTO = 32828, ID_STEP_OVER = 32829, ID_STEP_OUT = 32830, ID_BREAKPOINT = 32831,
    ID_CLEAR_ALL_BREAKPOINTS = 32832, ID_RUN_TO_CURSOR = 32833, ID_TOGGLE_BREAKPOINT = 32839,
    ID_HEX_DISPLAY = 32841, ID_CLEAR_WATCH = 32842,
    ID_PROGRAM_IC = 32814, ID_VERIFY_IC = 32815, ID_BLANK_CHECK_IC = 32816, ID_ERASE_CHECK_IC = 32817,
    ID_CHIP_SELECT = 32834, ID_CHIP_CONFIGURATION = 32835, ID_CHIP_PASSWORD = 32848,
    ID_LANGUAGE = 32819, ID_APP_ABOUT = 57664, ID_VIEW_DOCUMENT = 32820, ID_FIRMWARE_VERSION = 32837,
    ID_FIRMWARE_UPDATE = 32838,
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
    friend class CDebugFrame;  // the debugging side drives the editors, panes and status bar

public:
    explicit CMainFrame(CIDEApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QtHost& host() { return host_; }
    CProject& project() { return *project_; }
    QAction* action(int id) const { return actions_.at(id); }
    COutputWnd* output() const { return output_; }
    CFileView* fileView() const { return fileView_; }
    // The configuration grid, made when its pane first shows (or on this first call).
    ConfigGrid* configGrid();
    QTabWidget* tabs() const { return tabs_; }
    CIDEView* ActiveView() const;
    std::vector<CIDEView*> Views() const;
    QLabel* statusPane(int i) const { return status_[static_cast<std::size_t>(i)]; }

    // Opens a file: a ".prj" path opens the project, anything else an editor; nothing for a
    // path that does not exist.
    void OpenDocumentFile(const QString& path);
    CIDEView* OpenEditor(const fs::path& path);
    // Shows a file at a 1-based line; mask as the marker bits (8: position marker).
    void ShowFileLine(const QString& path, int line, unsigned mask);
    bool SaveView(CIDEView* view, bool saveAs = false);
    bool CloseView(CIDEView* view, bool ask = true);
    void SaveAll();

    bool OpenProjectFile(const fs::path& path);
    bool CreateProject(const fs::path& path, int projectType, const std::string& chip);
    std::string NewProjectChip() const;
    bool CloseProject();
    void FillConfigurationPane();
    void RefreshStatusBar();
    void RunBuild(int command);
    void UpdateCommandUI();
    void OnFileTick(CIDEView* view);

    // Tests: run without any modal window (boxes answered from host().answers).
    void SetQuiet(bool quiet);
    // How the library notice fetches from the web server (the installation's server by default).
    void SetTouchFetch(TouchFetch fetch) { touchFetch_ = std::move(fetch); }
    // The hover-tip values of every editor window, open now or later (empty: no tips).
    void SetHoverProvider(CIDEView::HoverProvider provider);
    TouchNoticeTasks& touchTasks() { return *touchTasks_; }
    // Debugging and chip programming (ide/shell/debug).
    CDebugFrame& debug() { return *debug_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void CreateDocks();
    void CreateFirmwareCommands();  // main_frame_firmware.cpp
    QAction* Add(int id, const char* textKey, const char* icon = nullptr, const QString& shortcut = {});
    void Bind(int id, void (CMainFrame::*slot)());
    QDockWidget* MakeDock(const QString& title, const char* name, QWidget* widget, Qt::DockWidgetArea area);
    void ToggleDock(QDockWidget* dock);
    void RestoreLayout();
    void SaveLayout();
    void UpdateTitle();
    void UpdateTabTitle(CIDEView* view);
    void ShowTabMenu(const QPoint& pos);
    void ShowEditorMenu(CIDEView* view, const QPoint& global);
    void WireView(CIDEView* view);
    void FillRecentMenus();
    std::vector<ModifiedDocument> ModifiedDocuments();
    void ReturnBreakpoints(CIDEView* view);
    void RestoreBreakpoints(CIDEView* view);
    void AfterProjectOpened(bool created);
    void StartLibraryNotice();
    std::vector<OpenWindowRecord> OpenWindowRecords(const std::vector<OpenWindowRecord>& stored) const;
    void RestoreOpenWindows();

    // Commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnClose();
    void OnCloseAllButThis();
    void OnNewProject();
    void OnOpenProject();
    void OnSaveProject();
    void OnSaveProjectAs();
    void OnCloseProject();
    void OnFind();
    void OnReplace();
    void OnFindNext();
    void OnFindPrevious();
    void OnGoto();
    // Go To Definition (id 32861; 32853 is Find Previous): a C project, a selection, and a last
    // build that still describes the project's files.
    bool GotoDefinitionAvailable() const;
    void OnGotoDefinition();
    void OnFindInFiles();
    void OnColumnMode();
    void OnAddFile();
    void OnRemoveFile();
    void OnProjectSetting();
    void OnParaSetting();
    void OnCompilerSelect();
    void OnChipSelect();
    void OnChipConfiguration();
    void OnChipPassword();
    void OnLanguage();
    void OnAbout();
    void OnViewDocument();

    CIDEApp& app_;
    QtHost host_;
    std::unique_ptr<CProject> project_;
    std::map<int, QAction*> actions_;
    QTabWidget* tabs_ = nullptr;
    COutputWnd* output_ = nullptr;
    CFileView* fileView_ = nullptr;
    ConfigGrid* configGrid_ = nullptr;
    QDockWidget* projectDock_ = nullptr;
    QDockWidget* configDock_ = nullptr;
    QDockWidget* outputDock_ = nullptr;
    std::vector<QDockWidget*> debugDocks_;
    QToolBar* standardBar_ = nullptr;
    QToolBar* projectBar_ = nullptr;
    QToolBar* buildBar_ = nullptr;
    QMenu* recentFilesMenu_ = nullptr;
    QMenu* recentProjectsMenu_ = nullptr;
    QMenu* toolbarsMenu_ = nullptr;
    std::vector<QLabel*> status_;
    QProgressBar* progress_ = nullptr;
    QPointer<CFindReplaceDlg> findDlg_;
    std::string lastFind_;
    FindOptions lastFindOptions_;
    int reloadState_ = 0;  // 0 idle, 1 reload question shown, 2 closing a removed file
    CIDEView::HoverProvider hoverProvider_;
    TouchFetch touchFetch_;
    std::unique_ptr<TouchNoticeTasks> touchTasks_;
    std::unique_ptr<CDebugFrame> debug_;
    bool quiet_ = false;
};

}  // namespace qx
