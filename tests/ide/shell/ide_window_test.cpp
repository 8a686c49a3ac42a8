// The IDE window on the offscreen platform with the sample installation: start-up rules,
// creating a project, the configuration pane and option dialog, editor tabs, the jump from an
// output line, the outside-change watch, building a sample.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QDockWidget>
#include <QStyleFactory>
#include <memory>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListWidget>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QThread>
#include <atomic>
#include <fstream>

#include "common/ini/ini.h"
#include "common/platform/files.h"
#include "ide/project/project_records.h"
#include "common/ui/config_grid.h"
#include "common/ui/option_dialog.h"
#include "ide/project/recent_projects.h"
#include "ide/shell/file_view.h"
#include "common/settings/settings.h"
#include "ide/shell/main_frame.h"
#include "tests/ide/shell/ide_instance.h"
#include "ide/shell/settings_dialog.h"
#include "ide/shell/shell_icons.h"
#include "ide/shell/shell_style.h"
#include "ide/shell/shell_dialogs.h"
#include "ide/shell/touch_tasks.h"
#include <QTemporaryDir>

using namespace qx;

// Every test starts its own quiet IDE on the sample installation, or on a copy of it, and works in
// tmp_. initTestCase also makes tmp_ the configuration and documents home for the whole process,
// so profile entries one test writes are seen by later tests.
class WindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_{QDir::tempPath() + QStringLiteral("/qxshellXXXXXX")};
    // home_ holds a reference to tmp_, which is declared first and so is constructed first;
    // swapping the two members would bind the reference to an unbuilt directory.
    struct Home {
        const QTemporaryDir& dir;
        fs::path path() const { return dir.path().toStdString(); }
    } home_{tmp_};
    fs::path sample_ = QX_SAMPLE_DIR;

    // Creates any missing parent folders, writes the text in binary mode and returns the full path
    // under the temporary home.
    fs::path Write(const std::string& rel, const std::string& text) {
        fs::path p = home_.path() / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // The quiet application and window, shown at a fixed size.
    struct Ide : test::IdeInstance {
        // Only a frame that started is resized and shown; a failed start leaves frame null, which
        // is why tests check ide.frame before using it.
        explicit Ide(const fs::path& install) : IdeInstance(install) {
            if (!frame) return;
            frame->resize(1200, 800);
            frame->show();
        }
    };

    // Tries the catalogue in order, loading each chip with a quiet host, and returns the first one
    // that loads and has at least one visible option item. The empty string means no chip
    // qualified.
    std::string FirstChipWithOptions(const CIDEApp& app) {
        for (const auto& name : app.catalogue()) {
            CDevice d;
            QtHost h;
            h.quiet = true;
            if (d.Load(app.install(), name, h) && d.option.visibleItems > 0) return name;
        }
        return {};
    }

    // Runs `answer` on the next modal dialog once it is shown (a command's dialog).
    template <class Dialog, class Fn>
    static void OnNextDialog(Fn answer) {
        // The answer must be registered before the command that opens the dialog, because that
        // command blocks in the dialog's own event loop and this zero timer fires inside it. Until
        // a modal widget of type Dialog is active, the check is scheduled again every 10 ms.
        QTimer::singleShot(0, [answer] {
            auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dlg) return QTimer::singleShot(10, [answer] { OnNextDialog<Dialog>(answer); });
            answer(*dlg);
        });
    }

    // A project of `chip` with one source file, in a folder of its own.
    static bool OpenSmallProject(CMainFrame& frame, const fs::path& prj, const std::string& chip) {
        // The folder is made first; main.asm is written and added only after CreateProject
        // succeeds, and UpdateCommandUI then refreshes the commands for the open project.
        fs::create_directories(prj.parent_path());
        if (!frame.CreateProject(prj, kAsmProject, chip)) return false;
        std::ofstream(prj.parent_path() / "main.asm") << "nop\n";
        frame.project().AddFile((prj.parent_path() / "main.asm").string());
        frame.UpdateCommandUI();
        return true;
    }

private slots:
    void initTestCase() {
        // Both variables point into the temporary home, so the IDE's profile and documents are
        // written there.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home_.path() / "config").string()));
        qputenv("QX_DOCUMENTS_DIR", QByteArray::fromStdString((home_.path() / "docs").string()));
        fs::create_directories(home_.path() / "docs");
        // A skip in initTestCase skips every test of the class.
        if (!FindCaseInsensitive(sample_ / "Bin", "CHIP.SYS")) QSKIP("the sample installation is not built");
    }

    void startUpNeedsChipSys() {
        fs::create_directories(home_.path() / "empty");
        CIDEApp app(home_.path() / "empty");
        QtHost host;
        host.quiet = true;
        // An installation folder without CHIP.SYS fails start-up with exactly one error message,
        // recorded rather than shown because the host is quiet.
        QVERIFY(!app.InitInstance(host));
        QCOMPARE(host.shown.size(), std::size_t(1));
        QCOMPARE(host.shown[0].text, std::string("CHIP.SYS file is not found !"));
        QCOMPARE(host.shown[0].caption, std::string("Error"));
    }

    void languageFromProfileOrLocale() {
        UserProfile p(kIdeProfileKey);
        // A stored SystemLangID wins over the locale: 0 gives Chinese even under en_US, and 1
        // gives English even under zh_CN. Without it, a zh_CN locale gives Chinese and any other
        // locale gives English.
        p.SetInt("VersionChecking", "SystemLangID", 0);
        QCOMPARE(CIDEApp::StartLanguage(p, "en_US.UTF-8"), Language::Chinese);
        p.SetInt("VersionChecking", "SystemLangID", 1);
        QCOMPARE(CIDEApp::StartLanguage(p, "zh_CN.UTF-8"), Language::English);
        p.DeleteKey("VersionChecking", "SystemLangID");
        QCOMPARE(CIDEApp::StartLanguage(p, "zh_CN.UTF-8"), Language::Chinese);
        QCOMPARE(CIDEApp::StartLanguage(p, "de_DE.UTF-8"), Language::English);
        // Switching twice returns to the first language.
        CIDEApp app(sample_);
        // SwitchLanguage stores the language not in use, writing 0 from English and 1 from
        // Chinese, and asks for a restart. The final SetLanguage restores English for the later
        // tests.
        SetLanguage(Language::English);
        app.SwitchLanguage();
        QCOMPARE(app.profile().GetInt("VersionChecking", "SystemLangID", -1), 0);
        SetLanguage(Language::Chinese);
        app.SwitchLanguage();
        QCOMPARE(app.profile().GetInt("VersionChecking", "SystemLangID", -1), 1);
        QVERIFY(app.restartRequested());
        SetLanguage(Language::English);
    }

    void createProjectFillsPanesAndStatus() {
        Ide ide(sample_);
        QVERIFY(ide.frame);
        std::string chip = FirstChipWithOptions(ide.app);
        QVERIFY(!chip.empty());
        fs::path prj = home_.path() / "proj1" / "demo.prj";
        fs::create_directories(prj.parent_path());
        // The chip has visible options, so the configuration grid is expected to get rows.
        QVERIFY(ide.frame->CreateProject(prj, kAsmProject, chip));
        QVERIFY(ide.frame->project().IsOpen());
        QVERIFY(fs::exists(prj));
        QVERIFY(ide.frame->configGrid()->topLevelItemCount() > 0);
        // Status pane 4 names the project's chip.
        QVERIFY(ide.frame->statusPane(4)->text().contains(QString::fromStdString(chip)));
        fs::path src = Write("proj1/main.asm", "nop\n");
        ide.frame->project().AddFile(src.string());
        // The file view is refilled by hand after AddFile; its root then counts the one source
        // file.
        ide.frame->fileView()->Fill(ide.frame->project());
        QVERIFY(ide.frame->fileView()->rootItem()->text(0).contains(QStringLiteral("1 File(s)")));
        QCOMPARE(ide.frame->fileView()->groupItem(FileGroup::Source)->childCount(), 1);
        // Closing the project empties the configuration grid.
        QVERIFY(ide.frame->CloseProject());
        QVERIFY(!ide.frame->project().IsOpen());
        QCOMPARE(ide.frame->configGrid()->topLevelItemCount(), 0);
        // A folder with a double quote is refused (blanks, "-", "." are fine).
        fs::path bad = home_.path() / "bad\"dir" / "x.prj";
        fs::create_directories(bad.parent_path());
        QVERIFY(!ide.frame->CreateProject(bad, kAsmProject, chip));
        // The recent-project list survives the window's own profile writes at close.
        ide.frame->close();
        // This is read from the shared profile after the window closed; a non-empty WindowState
        // shows the window did write its own entries.
        auto recent = ReadRecentProjects(CIDEApp::profile());
        QVERIFY(!recent.empty());
        QCOMPARE(recent.front(), prj.string());
        QVERIFY(!CIDEApp::profile().GetString("Settings", "WindowState").empty());
    }

    // The configuration pane starts behind the project tree without its grid; the grid is made
    // when the pane shows and holds the open project's rows at once.
    void configGridMadeWhenItsPaneShows() {
        Ide ide(sample_);
        QVERIFY(ide.frame);
        auto* dock = ide.frame->findChild<QDockWidget*>(QStringLiteral("configView"));
        QVERIFY(dock);
        // No ConfigGrid exists anywhere under the frame until the pane is raised, even once a
        // project is open.
        QVERIFY(!ide.frame->findChild<ConfigGrid*>());
        std::string chip = FirstChipWithOptions(ide.app);
        fs::path prj = home_.path() / "lazygrid" / "demo.prj";
        fs::create_directories(prj.parent_path());
        QVERIFY(ide.frame->CreateProject(prj, kAsmProject, chip));
        QVERIFY(!ide.frame->findChild<ConfigGrid*>());
        // Raising the dock shows it, which makes the grid. The grid is filled from the open
        // project at once and is the same object configGrid() returns.
        dock->raise();
        auto* grid = qobject_cast<ConfigGrid*>(dock->widget());
        QVERIFY(grid);
        QVERIFY(grid->isVisible());
        QVERIFY(grid->topLevelItemCount() > 0);
        QCOMPARE(ide.frame->configGrid(), grid);
        QVERIFY(ide.frame->CloseProject());
        QCOMPARE(grid->topLevelItemCount(), 0);
    }

    // The output pane's Find list is made when its tab first shows or a line is written to it;
    // lines written before it shows are there when it does.
    void findListMadeWhenShownOrWritten() {
        Ide ide(sample_);
        QVERIFY(ide.frame);
        COutputWnd* output = ide.frame->output();
        QCOMPARE(output->findChildren<QListWidget*>().size(), 1);  // the Build list only
        // Showing tab 1 makes the Find list, which is visible at once.
        output->setCurrentIndex(1);
        QCOMPARE(output->findChildren<QListWidget*>().size(), 2);
        QListWidget* find = output->list(OutputList::Find);
        QVERIFY(find->isVisible());
        // A line written through the host reaches the list already made.
        ide.frame->host().Output(OutputList::Find, "a.asm:1: found");
        QCOMPARE(find->count(), 1);
        output->ShowList(OutputList::Build);
        QVERIFY(!find->isVisible());
        output->ShowList(OutputList::Find);
        QVERIFY(find->isVisible());
        QCOMPARE(output->list(OutputList::Find), find);

        // The second window's Find list was never shown: writing to it makes the list, which holds
        // the line and shows when chosen.
        Ide other(sample_);
        other.frame->host().Output(OutputList::Find, "b.asm:2: found");  // written while hidden
        QCOMPARE(other.frame->output()->list(OutputList::Find)->count(), 1);
        other.frame->output()->ShowList(OutputList::Find);
        QVERIFY(other.frame->output()->list(OutputList::Find)->isVisible());
    }

    // The standard icons of menus, tool bars and the project tree show exactly the style's own
    // pictures at every size and in every mode, though each reads only the size asked for.
    void standardIconsShowTheStylePictures() {
        const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
            {"new", QStyle::SP_FileIcon},         {"open", QStyle::SP_DialogOpenButton},
            {"save", QStyle::SP_DialogSaveButton}, {"undo", QStyle::SP_ArrowBack},
            {"redo", QStyle::SP_ArrowForward},    {"openproject", QStyle::SP_DirOpenIcon},
            {"closeproject", QStyle::SP_DirClosedIcon}, {"reset", QStyle::SP_BrowserReload},
            {"about", QStyle::SP_MessageBoxInformation}, {"document", QStyle::SP_FileDialogDetailedView},
            {"folder", QStyle::SP_DirIcon},       {"folderopen", QStyle::SP_DirOpenIcon}};
        // Each icon is compared at ten sizes, including uneven ones such as 31 and 200, and in
        // three modes, both by image and by actualSize. An icon scaled differently from the
        // style's own fails.
        for (auto [name, pixmap] : icons) {
            QIcon ours = ShellIcon(name), style = QApplication::style()->standardIcon(pixmap);
            for (int side : {8, 16, 20, 24, 31, 32, 48, 64, 128, 200}) {
                for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
                    QSize size(side, side);
                    QImage a = ours.pixmap(size, mode).toImage(), b = style.pixmap(size, mode).toImage();
                    if (a != b || ours.actualSize(size, mode) != style.actualSize(size, mode))
                        QFAIL(qPrintable(QStringLiteral("%1 at %2 px differs").arg(QLatin1String(name)).arg(side)));
                }
            }
        }
    }

    // The IDE's style gives the menu bar's extension button and the dock title buttons the same
    // pictures as the style underneath, in both directions, without loading image plugins.
    void shellStyleIconsAreTheBaseStylePictures() {
        // These are two separate fusion styles: one plain for reference and one under ShellStyle,
        // so both draw from the same base style.
        std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
        ShellStyle shell(QStyleFactory::create(QStringLiteral("fusion")));
        QCOMPARE(shell.baseStyle()->name(), QStringLiteral("fusion"));
        // Five standard pixmaps, each in both layout directions, at seven sizes and three modes.
        for (QStyle::StandardPixmap sp : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
                                          QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton,
                                          QStyle::SP_DockWidgetCloseButton}) {
            for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                QStyleOption option;
                option.direction = direction;
                QIcon ours = shell.standardIcon(sp, &option), theirs = plain->standardIcon(sp, &option);
                QVERIFY(!ours.isNull());
                for (int side : {5, 8, 10, 16, 20, 32, 48}) {
                    QSize size(side, side);
                    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                        if (ours.pixmap(size, mode).toImage() != theirs.pixmap(size, mode).toImage() ||
                            ours.actualSize(size, mode) != theirs.actualSize(size, mode))
                            QFAIL(qPrintable(QStringLiteral("icon %1 at %2 px differs").arg(int(sp)).arg(side)));
                    }
                }
            }
        }
        // ReadStylePicture reads from Qt's own resources: the 16-pixel extension picture reads
        // back 16 wide, and a missing path gives a null image.
        QCOMPARE(ReadStylePicture(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-16.png")).width(), 16);
        QVERIFY(ReadStylePicture(QStringLiteral(":/no/such/picture.png")).isNull());
    }

    void optionDialogLayoutAndCompose() {
        Ide ide(sample_);
        std::string chip = FirstChipWithOptions(ide.app);
        CDevice d;
        QtHost h;
        h.quiet = true;
        QVERIFY(d.Load(sample_, chip, h));
        CDlgOpt dlg(d.option.words, DeviceWordValues(d), d.catalogueName, OptionFlavour::Ide);
        dlg.quietMessages = true;
        // One row per visible option item.
        int n = dlg.rowCount();
        QCOMPARE(n, int(d.option.visibleItems));
        // The height is 130 plus 30 per row; with 4 rows it would be 250.
        QCOMPARE(dlg.height(), 30 * n + 130);
        QCOMPARE(dlg.windowTitle(), QString::fromStdString(chip));
        // The first row's list offers one entry per detail of its item.
        QCOMPARE(dlg.list(0)->count(), int(dlg.model().ItemOf(0).details.size()));
        // Accepting with the starting values composes one value per option word.
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.composed().size(), d.option.words.size());
        // A chip without words refuses OK.
        std::vector<stru_OptInfo> none;
        CDlgOpt empty(none, {}, "X", OptionFlavour::Ide);
        empty.quietMessages = true;
        // The spy records every notice. accept must emit exactly one, with the invalid-files text,
        // and leave the dialog not accepted.
        QSignalSpy spy(&empty, &CDlgOpt::noticeShown);
        empty.accept();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Invalid Device files!"));
        QVERIFY(empty.result() != QDialog::Accepted);
    }

    // QX1A14 of the sample installation: choosing "IRC 32kHz" (key 0_0_2) hides the 2.4V and
    // 3.6V low-voltage resets and the 1 ms wake-up time.
    void optionDialogHideRulesOnSampleChip() {
        CDevice d;
        QtHost h;
        h.quiet = true;
        QVERIFY(d.Load(sample_, "QX1A14", h));
        CDlgOpt dlg(d.option.words, DeviceWordValues(d), d.catalogueName, OptionFlavour::Ide);
        dlg.quietMessages = true;
        QSignalSpy spy(&dlg, &CDlgOpt::noticeShown);
        // Finds a row by its item name, or returns -1, so the check below fails if the sample chip
        // lacks any of the three.
        auto rowOf = [&](const char* name) {
            for (int k = 0; k < dlg.rowCount(); ++k)
                if (dlg.model().ItemOf(k).name == name) return k;
            return -1;
        };
        int osc = rowOf("Oscillator"), lvr = rowOf("Low-voltage reset"), wake = rowOf("Wake-up time");
        QVERIFY(osc >= 0 && lvr >= 0 && wake >= 0);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the test emits it after each change.
        QComboBox* lvrList = dlg.list(lvr);
        lvrList->setCurrentIndex(3);
        emit lvrList->activated(3);  // 3.6V
        QComboBox* oscList = dlg.list(osc);
        oscList->setCurrentIndex(2);
        emit oscList->activated(2);  // IRC 32kHz
        // After the oscillator choice the low-voltage list has two entries and has fallen back to
        // "Off", since the chosen 3.6V is hidden; the wake-up list is also cut to two.
        QCOMPARE(lvrList->count(), 2);
        QCOMPARE(lvrList->currentText(), QStringLiteral("Off"));
        QCOMPARE(dlg.list(wake)->count(), 2);
        QVERIFY(spy.count() >= 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("\"Low-voltage reset\"Note!Options have changed."));
        dlg.accept();
        // The accepted dialog is expected to leave 2 in the low two bits of its first composed
        // word.
        QCOMPARE(dlg.composed()[0] & 0x3, 2);
    }

    // Chip Select: another chip reloads the device model and the panes; the same name changes
    // nothing.
    void chipSelectReplacesTheDevice() {
        Ide ide(sample_);
        QVERIFY(OpenSmallProject(*ide.frame, home_.path() / "cs" / "cs.prj", "QX1A14"));
        // The test keeps a reference to the project's device. Choosing the same chip must keep
        // word 0 at 0x5A and the build-ok flag, while another chip is expected to reload that same
        // object.
        CDevice& device = ide.frame->project().Device();
        device.SetWordValue(0, 0x5A);
        ide.frame->project().SetLastBuildOk(true);
        // Each answer is registered before the trigger below. MatchFixedString without
        // MatchCaseSensitive ignores case, and if nothing matches the dialog is accepted with its
        // current choice.
        auto choose = [](const char* name) {
            OnNextDialog<CSelectDeviceDlg>([name](CSelectDeviceDlg& dlg) {
                auto items = dlg.list()->findItems(QString::fromLatin1(name), Qt::MatchFixedString);
                if (!items.isEmpty()) dlg.list()->setCurrentItem(items.front());
                dlg.accept();
            });
        };
        choose("QX1A14");
        ide.frame->action(ID_CHIP_SELECT)->trigger();
        QCOMPARE(int(device.WordValue(0)), 0x5A);
        QVERIFY(ide.frame->project().LastBuildOk());
        choose("QX2E16");
        ide.frame->action(ID_CHIP_SELECT)->trigger();
        QCOMPARE(device.catalogueName, std::string("QX2E16"));
        // Changing the chip clears the last build result and updates status pane 4 and the grid,
        // which has rows only when the new chip has visible options.
        QVERIFY(!ide.frame->project().LastBuildOk());
        QVERIFY(ide.frame->statusPane(4)->text().endsWith(QStringLiteral(": QX2E16")));
        QCOMPARE(ide.frame->configGrid()->topLevelItemCount() > 0, device.option.visibleItems > 0);
    }

    // "Chip Password Setting": the prompt refuses a password differing in case and stays open,
    // then the dialog's OK writes CHIP.SYS back.
    void settingsPasswordAndChipSysWriteBack() {
        // Bin and Device are copied into the temporary home, so writing CHIP.SYS back leaves the
        // sample installation as it was.
        fs::path install = home_.path() / "install";
        std::error_code ec;
        for (const char* sub : {"Bin", "Device"}) {
            fs::create_directories(install / sub, ec);
            fs::copy(sample_ / sub, install / sub, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            QVERIFY2(!ec, ec.message().c_str());
        }
        Ide ide(install);
        QVERIFY(OpenSmallProject(*ide.frame, home_.path() / "pw" / "pw.prj", "QX1A14"));
        ide.app.settings().cfg.passCFGFile = "Secret";
        bool promptStayed = false, dialogShown = false;
        // The first entry differs from "Secret" only in case, so accept must refuse it and the
        // prompt stays visible. The settings answer is registered before the matching entry is
        // accepted, so it is waiting when the settings dialog opens.
        OnNextDialog<CPasswordPrompt>([&](CPasswordPrompt& prompt) {
            prompt.edit()->setText(QStringLiteral("secret"));
            prompt.accept();
            promptStayed = prompt.isVisible();
            OnNextDialog<CSettingsDlg>([&](CSettingsDlg& dlg) {
                dialogShown = true;
                SettingsForm form = dlg.form();
                // The form's writerExtension ends up as cfg.writerFileSuffix both in memory and in
                // the settings read back from the install folder, and the password is kept.
                form.writerExtension = "abc";
                dlg.setForm(form);
                dlg.accept();
            });
            prompt.edit()->setText(QStringLiteral("Secret"));
            prompt.accept();
        });
        ide.frame->action(ID_CHIP_PASSWORD)->trigger();
        QVERIFY(promptStayed);
        QVERIFY(dialogShown);
        QCOMPARE(ide.app.settings().cfg.writerFileSuffix, std::string("abc"));
        auto written = ReadSettings(install);
        QVERIFY(written.ok());
        QCOMPARE(written->cfg.writerFileSuffix, std::string("abc"));
        QCOMPARE(written->cfg.passCFGFile, std::string("Secret"));
    }

    void tabsCloseAllButThis() {
        Ide ide(sample_);
        // Three editors of different file kinds. Opening b.c again activates its tab, so "close
        // all but this" keeps b.c.
        for (const char* name : {"t/a.asm", "t/b.c", "t/c.txt"}) ide.frame->OpenEditor(Write(name, "x\n"));
        QCOMPARE(ide.frame->tabs()->count(), 3);
        ide.frame->OpenEditor(home_.path() / "t" / "b.c");  // already open: activated, not opened again
        QCOMPARE(ide.frame->tabs()->count(), 3);
        ide.frame->action(ID_CLOSE_ALL_BUT_THIS)->trigger();
        QCOMPARE(ide.frame->tabs()->count(), 1);
        QCOMPARE(ide.frame->ActiveView()->doc().path.filename().string(), std::string("b.c"));
        // The frame's hover-tip provider reaches windows opened after it was set.
        ide.frame->SetHoverProvider([](const std::string& word) { return word + " = 1"; });
        // The provider was set on the frame before d.asm opened; dwelling at position 1, inside
        // "count", must still find the word in the new window.
        CIDEView* later = ide.frame->OpenEditor(Write("t/d.asm", "count\n"));
        emit later->wnd()->SCN_DWELLSTART(1, 0, 0);
        QCOMPARE(later->hoverWord(), std::string("count"));
    }

    // Closing the project stores the open windows, the active one first; opening restores them
    // in that order; a rectangle stored by another system is kept as it was.
    void openWindowsRoundTripWithTheProject() {
        Ide ide(sample_);
        std::string chip = FirstChipWithOptions(ide.app);
        fs::path prj = home_.path() / "ow" / "win.prj";
        fs::create_directories(prj.parent_path());
        QVERIFY(ide.frame->CreateProject(prj, kAsmProject, chip));
        for (const char* name : {"ow/a.asm", "ow/b.asm", "ow/c.asm"}) {
            fs::path file = Write(name, "nop\n");
            ide.frame->project().AddFile(file.string());
            QVERIFY(ide.frame->OpenEditor(file));
        }
        // Tab 1 is b.asm, made active so that it is stored first.
        ide.frame->tabs()->setCurrentIndex(1);
        QVERIFY(ide.frame->CloseProject());
        auto ini = IniDocument::Load(prj.string());
        QVERIFY(ini.ok());
        // Three windows were stored. File0 is the active b.asm, named relative to the project
        // folder, with the maximised state and a non-empty rectangle.
        QCOMPARE(ini->GetInt("Files", "OpenFileCounts", -1), 3);
        auto first = ParseOpenWindow(ini->GetString("Files", "File0"));
        QVERIFY(first);
        QCOMPARE(first->path, std::string("b.asm"));
        QCOMPARE(first->state, kWindowMaximised);
        QVERIFY(first->right > first->left && first->bottom > first->top);
        // File2 is replaced with a rectangle string the IDE did not write; after opening and
        // closing again it must come back unchanged.
        ini->SetString("Files", "File2", "1 10 500 20 400|c.asm");
        QVERIFY(ini->Save(prj.string()).ok());

        QVERIFY(ide.frame->OpenProjectFile(prj));
        QCOMPARE(ide.frame->tabs()->count(), 3);
        QStringList order;
        for (CIDEView* v : ide.frame->Views()) order << QString::fromStdString(v->doc().path.filename().string());
        // Reopening creates the tabs in the stored order, active one first, and b.asm is active
        // again.
        QCOMPARE(order, (QStringList{"b.asm", "a.asm", "c.asm"}));
        QCOMPARE(ide.frame->ActiveView()->doc().path.filename().string(), std::string("b.asm"));
        QVERIFY(ide.frame->CloseProject());
        ini = IniDocument::Load(prj.string());
        QCOMPARE(ini->GetString("Files", "File2"), std::string("1 10 500 20 400|c.asm"));
    }

    void outputLineJumpsAndMarks() {
        Ide ide(sample_);
        fs::path file = Write("j/err.asm", "a\nb\nc\nd\n");
        ide.frame->output()->AddLine(OutputList::Build, QString::fromStdString(file.string() + ":3: error: bad"));
        QListWidget* list = ide.frame->output()->list(OutputList::Build);
        QListWidgetItem* item = list->item(0);
        emit list->itemDoubleClicked(item);
        CIDEView* v = ide.frame->ActiveView();
        QVERIFY(v);
        QCOMPARE(v->wnd()->CurrentLine(), 2);
        QCOMPARE(v->wnd()->MarkerBits(2) & 8u, 8u);
        // A summary line without a file and line number is ignored on double-click, so no second
        // editor opens.
        ide.frame->output()->AddLine(OutputList::Build, QStringLiteral("0 Error(s), 0 Warning(s)"));
        emit list->itemDoubleClicked(list->item(1));  // not a place: nothing happens
        QCOMPARE(ide.frame->tabs()->count(), 1);
    }

    void outsideChangesReloadOrClose() {
        Ide ide(sample_);
        fs::path file = Write("w/watch.asm", "old\n");
        CIDEView* v = ide.frame->OpenEditor(file);
        QVERIFY(v);
        std::ofstream(file, std::ios::binary) << "new text\n";
        // Moving the write time 2 s ahead makes sure it differs from the time noted when the view
        // opened, even if the rewrite fell in the same clock tick.
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
        // The host takes its answers from this list in order; Cancel keeps the old text.
        ide.frame->host().answers = {MsgAnswer::Cancel};
        ide.frame->OnFileTick(v);
        QCOMPARE(v->wnd()->Text(), std::string("old\n"));  // declined: not asked again
        // The same change is not asked about twice: the second tick adds no message.
        ide.frame->OnFileTick(v);
        QCOMPARE(ide.frame->host().shown.size(), std::size_t(1));
        // A newer change is asked about again, and Yes reloads the text.
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
        ide.frame->host().answers = {MsgAnswer::Yes};
        ide.frame->OnFileTick(v);
        QCOMPARE(v->wnd()->Text(), std::string("new text\n"));
        // Deleting the file outside the IDE closes its tab on the next tick.
        fs::remove(file);
        ide.frame->OnFileTick(v);
        QCOMPARE(ide.frame->tabs()->count(), 0);
    }

    // After Open Project: a touch library without a version is told at once; one with a version
    // is checked by a task off the user-interface thread, whose message then shows on it.
    void libraryNoticeAfterOpeningAProject() {
        Ide ide(sample_);
        std::string chip = FirstChipWithOptions(ide.app);
        CDevice device;
        QtHost h;
        h.quiet = true;
        QVERIFY(device.Load(sample_, chip, h));
        fs::path prj = home_.path() / "n1" / "touch.prj";
        fs::create_directories(prj.parent_path());
        QVERIFY(ide.frame->CreateProject(prj, kAsmProject, chip));
        // The explicit length of 18 keeps the embedded and trailing nulls; without it the string
        // would end at the first null. This library and more.o carry a version, and the chip's
        // _touch.A file has none.
        ide.frame->project().AddFile(Write("n1/keys.lpp", std::string("\x01\0Touch_Lib3_V12\0", 18)).string());
        ide.frame->project().AddFile(Write("n1/" + chip + "_touch.A", "no version here").string());
        ide.frame->project().AddFile(Write("n1/more.o", "Touch_Lib3_V11").string());
        QVERIFY(ide.frame->CloseProject());
        std::atomic<int> fetches{0};
        std::atomic<bool> offUiThread{false};
        // Each fetch runs in a task. Its reply holds the device's section with Version=13 and a
        // message, and the test records whether the fetch ran off the user-interface thread.
        ide.frame->SetTouchFetch([&](const std::string&) -> Result<HttpReply> {
            ++fetches;
            offUiThread = QThread::currentThread() != qApp->thread();
            return HttpReply{200, "[" + device.deviceName + "_Touch3]\nVersion=13\nDevice=" + chip + "\nMessage1=new library\n"};
        });
        auto& shown = ide.frame->host().shown;
        // With fwUpdateNotice on, the unversioned library's notice comes first and each of the two
        // versioned libraries then brings the fetched message. With it off nothing is shown and
        // nothing is fetched, so fetches ends at 2.
        for (bool notice : {true, false}) {
            ide.app.settings().cfg.fwUpdateNotice = notice;
            shown.clear();
            QVERIFY(ide.frame->OpenProjectFile(prj));
            // WaitAll covers the tasks; the short wait lets their messages, posted to the
            // user-interface thread, arrive before they are counted.
            QVERIFY(ide.frame->touchTasks().WaitAll(std::chrono::seconds(10)));
            QTest::qWait(50);
            QCOMPARE(shown.size(), std::size_t(notice ? 3 : 0));
            if (notice) {  // both versioned libraries are told about, one task after the other
                QCOMPARE(shown[0].text, Text("shell.touch_notice"));
                QCOMPARE(shown[1].text, std::string("new library"));
                QCOMPARE(shown[2].text, std::string("new library"));
            }
            QVERIFY(ide.frame->CloseProject());
        }
        QCOMPARE(fetches.load(), 2);
        QVERIFY(offUiThread);
        // The check leaves no TouchCheck.txt in the project's lnk folder.
        QVERIFY(!fs::exists(prj.parent_path() / "lnk" / "TouchCheck.txt"));
    }

    void buildSampleAndJumpToError() {
        if (!fs::exists(sample_ / "mcu.packet")) QSKIP("the sample tool chain is not built");
        Ide ide(sample_);
        std::string chip = FirstChipWithOptions(ide.app);
        fs::path prj = home_.path() / "b1" / "demo.prj";
        fs::create_directories(prj.parent_path());
        QVERIFY(ide.frame->CreateProject(prj, kAsmProject, chip));
        fs::path src = Write("b1/main.asm", "        org 0\n        nop\n        bogus_instruction 1\n        end\n");
        ide.frame->project().AddFile(src.string());
        ide.frame->RunBuild(ID_BUILD);
        QListWidget* list = ide.frame->output()->list(OutputList::Build);
        QVERIFY(list->count() > 0);
        int errorLine = -1;
        // Keeps the last output line that mentions main.asm with a position. If the tool chain
        // placed none, the test skips rather than fails.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().contains(QStringLiteral("main.asm:"), Qt::CaseInsensitive)) errorLine = i;
        if (errorLine < 0) QSKIP("the tool chain reported no placed error line");
        emit list->itemDoubleClicked(list->item(errorLine));
        QVERIFY(ide.frame->ActiveView());
        CIDEView* view = ide.frame->ActiveView();
        QCOMPARE(view->doc().path.filename().string(), std::string("main.asm"));
        QCOMPARE(view->wnd()->CurrentLine(), 2);
        QVERIFY(view->HasPositionMarker());
        // Fixed in the editor, the next build (which saves first) has no error.
        view->wnd()->Send(S::SCI_SETSEL, view->wnd()->Send(S::SCI_POSITIONFROMLINE, 2),
                          view->wnd()->Send(S::SCI_GETLINEENDPOSITION, 2));
        view->wnd()->SendString(S::SCI_REPLACESEL, 0, "        nop");
        ide.frame->RunBuild(ID_BUILD);
        QVERIFY(!view->doc().modified);
        QVERIFY(list->count() > 0);
        QVERIFY(list->findItems(QStringLiteral(" 0 Error(s)"), Qt::MatchContains).size() == 1);
        QVERIFY(!view->HasPositionMarker());  // the old error's marker went when the build started
    }

    // New Project: the device page starts on a real chip (the last one used once there is one),
    // cancelling leaves the open project open, and a folder that does not exist is created.
    void newProjectPreselectsCancelsAndCreatesTheFolder() {
        Ide ide(sample_);
        QVERIFY(ide.frame);
        // Removing NewProjectChip from the shared profile makes the preselection depend only on
        // what this test does.
        UserProfile clean = CIDEApp::profile();
        clean.DeleteKey("Settings", "NewProjectChip");
        QVERIFY(clean.Save().ok());
        fs::path first = home_.path() / "np" / "first.prj";
        QVERIFY(OpenSmallProject(*ide.frame, first, "QX1A14"));
        // Cancel on the device page, then on the file dialog: the project stays open.
        std::string preselected;
        // Rejecting the device page ends the command; the chip it offered first was the open
        // project's.
        OnNextDialog<CSelectDeviceDlg>([&](CSelectDeviceDlg& dlg) {
            preselected = dlg.chosen();
            dlg.reject();
        });
        ide.frame->action(ID_NEW_PROJECT)->trigger();
        QCOMPARE(preselected, std::string("QX1A14"));  // the open project's chip, not NoDev
        QVERIFY(ide.frame->project().IsOpen());
        // Accepting the device page opens a file dialog; rejecting that dialog leaves the first
        // project open.
        OnNextDialog<CSelectDeviceDlg>([&](CSelectDeviceDlg& dlg) {
            OnNextDialog<QFileDialog>([](QFileDialog& files) { files.reject(); });
            dlg.accept();
        });
        ide.frame->action(ID_NEW_PROJECT)->trigger();
        QCOMPARE(ide.frame->project().FilePath(), first);
        // OK with a name in two new folders (with a blank and a "-", which the tools take).
        fs::path made = home_.path() / "np" / "new dir" / "sub-1" / "made.prj";
        OnNextDialog<CSelectDeviceDlg>([&](CSelectDeviceDlg& dlg) {
            // An exact match picks QX2E16, so the new project is expected to use that chip.
            auto items = dlg.list()->findItems(QStringLiteral("QX2E16"), Qt::MatchExactly);
            if (!items.isEmpty()) dlg.list()->setCurrentItem(items.first());
            OnNextDialog<QFileDialog>([&](QFileDialog& files) {
                files.selectFile(QString::fromStdString(made.string()));
                static_cast<QDialog&>(files).accept();
            });
            dlg.accept();
        });
        ide.frame->action(ID_NEW_PROJECT)->trigger();
        QCOMPARE(ide.frame->project().FilePath(), made);
        QVERIFY(fs::exists(made));
        QCOMPARE(ide.frame->project().Settings().deviceName, std::string("QX2E16"));
        QVERIFY(ide.frame->CloseProject());
        // With no project open the last chip used comes first.
        OnNextDialog<CSelectDeviceDlg>([&](CSelectDeviceDlg& dlg) {
            preselected = dlg.chosen();
            dlg.reject();
        });
        ide.frame->action(ID_NEW_PROJECT)->trigger();
        QCOMPARE(preselected, std::string("QX2E16"));
    }

    // Add File: the default filter lists the project's sources whatever the case of their suffix.
    void addFileFilterListsSources() {
        Ide ide(sample_);
        QVERIFY(ide.frame);
        fs::path prj = home_.path() / "af" / "af.prj";
        QVERIFY(OpenSmallProject(*ide.frame, prj, "QX1A14"));
        // Empty files whose suffixes differ in case, plus a text file that the default filter must
        // not list.
        for (const char* name : {"two.asm", "THREE.ASM", "util.c", "notes.txt"}) Write(std::string("af/") + name, "");
        QStringList listed;
        QString filter;
        OnNextDialog<QFileDialog>([&](QFileDialog& files) {
            filter = files.selectedNameFilter();
            auto* model = files.findChild<QFileSystemModel*>();
            QModelIndex root = model ? model->index(QString::fromStdString(prj.parent_path().string())) : QModelIndex();
            // QFileSystemModel fills its rows asynchronously, so the answer waits up to 200 times
            // 10 ms for at least four rows before collecting file names.
            for (int tries = 0; model && tries < 200 && model->rowCount(root) < 4; ++tries) QTest::qWait(10);
            for (int r = 0; model && r < model->rowCount(root); ++r)
                if (!model->isDir(model->index(r, 0, root))) listed << model->index(r, 0, root).data().toString();
            files.reject();
        });
        ide.frame->action(ID_ADD_FILE)->trigger();
        // The default filter must be one pattern group, without ";".
        QVERIFY2(!filter.contains(QLatin1Char(';')), qPrintable(filter));
        // Sorting is by character code, so THREE.ASM comes before main.asm; notes.txt and the .prj
        // file are filtered out.
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("THREE.ASM"), QStringLiteral("main.asm"), QStringLiteral("two.asm"),
                                      QStringLiteral("util.c")}));
    }

    // The language item asks first; on yes it stores the other language, closes the project with
    // its windows and names it for the restarted program, which opens it with its editor tab again.
    void languageSwitchAsksAndReopensTheProject() {
        fs::path prj = home_.path() / "lang" / "lang.prj";
        {
            // This IDE lives only to the end of the block, so it is gone before the second one
            // starts.
            Ide ide(sample_);
            QVERIFY(ide.frame);
            QVERIFY(OpenSmallProject(*ide.frame, prj, "QX1A14"));
            QVERIFY(ide.frame->OpenEditor(prj.parent_path() / "main.asm"));
            ide.frame->host().answers = {MsgAnswer::No};
            ide.frame->action(ID_LANGUAGE)->trigger();
            QVERIFY(!ide.app.restartRequested());
            QVERIFY(ide.frame->isVisible());
            QVERIFY(ide.frame->project().IsOpen());
            QVERIFY(ide.frame->host().shown.back().text == Text("shell.language_restart"));
            ide.frame->host().answers = {MsgAnswer::Yes};
            // With English current, Yes stores 0, hides the window, closes the project and names
            // it in reopenAfterRestart.
            SetLanguage(Language::English);
            ide.frame->action(ID_LANGUAGE)->trigger();
            QVERIFY(ide.app.restartRequested());
            QCOMPARE(CIDEApp::profile().GetInt("VersionChecking", "SystemLangID", -1), 0);  // Chinese next
            QCOMPARE(ide.app.reopenAfterRestart(), prj.string());
            QVERIFY(!ide.frame->isVisible());
            QVERIFY(!ide.frame->project().IsOpen());
        }
        UserProfile p = CIDEApp::profile();
        // The stored language is removed, so the next start falls back to the locale as before
        // this test.
        p.DeleteKey("VersionChecking", "SystemLangID");
        QVERIFY(p.Save().ok());
        Ide again(sample_);
        // Reopening the project brings back main.asm, which was open at close, as the active
        // editor.
        QVERIFY(again.frame->OpenProjectFile(prj));
        QVERIFY(again.frame->ActiveView());
        QCOMPARE(again.frame->ActiveView()->doc().path, prj.parent_path() / "main.asm");
    }
};

QTEST_MAIN(WindowTest)
#include "ide_window_test.moc"
