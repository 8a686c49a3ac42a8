/*
 * Builds the IDE main window: editor tabs in the centre, dockable panes, tool bars and an
 * eleven-pane status bar, with command states refreshed every 400 ms. Construction order matters,
 * since the host is handed the output pane, progress bar and state pane only after the docks and
 * status bar exist. The debug frame is made next, and the saved layout is restored last, matching
 * panes by object name. On close the layout goes back to the user profile as hex strings. The
 * configuration grid is made only when its pane first shows.
 */
#include "ide/shell/main_frame.h"
#include "common/ui/qt_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

#include "common/ini/ini.h"
#include "common/ui/config_grid.h"
#include "common/ui/option_model.h"
#include "common/ui/program_start.h"
#include "ide/shell/debug/debug_frame.h"
#include "ide/shell/file_view.h"
#include "ide/shell/find_dialogs.h"
#include "ide/shell/shell_dialogs.h"
#include "ide/shell/touch_tasks.h"

namespace qx {
namespace {


// Status-bar panes: the initial texts give the widths.
const char* const kStatusWidths[] = {nullptr, " ", nullptr, nullptr, nullptr, nullptr, nullptr,
                                     "Ln:         Col:          ", "OVR", "CAP", "NUM"};
// Sample widths in spaces for panes whose kStatusWidths entry is null. Pane 0 stretches and gets
// no minimum width.
constexpr int kStatusBlanks[] = {0, 1, 80, 19, 35, 32, 21, 0, 0, 0, 0};
constexpr int kCatalogueScanDelayMs = 500;

}  // namespace

// Members are built in declaration order, so host_ exists before project_ receives it. The
// touch-notice tasks report their messages through a host message box.
CMainFrame::CMainFrame(CIDEApp& app, QWidget* parent)
    : QMainWindow(parent), app_(app), host_(this), project_(std::make_unique<CProject>(host_, app.install())),
      touchTasks_(std::make_unique<TouchNoticeTasks>(this, [this](const std::string& message) {
          host_.MessageBox({message, "", MsgIcon::None, MsgButtons::Ok});
      })) {
    setObjectName(QStringLiteral("CMainFrame"));
    project_->SetRememberRecent(true);  // the window's own openings go on the recent list
    setWindowIcon(QApplication::windowIcon());
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("editorTabs"));
    tabs_->setDocumentMode(true);
    tabs_->setTabsClosable(true);
    tabs_->setMovable(true);
    tabs_->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabs_->tabBar(), &QWidget::customContextMenuRequested, this, &CMainFrame::ShowTabMenu);
    connect(tabs_, &QTabWidget::tabCloseRequested, this,
            [this](int i) { CloseView(qobject_cast<CIDEView*>(tabs_->widget(i))); });
    // On a tab switch the title, command states and Ln/Col pane follow the new view; CurrentLine
    // and CurrentColumn are 0-based, so 1 is added.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) {
        UpdateTitle();
        UpdateCommandUI();
        if (CIDEView* v = ActiveView())
            status_[7]->setText(QString::fromStdString(TextF("shell.ln_col", v->wnd()->CurrentLine() + 1, v->wnd()->CurrentColumn() + 1)));
    });
    setCentralWidget(tabs_);
    // What measures no text comes first: the font configuration may still be loading.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateFirmwareCommands();
    CreateDocks();
    CreateStatusBar();
    // These need output_, progress_ and status_, so they must follow CreateDocks and
    // CreateStatusBar.
    host_.SetOutput(output_);
    host_.SetProgress(progress_);
    host_.SetStatePane(status_[3]);
    // Made after the panes and status bar, since the debug frame drives them. RestoreLayout
    // follows it so that its debug docks get hidden.
    debug_ = std::make_unique<CDebugFrame>(*this);
    RestoreLayout();
    UpdateTitle();
    // The chip lists of New Project and Chip Select need the catalogue: it is read in the
    // background once the window is up, not while it is being made.
    QTimer::singleShot(kCatalogueScanDelayMs, this, [this] { app_.StartCatalogueScan(); });
    // Parented to the window, so the timer is deleted with it.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    timer->start(400);
    UpdateCommandUI();
}

// Destroys the debug frame in the destructor body, which runs while the window's members and child
// widgets still exist.
CMainFrame::~CMainFrame() { debug_.reset(); }

// The host also goes quiet, so its message boxes are answered without showing a window.
void CMainFrame::SetQuiet(bool quiet) {
    quiet_ = quiet;
    host_.quiet = quiet;
}

QDockWidget* CMainFrame::MakeDock(const QString& title, const char* name, QWidget* widget, Qt::DockWidgetArea area) {
    auto* dock = new QDockWidget(title, this);
    // The object name is the key by which restoreDockWidget and restoreState find the pane, so it
    // must not change.
    dock->setObjectName(QString::fromLatin1(name));
    dock->setWidget(widget);
    // A pane made after the stored layout was restored takes the place it had there.
    if (!restoreDockWidget(dock)) addDockWidget(area, dock);
    return dock;
}

void CMainFrame::CreateDocks() {
    fileView_ = new CFileView(this);
    projectDock_ = MakeDock(T("ide.135"), "projectView", fileView_, Qt::LeftDockWidgetArea);
    // The configuration pane starts behind the project tree: its grid is made when the pane first
    // shows, as laying out a grid measures its text in fonts nothing else on screen needs yet.
    configDock_ = MakeDock(T("ide.143"), "configView", new QWidget(this), Qt::LeftDockWidgetArea);
    connect(configDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) configGrid();
    });
    WaitForFontConfiguration();  // tabbed panes measure their titles
    tabifyDockWidget(projectDock_, configDock_);
    projectDock_->raise();
    output_ = new COutputWnd(this);
    outputDock_ = MakeDock(T("ide.136"), "outputView", output_, Qt::BottomDockWidgetArea);
    // A clicked output line opens its file at that line with only the position marker.
    connect(output_, &COutputWnd::lineActivated, this,
            [this](const QString& path, int line) { ShowFileLine(path, line, 1u << kMarkerPosition); });
    connect(output_, &COutputWnd::hideRequested, outputDock_, &QDockWidget::hide);
    // Wide enough for the tree and for both pane titles on their tabs.
    int titles = fontMetrics().horizontalAdvance(projectDock_->windowTitle() + configDock_->windowTitle());
    // Example: titles measuring 250 px give a width of 314; narrower titles still get 300.
    resizeDocks({projectDock_}, {std::max(300, titles + 64)}, Qt::Horizontal);
    resizeDocks({outputDock_}, {170}, Qt::Vertical);
    connect(fileView_, &CFileView::openRequested, this, [this](const QString& p) {
        // The error_code overload of exists reports failures instead of throwing, so an unreadable
        // path counts as missing.
        std::error_code ec;
        if (fs::exists(p.toStdString(), ec)) OpenDocumentFile(p);
        else host_.MessageBox({TextF("project.file_not_exist", p.toStdString().c_str()), Text("project.file_not_exist_caption"),
                               MsgIcon::Information, MsgButtons::Ok});
    });
    connect(fileView_, &CFileView::addRequested, this, &CMainFrame::OnAddFile);
    connect(fileView_, &CFileView::removeRequested, this, &CMainFrame::OnRemoveFile);
    connect(fileView_, &CFileView::propertyRequested, this, [this] {
        int index = fileView_->SelectedFileIndex();
        if (index >= 0) ShowFileProperty(project_->Files()[static_cast<std::size_t>(index)], this);
    });
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    progress_ = new QProgressBar(bar);
    progress_->setMaximumWidth(220);
    progress_->hide();
    bar->addWidget(progress_);
    // Pane numbers used elsewhere: 2 version title, 3 state, 4 chip, 5 configuration, 7 Ln/Col, 8
    // to 10 OVR/CAP/NUM.
    for (int i = 0; i < 11; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("statusPane%1").arg(i));
        QString sample = kStatusWidths[i] ? QString::fromLatin1(kStatusWidths[i]) : QString(kStatusBlanks[i], QLatin1Char(' '));
        // Minimum width is the sample's pixel width plus 8, capped at 320. Example: 150 px gives
        // 158, and 400 px gives 320.
        if (i > 0) label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(sample) + 8, 320));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        status_.push_back(label);
        if (i == 0) bar->addWidget(label, 1);
        else bar->addPermanentWidget(label);
    }
    status_[0]->setText(T("shell.ready"));
    status_[1]->hide();
    status_[3]->setText(T("shell.state_edit"));
    status_[7]->setText(QString::fromStdString(TextF("shell.ln_col", 1, 1)));
    status_[8]->setText(T("shell.ovr"));
    status_[9]->setText(T("shell.cap"));
    status_[10]->setText(T("shell.num"));
    // Panes 6 and 8 to 10 are shown greyed out.
    for (int i : {6, 8, 9, 10}) status_[static_cast<std::size_t>(i)]->setEnabled(false);
    // Version.TXT: [Info] Title.
    if (auto path = FindCaseInsensitive(app_.install(), "Version.TXT")) {
        // The title is cut to at most 255 characters; substr leaves a shorter title whole.
        if (auto ini = IniDocument::Load(*path)) status_[2]->setText(QString::fromStdString(ini->GetString("Info", "Title").substr(0, 255)));
    }
    if (status_[2]->text().isEmpty()) status_[2]->hide();
    // CreateStatusBar runs before debug_ is made, so RefreshStatusBar has to tolerate a null
    // debug_.
    RefreshStatusBar();
}

void CMainFrame::RefreshStatusBar() {
    const CDevice& device = project_->Device();
    // Without an open project the chip name is empty and the configuration pane is hidden.
    std::string chip = project_->IsOpen() ? device.catalogueName : "";
    status_[4]->setText(QString::fromStdString(Text("ide.10021") + ": " + chip));
    QString config = project_->IsOpen() ? QString::fromStdString(ConfigStatusText(device)) : QString();
    status_[5]->setText(config);
    status_[5]->setVisible(!config.isEmpty());
    if (debug_) debug_->DeviceMaybeChanged();
}

// Lazily replaces the placeholder widget with the grid, deletes the placeholder and fills the grid
// once; later calls return the same grid.
ConfigGrid* CMainFrame::configGrid() {
    if (!configGrid_) {
        QWidget* placeholder = configDock_->widget();
        configGrid_ = new ConfigGrid(configDock_);
        configDock_->setWidget(configGrid_);
        delete placeholder;
        FillConfigurationPane();
    }
    return configGrid_;
}

void CMainFrame::FillConfigurationPane() {
    if (!configGrid_) return;  // filled when the grid is made
    if (!project_->IsOpen()) {
        configGrid_->setRows({});
        return;
    }
    configGrid_->setRows(ConfigurationRows(project_->Device(), OptionFlavour::Ide));
}

// Raising after show brings a tabbed pane to the front.
void CMainFrame::ToggleDock(QDockWidget* dock) {
    if (dock->isVisible()) {
        dock->hide();
        return;
    }
    dock->show();
    dock->raise();
}

void CMainFrame::RestoreLayout() {
    UserProfile p = app_.profile();
    QByteArray geometry = QByteArray::fromHex(QByteArray::fromStdString(p.GetString("Settings", "WindowGeometry")));
    QByteArray state = QByteArray::fromHex(QByteArray::fromStdString(p.GetString("Settings", "WindowState")));
    // An empty string means nothing was saved, so Qt's default placement stays.
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    if (!state.isEmpty()) restoreState(state);
    // Debug panes stay hidden at start whatever the saved state says.
    for (QDockWidget* d : debugDocks_) d->hide();
    // Only when there is no saved state does the option (default 1) show the configuration pane;
    // otherwise restoreState has already decided.
    if (p.GetInt("Settings", "OptionConfigView", 1) == 1 && state.isEmpty()) configDock_->show();
    projectDock_->raise();
    // The tabs of docked panes show their whole titles (scroll buttons when they do not fit).
    for (QTabBar* bar : findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        bar->setElideMode(Qt::ElideNone);
        bar->setUsesScrollButtons(true);
    }
}

void CMainFrame::SaveLayout() {
    UserProfile p = app_.profile();
    p.SetString("Settings", "WindowGeometry", saveGeometry().toHex().toStdString());
    p.SetString("Settings", "WindowState", saveState().toHex().toStdString());
    p.SetInt("Settings", "OptionConfigView", configDock_->isVisible() ? 1 : 0);
    (void)p.Save();
}

void CMainFrame::UpdateTitle() {
    QString app = T("shell.app_name");
    CIDEView* v = ActiveView();
    setWindowTitle(v ? v->title() + QStringLiteral(" - ") + app : app);
}

// Asks the debug side, then the project, then each editor; any refusal ignores the event and
// leaves the window open. The layout is saved only when all of them agree.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (debug_->RefuseClose()) {
        event->ignore();
        return;
    }
    if (project_->IsOpen() && !CloseProject()) {
        event->ignore();
        return;
    }
    for (CIDEView* v : Views()) {
        if (!CloseView(v)) {
            event->ignore();
            return;
        }
    }
    SaveLayout();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // Only local files are opened, each through OpenDocumentFile, which decides between project
    // and editor.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) OpenDocumentFile(url.toLocalFile());
}

void CMainFrame::ShowTabMenu(const QPoint& pos) {
    int index = tabs_->tabBar()->tabAt(pos);
    if (index < 0) return;
    // The clicked tab is made current so Close and Close All But This act on it; a click outside
    // any tab shows nothing.
    tabs_->setCurrentIndex(index);
    QMenu menu(this);
    menu.addAction(action(ID_CLOSE));
    menu.addAction(action(ID_CLOSE_ALL_BUT_THIS));
    menu.exec(tabs_->tabBar()->mapToGlobal(pos));
}

}  // namespace qx
