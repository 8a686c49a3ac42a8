// The Translator's window on the offscreen platform against a simulated writer: start-up with
// the last chip and the one-instance lock, edits through the editors (fill, configuration words,
// switch), save and reopen a writer file, download into a slot and see the slot list, and a
// writer that goes away in the middle of a download.
#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "common/device/cdevice.h"
#include "common/host/recording_host.h"
#include "common/platform/files.h"
#include "ide/emulator/firmware_update.h"
#include "common/text/text.h"
#include "common/ui/qt_text.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"
#include "translator/app/editor_dialogs.h"
#include "translator/app/os_pins_dialog.h"
#include "translator/app/translator_frame.h"
#include "translator/burnfile/ide_burn_files.h"
#include "translator/job/burn_editors.h"
#include "tests/translator/translator_window_fixture.h"

using namespace qx;

// Test cases for the main window's start-up, its editors, writer files, downloads and editor
// dialogs. The cases that talk to a writer start it with Serve before Start, so the window's poll
// finds it.
class TranslatorWindowTest : public QObject, public test::TranslatorWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() {
        std::string why;
        if (!Prepare(why)) QSKIP(why.c_str());
    }
    void cleanupTestCase() { StopWriter(); }

    void startUpTakesTheLastChipAndClosingWritesIt() {
        // A lower-case name ending in CRLF must still select QX2E16, so start-up matches the name
        // case-insensitively and drops the line end.
        std::ofstream(install() / "LastSelChip.TXT") << "qx2e16\r\n";
        TranslatorApp app(install());
        QtHost startup;
        QVERIFY(app.InitInstance(startup));
        QCOMPARE(app.job().chipName, std::string("QX2E16"));
        CTranslatorFrame frame(app);
        // "[*]" is Qt's placeholder for the window-modified marker; it is not shown while the
        // window is unmodified.
        QCOMPARE(frame.windowTitle(), QStringLiteral("QX Translator[*]"));
        QCOMPARE(frame.action(ID_TR_PM)->text(), QStringLiteral("QX-Writer"));
        QCOMPARE(frame.fileParams()->chipText(), QStringLiteral("QX2E16"));
        QVERIFY(frame.codeView()->toPlainText().startsWith(QStringLiteral("0000: ")));
        QVERIFY(!frame.action(ID_TR_READ)->isEnabled());  // no writer yet
        // Selecting another chip and closing the window must write that chip's name back, ending
        // in a plain "\n".
        frame.SelectChip(app.session().catalogue.begin()->first);
        frame.close();
        auto last = ReadFileBytes(install() / "LastSelChip.TXT");
        QVERIFY(last.ok());
        QCOMPARE(*last, app.session().catalogue.begin()->first + "\n");
        // A chip the catalogue lacks: the first in sorted order.
        std::ofstream(install() / "LastSelChip.TXT") << "NOSUCH\n";
        // An unknown name falls back to the catalogue's first entry.
        TranslatorApp again(install());
        QVERIFY(again.InitInstance(startup));
        QCOMPARE(again.job().chipName, again.session().catalogue.begin()->first);
    }

    void firmwareUpdateFindsReflash() {
        auto tool = FindUpgradeTool(QX_SAMPLE_DIR);
        QVERIFY(tool);
        // fs::canonical resolves links, so this checks the file the found tool path finally leads
        // to.
        QCOMPARE(fs::canonical(*tool).filename().string(), std::string("Reflash"));
    }

    void languageSwitchStoresTheOtherLanguageAndRestarts() {
        auto app = Start("QX2E16");
        QVERIFY(app);
        const bool chinese = CurrentLanguage() == Language::Chinese;
        {
            CTranslatorFrame frame(*app);
            frame.show();
            frame.action(ID_TR_LANGUAGE)->trigger();
            QVERIFY(app->restartRequested());
            QVERIFY(!frame.isVisible());
        }
        // The stored id is the other language: 1 after Chinese, 0 otherwise. Together with the
        // reset below, 1 stands for English here.
        QCOMPARE(TranslatorApp::profile().GetInt("VersionChecking", "SystemLangID", -1), chinese ? 1 : 0);
        UserProfile p = TranslatorApp::profile();
        p.SetInt("VersionChecking", "SystemLangID", 1);  // back to English for the other cases
        QVERIFY(p.Save().ok());
    }

    void aSecondInstanceIsRefused() {
        // The returned handle holds the lock; a second acquire fails while it lives, and resetting
        // it releases the lock for the next acquire.
        auto first = AcquireInstanceLock();
        QVERIFY(first);
        QVERIFY(!AcquireInstanceLock());
        first.reset();
        QVERIFY(AcquireInstanceLock());
    }

    void editSaveReopenAndDownload() {
        QVERIFY(Serve(""));
        auto started = Start("QX2E16");
        QVERIFY(started);
        TranslatorApp& app = *started;
        auto window = ConnectedFrame(app);
        QVERIFY(window);
        CTranslatorFrame& frame = *window;
        QVERIFY(frame.action(ID_TR_READ)->isEnabled());
        // Status pane 4 must no longer show the unconnected text once the poll has found the
        // writer.
        QVERIFY(frame.statusPane(4)->text() != Q(Text("tr.ui.unconnected")));

        // Area fill of the program image, then the fill's refusal of a zero count.
        QVERIFY(frame.AreaFill(0x5A, 0x10, 3));
        QVERIFY(frame.codeView()->toPlainText().contains(QStringLiteral("0010: 5A 5A 5A")));
        // A zero count is refused and reported with text tr.102.
        QVERIFY(!frame.AreaFill(0x5A, 0, 0));
        QVERIFY(BoxSaid(frame, Text("tr.102")));
        // A switch flips with its notice; the configuration words go into the option image.
        const bool verify = app.job().verify;
        frame.ToggleSwitch(ID_TR_VERIFY);
        QCOMPARE(app.job().verify, !verify);
        QCOMPARE(frame.action(ID_TR_VERIFY)->isChecked(), !verify);
        const TranslatorDevice* dev = app.device();
        QVERIFY(dev && !dev->words.empty());
        // The vector has 16 entries indexed from optStart, so every configuration word address
        // must lie below optStart + 16.
        std::vector<uint16_t> words(16, 0);
        for (const auto& w : dev->words) words[static_cast<std::size_t>(w.address - dev->optStart)] = 0;
        QVERIFY(frame.ApplyConfiguration(words));
        QCOMPARE(burn::JobWordValues(app.job(), *dev).front(), uint16_t{0});

        // Save a writer file with a password, reopen it: the wrong password is refused first.
        burn::BurnParameters p = burn::CurrentBurnParameters(app.job());
        p.passwordRequired = true;
        p.filePassword = "secret";
        QVERIFY(burn::EditBurnParameters(app.job(), *dev, p, app.session().env).ok());
        const QString file = Q((home() / "lot.QXP").string());
        QVERIFY(frame.SaveFile(file));
        // The output pane shows text tr.144 followed by the saved file's path.
        QVERIFY(OutputHas(frame, Q(Text("tr.144")) + file));
        frame.SelectChip(app.session().catalogue.begin()->first);
        // The queued answers are used in place of the password dialog: first "wrong", then
        // "secret".
        frame.passwordAnswers = {"wrong", "secret"};
        QVERIFY(frame.OpenFile(file));
        QVERIFY(BoxSaid(frame, Text("tr.103")));
        QCOMPARE(app.job().chipName, std::string("QX2E16"));
        QVERIFY(frame.codeView()->toPlainText().contains(QStringLiteral("0010: 5A 5A 5A")));
        QVERIFY(!app.job().modified);

        // Download into the first free slot; the slot list then names the file's comment.
        auto* progress = frame.findChild<QProgressBar*>();
        QVERIFY(progress);
        // The spy counts progress moves. More than 8 moves, with the last value equal to
        // filePackets, show that the bar ran to the end of the file before it was hidden.
        QSignalSpy moves(progress, &QProgressBar::valueChanged);
        QVERIFY(frame.Download());
        // Serve removed the dev folder, so the writer starts empty and the first free slot is 0.
        QCOMPARE(frame.link().state().downloadSlot, 0);
        QVERIFY(!progress->isVisible());  // ran over the file packets, hidden at the end
        QVERIFY(moves.count() > 8);
        QCOMPARE(moves.last().first().toInt(), frame.link().state().filePackets);
        const QString comment = Q(app.job().comment);
        QComboBox* slotList = frame.programmer()->downloadList();
        bool listed = false;
        for (int i = 0; i < slotList->count(); ++i) listed = listed || slotList->itemText(i).contains(comment);
        QVERIFY2(listed, "the slot list shows the downloaded file");
        // Erase it again from the erase list.
        frame.programmer()->eraseList()->setCurrentIndex(frame.programmer()->eraseList()->findData(0));
        frame.EraseSelected();
        listed = false;
        for (int i = 0; i < slotList->count(); ++i) listed = listed || slotList->itemText(i).contains(comment);
        QVERIFY(!listed);
    }

    void rangeRollingCodeAndPasswordDialogs() {
        auto started = Start("QX2E16");
        QVERIFY(started);
        TranslatorApp& app = *started;
        const TranslatorDevice& dev = *app.device();
        burn::BurnJob& job = app.job();
        const burn::BurnEnvironment& env = app.session().env;

        // Ranges: an empty row is refused (text 159) and changes nothing; then one valid range.
        RangeDialog ranges(job, dev, env);
        ranges.quietMessages = true;
        ranges.AddRow();
        ranges.accept();
        QCOMPARE(ranges.shown.value(0), Q(Text("tr.159")));
        QVERIFY(job.ranges.empty());
        const uint32_t page = burn::PageSize(dev);
        // The range's end is one page of display units. For a page of 256, width 1 gives 0xFF and
        // width 2 gives 0x7F. A page size of 0 falls back to those two values.
        const uint32_t end = burn::DisplayWidth(dev) == 1 ? (page ? page - 1 : 0xFF) : (page ? page / 2 - 1 : 0x7F);
        ranges.table()->item(0, 1)->setText(QStringLiteral("0"));
        ranges.table()->item(0, 2)->setText(QString::number(end, 16));
        ranges.accept();
        QCOMPARE(ranges.result(), int(QDialog::Accepted));
        std::vector<burn::RangeRow> rows = burn::CurrentRangeRows(job, dev);
        QCOMPARE(rows.size(), std::size_t{1});
        QCOMPARE(rows[0].end.value_or(0), end);

        // Rolling code: an address at the image size is refused (text 165), a small one taken.
        if (!dev.rolling.items.empty()) {
            RollingCodeDialog rolling(job, dev, env);
            rolling.quietMessages = true;
            rolling.enable->setChecked(true);
            // size is the image length in display units, so size*4 typed in hex lies beyond the
            // image. For example, 4096 bytes at width 2 give 2048 and the typed address 0x2000.
            const uint32_t size = static_cast<uint32_t>(job.program.size()) / static_cast<uint32_t>(burn::DisplayWidth(dev));
            rolling.addresses[0]->setText(QString::number(size * 4, 16));
            rolling.accept();
            QVERIFY(rolling.shown.contains(Q(Text("tr.165"))));
            QVERIFY(!job.rollingOn);
            rolling.addresses[0]->setText(QStringLiteral("10"));
            rolling.step->setText(QStringLiteral("2"));
            rolling.accept();
            QVERIFY(job.rollingOn);
            QCOMPARE(burn::CurrentRollingCode(job, dev).addresses[0], 0x10u);
            QCOMPARE(burn::CurrentRollingCode(job, dev).step, 2);
        }

        // OS-test pins: 14 pins, pins 1 and 14 ticked; pin 20 ticked too but outside the count.
        OsPinsDialog os(job, dev, env);
        os.quietMessages = true;
        os.enable->setChecked(true);
        // Choosing the third count sets 14 pins: pin 14 is visible and pin 15 is not.
        os.counts[2]->setChecked(true);
        QVERIFY(os.pins[13]->isVisibleTo(&os) && !os.pins[14]->isVisibleTo(&os));
        for (int p : {1, 14, 20}) os.pins[static_cast<std::size_t>(p - 1)]->setChecked(true);
        os.accept();
        QCOMPARE(os.result(), int(QDialog::Accepted));
        QCOMPARE(burn::CurrentOsPins(job).pinCount, 14);
        // Pin p sets bit p-1, so pins 1 and 14 give 0x2001. Pin 20 lies outside the 14-pin count
        // and is dropped.
        QCOMPARE(burn::CurrentOsPins(job).pins, (1u << 0) | (1u << 13));
        QVERIFY(job.osOn);

        // Burning parameters: a required but empty file password is refused (text 101).
        BurnParamsDialog params(job, dev, env, false);
        params.quietMessages = true;
        params.passwordRequired->setChecked(true);
        params.password->clear();
        // With a password required but left empty, SaveParams refuses, shows text tr.101 and
        // leaves the job without a password.
        QVERIFY(!params.SaveParams());
        QCOMPARE(params.shown.value(0), Q(Text("tr.101")));
        QVERIFY(!job.PasswordRequired());
        params.password->setText(QStringLiteral("pw42"));
        QVERIFY(params.SaveParams());
        QVERIFY(job.PasswordRequired());
        QCOMPARE(job.filePassword, std::string("pw42"));
        if (!params.options.empty()) {
            QComboBox* list = params.options.front().second;
            // Moves the first option to its next choice, wrapping to 0 at the end. Saving must
            // then be enabled unless the option has a single choice.
            list->setCurrentIndex((list->currentIndex() + 1) % list->count());
            QVERIFY(params.saveOptions->isEnabled() || list->count() == 1);
            QVERIFY(params.SaveOptions());
        }
    }

    void opensTheQxwFileOfAnIdeBuild() {
        auto app = Start("QX2E16");
        QVERIFY(app);
        CDevice device;
        RecordingHost build;
        QVERIFY(device.Load(install(), "QX2E16", build));
        burn::IdeBurnRequest request;
        request.outputFolder = home() / "build-out";
        request.projectName = "demo";
        fs::create_directories(request.outputFolder);
        // One data record puts 12 34 56 78 at address 0 and is followed by an end record. The
        // image opened from demo.qxw must start with those bytes followed by FF.
        QVERIFY(WriteFileAtomic(request.outputFolder / "demo.hex", ":0400000012345678E8\n:00000001FF\n").ok());
        QVERIFY(burn::WriteQxwFiles(device, request, build).ok());
        CTranslatorFrame frame(*app);
        frame.host().quiet = true;
        QVERIFY(frame.OpenFile(Q((request.outputFolder / "demo.qxw").string())));
        QVERIFY(frame.codeView()->toPlainText().startsWith(QStringLiteral("0000: 12 34 56 78 FF")));
        QVERIFY(OutputHas(frame, Q(Text("tr.129"))));
        QCOMPARE(frame.fileParams()->chipText(), QStringLiteral("QX2E16"));
    }

    void aWriterThatGoesAwayMidDownload() {
        // The disconnect_after setting makes the writer go away partway through the download.
        QVERIFY(Serve("disconnect_after=20"));
        auto started = Start("QX2E16");
        QVERIFY(started);
        TranslatorApp& app = *started;
        auto window = ConnectedFrame(app);
        QVERIFY(window);
        CTranslatorFrame& frame = *window;
        // The download fails with text tr.104. The window then leaves its downloading state and
        // enables Open again.
        QVERIFY(!frame.Download());
        QVERIFY(BoxSaid(frame, Text("tr.104")));
        QVERIFY(!frame.downloading());
        QVERIFY(frame.action(ID_TR_OPEN)->isEnabled());
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order. The moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TranslatorWindowTest)
#include "translator_window_test.moc"
