// CTranslatorFrame: the Translator's main window. Two tabs "Code" and "EEPData" (hex views with
// the fill pop-up), the docks "File Parameters", "Programmer Parameters", "Configuration
// Information" and "Output Window", the menu and toolbar commands routed to the burn job's
// editors, the file operations and the writer link, the 1000 ms writer poll and the status bar.
#pragma once

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <map>
#include <memory>

#include "common/ui/config_grid.h"
#include "ide/emulator/firmware_update.h"
#include "ide/shell/qt_host.h"
#include "translator/app/translator_app.h"
#include "translator/app/translator_panes.h"
#include "translator/job/burn_editors.h"
#include "translator/writer/writer_link.h"
#include "translator/writer/writer_notice.h"

namespace qx {

// Command ids of the menus and the toolbar.
enum TranslatorCommand {
    ID_TR_OPEN = 57601, ID_TR_SAVE = 32771, ID_TR_EXIT = 57665,
    ID_TR_CONFIG_VIEW = 32791, ID_TR_OUTPUT_VIEW = 32794, ID_TR_TOOLBAR = 32797,
    ID_TR_PM = 32802, ID_TR_IDE = 32803, ID_TR_CHIP_SELECT = 32809,
    ID_TR_UPGRADE_FW = 32799, ID_TR_UPGRADE_FONT = 32800, ID_TR_LANGUAGE = 32808, ID_TR_DOCUMENT = 32812,
    ID_TR_DOWNLOAD = 32772, ID_TR_READ = 32782, ID_TR_CONFIGURATION = 32786, ID_TR_IC_PIN = 32813,
    ID_TR_VERIFY = 32777, ID_TR_BURN = 32778, ID_TR_CHECK_EMPTY = 32779,
    ID_TR_FILL_AREA = 32805, ID_TR_FILL_BIN = 32806, ID_TR_FILL_HEX = 32807,
    ID_TR_RANGE = 32811, ID_TR_OS = 32801, ID_TR_ROLLING = 32783, ID_TR_PARAMS = 32787, ID_TR_ABOUT = 57664,
};

// The Host of the window: output lines into the output pane's one list.
class TranslatorHost : public QtHost {
public:
    using QtHost::QtHost;
    void SetList(QListWidget* list) { list_ = list; }
    void Output(OutputList list, const std::string& line) override;
    void ClearOutput(OutputList list) override;

private:
    QListWidget* list_ = nullptr;
};

class CTranslatorFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CTranslatorFrame(TranslatorApp& app, QWidget* parent = nullptr);
    ~CTranslatorFrame() override;

    QAction* action(int id) const { return actions_.at(id); }
    TranslatorHost& host() { return host_; }
    writer::WriterLink& link() { return *link_; }
    HexView* codeView() const { return code_; }
    HexView* eepromView() const { return eeprom_; }
    QListWidget* output() const { return output_; }
    FileParamsPane* fileParams() const { return fileParams_; }
    ProgrammerPane* programmer() const { return programmer_; }
    ConfigGrid* configGrid() const { return config_; }
    QLabel* statusPane(int i) const { return status_[i]; }
    QTimer& pollTimer() { return poll_; }

    // The commands, callable by tests with their answers given.
    bool OpenFile(const QString& path);
    bool SaveFile(const QString& path);
    void SelectChip(const std::string& name);
    bool Download();
    void EraseSelected();
    void PollOnce();
    // The ids of the writer (or emulator) the poll found, handed to the upgrade tool.
    std::optional<UsbIds> AttachedIds() const;
    void RefreshSlots();
    // The configuration dialog's composed words (the dialog itself is ApplyConfigDialog).
    bool ApplyConfiguration(const std::vector<uint16_t>& composed, burn::KeyMode mode = burn::KeyMode::NewKey);
    // The configuration window's in-place change: choice `choice` of option row `modelRow`; the
    // other items follow the hide rules (a lost value is told as in the dialog), FixedKey rebuild.
    bool ChooseConfigItem(int modelRow, int choice);
    bool AreaFill(uint8_t value, uint32_t start, uint32_t count);
    void ToggleSwitch(int id);
    bool downloading() const { return downloading_; }
    // The notice dialog (322) with the firmware notice text; tests read noticesShown.
    void ShowFirmwareNotice(const QString& text);
    QStringList noticesShown;
    // Tests: answers for the password question (in order) instead of the dialog.
    std::vector<std::string> passwordAnswers;
    bool quietDialogs = false;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QAction* AddAction(int id, const QString& text, const QString& tip = {});
    void CreateActions();
    void CreateMenus();
    void CreatePanes();
    void RefreshViews();
    void UpdateCommands();
    void ShowFillMenu(const QPoint& at);
    void OnOpen();
    void OnSave();
    void OnChipSelect();
    // The configuration dialog of the toolbar (NewKey rebuild).
    void OnConfiguration();
    void OnAreaFill();
    // Runs the editing dialog of a command (ranges, rolling code, burning parameters) on the job.
    void OnJobDialog(int id);
    void OnFileFill(bool hex);
    void OnLanguage();
    void OnReadConfig();
    void OnFont();
    void OnKind(uint8_t kind);
    void OpenShellPath(const fs::path& path);
    std::optional<std::string> AskPassword();
    const TranslatorDevice* Device() const { return app_.device(); }
    burn::ImageKind ShownImage() const;
    template <class Op> auto WithPollStopped(Op&& op);

    TranslatorApp& app_;
    TranslatorHost host_;
    std::unique_ptr<writer::WriterLink> link_;
    std::unique_ptr<writer::WriterNoticeCheck> noticeCheck_;
    std::map<int, QAction*> actions_;
    QTabWidget* tabs_ = nullptr;
    HexView* code_ = nullptr;
    HexView* eeprom_ = nullptr;
    QListWidget* output_ = nullptr;
    FileParamsPane* fileParams_ = nullptr;
    ProgrammerPane* programmer_ = nullptr;
    ConfigGrid* config_ = nullptr;
    QDockWidget *configDock_ = nullptr, *outputDock_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* status_[5] = {};
    QProgressBar* progress_ = nullptr;
    QTimer poll_;
    bool downloading_ = false;
};

}  // namespace qx
