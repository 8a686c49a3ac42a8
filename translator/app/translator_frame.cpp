/*
 * Main window of the burn-file manager: it shows the job's program and EEPROM images, file and
 * programmer panes, a configuration grid and an output list, and routes menu and toolbar commands
 * to handlers. Actions are stored in actions_ by command id, and menus, toolbar and panes look
 * them up there, so CreateActions must run before CreateMenus and CreatePanes. A timer polls the
 * writer link. RefreshViews redraws from the job, and UpdateCommands enables commands from the
 * job's modifiable flag, the link state and downloading_.
 */
#include "translator/app/translator_frame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>

#include "common/ui/about_box.h"
#include "common/ui/qt_text.h"
#include "ide/emulator/firmware_update.h"
#include "translator/job/load_burn_file.h"

namespace qx {

// All output kinds go to the one list, and nothing is written until SetList has supplied it.
void TranslatorHost::Output(OutputList, const std::string& line) {
    if (!list_) return;
    list_->addItem(Q(line));
    list_->scrollToBottom();
}

void TranslatorHost::ClearOutput(OutputList) {
    if (list_) list_->clear();
}

CTranslatorFrame::CTranslatorFrame(TranslatorApp& app, QWidget* parent)
    : QMainWindow(parent), app_(app), host_(this) {
    setObjectName(QStringLiteral("translatorFrame"));
    // "[*]": the title shows a mark while the job has changes that are not saved.
    setWindowTitle(Q(app_.title()) + QStringLiteral("[*]"));
    // The link must exist before RefreshViews and PollOnce below, since UpdateCommands reads its
    // state.
    link_ = std::make_unique<writer::WriterLink>(TranslatorDeviceTable(app_.session().settings), kHidKindWriter, host_);
    CreateActions();
    CreateMenus();
    CreatePanes();
    // The list and progress bar are handed over only after CreatePanes has created them.
    host_.SetList(output_);
    host_.SetProgress(progress_);
    // The update check runs on its own thread; its notice is posted to this window (and dropped
    // should the window go first: the destructor ends the check before the window goes).
    noticeCheck_ = std::make_unique<writer::WriterNoticeCheck>(
        LoadWebServerSetting(app_.install().string()), [this](const std::string& notice) {
            // The notice arrives on the check's thread; it is turned into a QString there, and the
            // call is queued so ShowFirmwareNotice runs on the window's thread.
            QMetaObject::invokeMethod(this, [this, t = Q(notice)] { ShowFirmwareNotice(t); }, Qt::QueuedConnection);
        });
    link_->onFirmwareNotice = [this](const std::string& notice) {
        // The check starts only when the configuration's fwUpdateNotice is non-zero, and it
        // receives the attached writer's firmware version.
        if (app_.session().settings.cfg.fwUpdateNotice != 0) noticeCheck_->Start(link_->state().firmwareVersion, notice);
    };
    RefreshViews();
    // Polls once right away so the link state is current before the first timer tick.
    PollOnce();
    poll_.setInterval(static_cast<int>(writer::kPollIntervalMs));
    connect(&poll_, &QTimer::timeout, this, &CTranslatorFrame::PollOnce);
    poll_.start();
}

// Reset in the body, so the check ends while the window and its members still exist.
CTranslatorFrame::~CTranslatorFrame() { noticeCheck_.reset(); }

std::optional<UsbIds> CTranslatorFrame::AttachedIds() const {
    const writer::WriterState& st = link_->state();
    if (!st.connected) return std::nullopt;
    return UsbIds{st.vendorId, st.productId};
}

void CTranslatorFrame::ShowFirmwareNotice(const QString& text) {
    // The notice is recorded even when the host is quiet and no box is shown.
    noticesShown << text;
    if (host_.quiet) return;
    QMessageBox box(QMessageBox::Information, T("tr.ui.notice"), T("tr.ui.update"), QMessageBox::Ok, this);
    box.setInformativeText(text);
    box.exec();
}

QAction* CTranslatorFrame::AddAction(int id, const QString& text, const QString& tip) {
    // A command text "tip\nshort" gives the toolbar its tip and its short label.
    QString label = text, toolTip = tip;
    // With the text "Open file\nOpen", the label is "Open" and the tooltip is "Open file".
    if (int nl = text.indexOf(QLatin1Char('\n')); nl >= 0) {
        label = text.mid(nl + 1);
        toolTip = text.left(nl);
    }
    auto* a = new QAction(label, this);
    a->setObjectName(QStringLiteral("cmd%1").arg(id));
    if (!toolTip.isEmpty()) a->setToolTip(toolTip);
    actions_[id] = a;
    return a;
}

void CTranslatorFrame::CreateActions() {
    connect(AddAction(ID_TR_OPEN, T("tr.57601")), &QAction::triggered, this, &CTranslatorFrame::OnOpen);
    connect(AddAction(ID_TR_SAVE, T("tr.32771")), &QAction::triggered, this, &CTranslatorFrame::OnSave);
    connect(AddAction(ID_TR_EXIT, T("tr.57665")), &QAction::triggered, this, &QWidget::close);
    // These three view actions get their behaviour in CreateMenus and CreatePanes, where they are
    // tied to the toolbar and docks.
    AddAction(ID_TR_CONFIG_VIEW, T("tr.32791"));
    AddAction(ID_TR_OUTPUT_VIEW, T("tr.32794"));
    AddAction(ID_TR_TOOLBAR, T("tr.32797"));
    // A QActionGroup is exclusive by default, so only one device kind is checked; the writer kind
    // starts checked.
    auto* kinds = new QActionGroup(this);
    for (auto [id, kind, text] : {std::tuple{ID_TR_PM, kHidKindWriter, app_.pmText()},
                                  std::tuple{ID_TR_IDE, kHidKindEmulator, app_.ideText()}}) {
        QAction* a = AddAction(id, Q(text));
        a->setCheckable(true);
        a->setChecked(kind == kHidKindWriter);
        kinds->addAction(a);
        connect(a, &QAction::triggered, this, [this, k = kind] { OnKind(k); });
    }
    connect(AddAction(ID_TR_CHIP_SELECT, T("tr.32809")), &QAction::triggered, this, &CTranslatorFrame::OnChipSelect);
    connect(AddAction(ID_TR_UPGRADE_FW, T("tr.32799")), &QAction::triggered, this,
            [this] { (void)LaunchFirmwareUpgrade(app_.install(), host_, AttachedIds()); });
    connect(AddAction(ID_TR_UPGRADE_FONT, T("tr.32800")), &QAction::triggered, this, &CTranslatorFrame::OnFont);
    connect(AddAction(ID_TR_LANGUAGE, T("tr.32808")), &QAction::triggered, this, &CTranslatorFrame::OnLanguage);
    connect(AddAction(ID_TR_DOCUMENT, T("tr.32812")), &QAction::triggered, this,
            [this] { OpenShellPath(app_.install() / "Manual"); });
    connect(AddAction(ID_TR_ABOUT, T("tr.ui.about")), &QAction::triggered, this, [this] {
        ShowAboutBox(this, T("tr.ui.about_title"),
                     Q(TextF("tr.ui.about_text", app_.title().c_str(), app_.pmText().c_str(), app_.ideText().c_str())));
    });
    connect(AddAction(ID_TR_DOWNLOAD, T("tr.32772")), &QAction::triggered, this, [this] { (void)Download(); });
    connect(AddAction(ID_TR_READ, T("tr.32782")), &QAction::triggered, this, &CTranslatorFrame::OnReadConfig);
    connect(AddAction(ID_TR_CONFIGURATION, T("tr.32786")), &QAction::triggered, this,
            &CTranslatorFrame::OnConfiguration);
    connect(AddAction(ID_TR_IC_PIN, T("tr.32813")), &QAction::triggered, this,
            [this] { OpenShellPath(app_.install() / "ICPin" / (app_.job().chipName + "_Pin.pdf")); });
    // The switches' check marks are set from the job in RefreshViews, and a trigger goes to
    // ToggleSwitch with its id.
    for (auto [id, key] : {std::pair{ID_TR_VERIFY, "tr.148"}, std::pair{ID_TR_BURN, "tr.149"},
                           std::pair{ID_TR_CHECK_EMPTY, "tr.150"}}) {
        QAction* a = AddAction(id, T(key));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i = id] { ToggleSwitch(i); });
    }
    // The four job dialogs share one handler, told apart by command id.
    for (auto [id, key] : {std::pair{ID_TR_RANGE, "tr.32811"}, std::pair{ID_TR_ROLLING, "tr.32783"},
                           std::pair{ID_TR_PARAMS, "tr.32787"}, std::pair{ID_TR_OS, "tr.32801"}})
        connect(AddAction(id, T(key)), &QAction::triggered, this, [this, i = id] { OnJobDialog(i); });
    connect(AddAction(ID_TR_FILL_AREA, T("tr.32805")), &QAction::triggered, this, &CTranslatorFrame::OnAreaFill);
    connect(AddAction(ID_TR_FILL_BIN, T("tr.32806")), &QAction::triggered, this, [this] { OnFileFill(false); });
    connect(AddAction(ID_TR_FILL_HEX, T("tr.32807")), &QAction::triggered, this, [this] { OnFileFill(true); });
}

void CTranslatorFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu(T("tr.ui.file"));
    file->addAction(actions_[ID_TR_OPEN]);
    file->addAction(actions_[ID_TR_SAVE]);
    file->addSeparator();
    file->addAction(actions_[ID_TR_EXIT]);
    QMenu* view = menuBar()->addMenu(T("tr.ui.view"));
    for (int id : {ID_TR_CONFIG_VIEW, ID_TR_OUTPUT_VIEW, ID_TR_TOOLBAR}) view->addAction(actions_[id]);
    QMenu* device = menuBar()->addMenu(T("tr.ui.device"));
    device->addAction(actions_[ID_TR_PM]);
    device->addAction(actions_[ID_TR_IDE]);
    device->addSeparator();
    for (int id : {ID_TR_CHIP_SELECT, ID_TR_UPGRADE_FW, ID_TR_UPGRADE_FONT}) device->addAction(actions_[id]);
    QMenu* setting = menuBar()->addMenu(T("tr.ui.setting"));
    setting->addAction(actions_[ID_TR_OS]);
    setting->addAction(actions_[ID_TR_RANGE]);
    setting->addSeparator();
    for (int id : {ID_TR_VERIFY, ID_TR_BURN, ID_TR_CHECK_EMPTY}) setting->addAction(actions_[id]);
    menuBar()->addMenu(T("tr.ui.language"))->addAction(actions_[ID_TR_LANGUAGE]);
    QMenu* help = menuBar()->addMenu(T("tr.ui.help"));
    help->addAction(actions_[ID_TR_ABOUT]);
    help->addAction(actions_[ID_TR_DOCUMENT]);

    toolbar_ = addToolBar(T("tr.32797"));
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (int id : {ID_TR_OPEN, ID_TR_SAVE}) toolbar_->addAction(actions_[id]);
    toolbar_->addSeparator();
    // Download, read, rolling code, configuration, parameters and IC pin appear only here, not in
    // the menus; the fill commands appear only in the hex views' fill menu.
    for (int id : {ID_TR_DOWNLOAD, ID_TR_READ, ID_TR_ROLLING, ID_TR_CONFIGURATION, ID_TR_PARAMS, ID_TR_IC_PIN})
        toolbar_->addAction(actions_[id]);
    QAction* showBar = toolbar_->toggleViewAction();
    actions_[ID_TR_TOOLBAR]->setCheckable(true);
    actions_[ID_TR_TOOLBAR]->setChecked(true);
    connect(actions_[ID_TR_TOOLBAR], &QAction::toggled, toolbar_, &QWidget::setVisible);
    // The two connections keep the View entry and the toolbar's own toggle in step; setChecked
    // with an unchanged value emits nothing, so the pair does not loop.
    connect(showBar, &QAction::toggled, actions_[ID_TR_TOOLBAR], &QAction::setChecked);
}

void CTranslatorFrame::CreatePanes() {
    tabs_ = new QTabWidget(this);
    code_ = new HexView(tabs_);
    eeprom_ = new HexView(tabs_);
    // Tab 0 is the program image and tab 1 the EEPROM image; RefreshViews and ShownImage rely on
    // this order.
    tabs_->addTab(code_, T("tr.ui.code"));
    tabs_->addTab(eeprom_, T("tr.ui.eep"));
    setCentralWidget(tabs_);
    for (HexView* v : {code_, eeprom_}) connect(v, &HexView::fillMenuRequested, this, &CTranslatorFrame::ShowFillMenu);

    auto dock = [this](const QString& title, QWidget* w, Qt::DockWidgetArea area, const char* name) {
        auto* d = new QDockWidget(title, this);
        d->setObjectName(QString::fromLatin1(name));
        d->setWidget(w);
        addDockWidget(area, d);
        return d;
    };
    fileParams_ = new FileParamsPane(this);
    programmer_ = new ProgrammerPane(this);
    dock(T("tr.ui.file_params"), fileParams_, Qt::LeftDockWidgetArea, "fileParamsDock");
    dock(T("tr.ui.prog_params"), programmer_, Qt::LeftDockWidgetArea, "programmerDock");
    connect(programmer_->eraseButton(), &QPushButton::clicked, this, &CTranslatorFrame::EraseSelected);
    config_ = new ConfigGrid(this);
    config_->setGroup(T("tr.ui.config_pane"), T("tr.ui.property"), T("tr.ui.value"));
    // The configuration window edits the words in place (FixedKey rebuild).
    connect(config_, &ConfigGrid::choiceChosen, this, &CTranslatorFrame::ChooseConfigItem);
    configDock_ = dock(T("tr.ui.config_pane"), config_, Qt::RightDockWidgetArea, "configDock");
    output_ = new QListWidget(this);
    output_->setObjectName(QStringLiteral("output"));
    outputDock_ = dock(T("tr.ui.output_pane"), output_, Qt::BottomDockWidgetArea, "outputDock");
    // The same two-way link as the toolbar ties each View entry to its dock's visibility.
    for (auto [id, d] : {std::pair{ID_TR_CONFIG_VIEW, configDock_}, std::pair{ID_TR_OUTPUT_VIEW, outputDock_}}) {
        QAction* a = actions_[id];
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, d, &QWidget::setVisible);
        connect(d->toggleViewAction(), &QAction::toggled, a, &QAction::setChecked);
    }
    resizeDocks({configDock_}, {300}, Qt::Horizontal);

    // Status panes use indices 1 to 4: pane 1 stretches, panes 2 and 3 show build time and file
    // CRC, and pane 4 shows the firmware version or the unconnected text.
    for (int i = 1; i < 5; ++i) {
        status_[i] = new QLabel(this);
        status_[i]->setObjectName(QStringLiteral("statusPane%1").arg(i));
    }
    progress_ = new QProgressBar(this);
    progress_->setMaximumWidth(200);
    progress_->hide();
    statusBar()->addWidget(status_[1], 1);
    statusBar()->addPermanentWidget(progress_);
    for (int i = 2; i < 5; ++i) statusBar()->addPermanentWidget(status_[i]);
}

void CTranslatorFrame::RefreshViews() {
    const burn::BurnJob& job = app_.job();
    const TranslatorDevice* dev = Device();
    code_->setImage(job.program);
    eeprom_->setImage(job.eeprom);
    // The EEPROM tab is disabled when the job has no EEPROM data.
    tabs_->setTabEnabled(1, !job.eeprom.empty());
    fileParams_->Show(job, dev);
    // Without a device record, the grid keeps the rows it already had.
    if (dev)
        config_->setRows(EditableConfigurationRows(dev->words, burn::JobWordValues(job, *dev), OptionFlavour::Translator));
    // Drives the "[*]" mark in the window title.
    setWindowModified(job.modified);
    status_[2]->setText(Q(burn::StatusBuildTimeText(job)));
    status_[3]->setText(Q(burn::StatusFileCrcText(job)));
    actions_[ID_TR_VERIFY]->setChecked(job.verify);
    actions_[ID_TR_BURN]->setChecked(job.programSwitch);
    actions_[ID_TR_CHECK_EMPTY]->setChecked(job.blankCheck);
    UpdateCommands();
}

void CTranslatorFrame::UpdateCommands() {
    // Editing commands need a modifiable job and no download in progress.
    const bool editable = !app_.job().NotModifiable() && !downloading_;
    for (int id : {ID_TR_CONFIGURATION, ID_TR_RANGE, ID_TR_ROLLING, ID_TR_PARAMS, ID_TR_OS, ID_TR_FILL_AREA, ID_TR_FILL_BIN, ID_TR_FILL_HEX, ID_TR_VERIFY, ID_TR_BURN,
                   ID_TR_CHECK_EMPTY})
        actions_[id]->setEnabled(editable);
    config_->setEditable(editable);
    const bool connected = link_->state().connected;
    // Commands that talk to the writer also need it to be connected.
    for (int id : {ID_TR_READ, ID_TR_UPGRADE_FW, ID_TR_UPGRADE_FONT}) actions_[id]->setEnabled(connected && !downloading_);
    for (int id : {ID_TR_OPEN, ID_TR_SAVE, ID_TR_CHIP_SELECT, ID_TR_DOWNLOAD, ID_TR_PM, ID_TR_IDE, ID_TR_LANGUAGE})
        actions_[id]->setEnabled(!downloading_);
    status_[4]->setText(connected ? Q(link_->state().firmwareVersion) : T("tr.ui.unconnected"));
    programmer_->ShowState(link_->state());
}

void CTranslatorFrame::ShowFillMenu(const QPoint& at) {
    QMenu menu(this);
    for (int id : {ID_TR_FILL_AREA, ID_TR_FILL_BIN, ID_TR_FILL_HEX}) menu.addAction(actions_[id]);
    menu.exec(at);
}

burn::ImageKind CTranslatorFrame::ShownImage() const {
    // Tab index 1 maps to the EEPROM image, and any other index, including -1 with no tabs, maps
    // to the program image.
    return tabs_->currentIndex() == 1 ? burn::ImageKind::Eeprom : burn::ImageKind::Program;
}

void CTranslatorFrame::closeEvent(QCloseEvent* e) {
    // The window refuses to close while a download is running.
    if (downloading_) {
        e->ignore();
        return;
    }
    poll_.stop();
    (void)app_.SaveLastChip();
    e->accept();
}

}  // namespace qx
