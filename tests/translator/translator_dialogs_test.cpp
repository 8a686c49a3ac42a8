// The Translator's window through its dialogs, on the offscreen platform: the configuration
// window edited in place, the About box, the chip-selection sheet, the open and save dialogs with
// their filters and the password question, the window texts of the sample installation, and the
// firmware upgrade started with the attached writer's ids.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <sys/stat.h>

#include "common/device/option_rules.h"
#include "common/text/text.h"
#include "common/ui/option_model.h"
#include "tests/translator/translator_window_fixture.h"
#include "translator/app/translator_dialogs.h"
#include "translator/job/burn_editors.h"

using namespace qx;

// Test cases for the Translator window's dialogs. Most cases start their own application from the
// copied installation with Start. Cases share only the installation files and environment that
// Prepare set up, and the writer that Serve may have started.
class TranslatorDialogsTest : public QObject, public test::TranslatorWindowFixture {
    Q_OBJECT

    // The first configuration row with at least two choices; -1 when the chip has none.
    static int EditableRow(const std::vector<ConfigRow>& rows) {
        // Scans the rows in order and returns the first one with two or more choices and a
        // non-negative current choice. The caller then always has a current index to compare
        // against, and a different index to pick: 1 when the current choice is 0, otherwise 0.
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].choices.size() >= 2 && rows[r].choice >= 0) return static_cast<int>(r);
        return -1;
    }

    // Types a file name into the file dialog's name box, as a user does, and presses OK.
    static void TypeFileName(QFileDialog* d, const QString& folder, const QString& name) {
        d->setDirectory(folder);
        // The name box is found by its object name fileNameEdit. If no such child exists, nothing
        // is typed and the dialog is accepted with whatever name it already holds.
        if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
        static_cast<QDialog*>(d)->accept();  // QFileDialog::accept: its checks, then done
    }

private slots:
    void initTestCase() {
        std::string why;
        // QSKIP in initTestCase skips every test function of the class, so a missing sample build
        // skips the whole run instead of failing it.
        if (!Prepare(why)) QSKIP(why.c_str());
    }
    // Stops a writer left running by Serve, for example when the firmware case fails before it
    // reaches its own StopWriter.
    void cleanupTestCase() { StopWriter(); }

    void configurationWindowEditsInPlace() {
        auto app = Start("QX2E16");
        QVERIFY(app);
        CTranslatorFrame frame(*app);
        // As in the fixture's ConnectedFrame, message boxes are recorded in host().shown, where
        // BoxSaid looks for them, instead of being waited on.
        frame.host().quiet = true;
        // A fixed size and an exposed window give the grid real geometry, so visualItemRect and
        // the mouse click below land on the chosen row.
        frame.resize(1200, 800);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const TranslatorDevice& dev = *app->device();
        // A job loaded from a file: its changes are marked until saved.
        const QString file = Q((home() / "config.QXP").string());
        // Saving and then reopening the file gives the job a file behind it and leaves it
        // unmodified, so the window's modified mark starts clear.
        QVERIFY(frame.SaveFile(file));
        QVERIFY(frame.OpenFile(file));
        QVERIFY(!frame.isWindowModified());

        ConfigGrid* grid = frame.configGrid();
        QVERIFY(grid->editable());
        QVERIFY(!grid->isHeaderHidden());
        QCOMPARE(grid->headerItem()->text(0), T("tr.ui.property"));
        QCOMPARE(grid->topLevelItem(0)->text(0), T("tr.ui.config_pane"));
        // The expected rows are built independently from the device words and the job's current
        // word values with the Translator flavour. The grid must show exactly that many rows.
        const auto rows = EditableConfigurationRows(dev.words, burn::JobWordValues(app->job(), dev), OptionFlavour::Translator);
        QCOMPARE(grid->rowCount(), static_cast<int>(rows.size()));
        const int r = EditableRow(rows);
        if (r < 0) QSKIP("QX2E16 has no configuration item with two choices");
        const ConfigRow& row = rows[static_cast<std::size_t>(r)];
        const int other = row.choice == 0 ? 1 : 0;

        // A click on the value opens the list of the item's choices; picking one writes it back.
        QTreeWidgetItem* item = grid->rowItem(r);
        QCOMPARE(item->text(0), Q(row.name));
        grid->scrollToItem(item);
        const QRect cell = grid->visualItemRect(item);
        // On failure this reports the row index and grid size, because a click whose point is
        // outside the viewport would open no editor.
        QVERIFY2(grid->viewport()->rect().contains(cell.center()),
                 qPrintable(QStringLiteral("row %1 of the grid %2x%3").arg(r).arg(grid->width()).arg(grid->height())));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QComboBox* list = nullptr;
        // The choice list is created in response to the click, possibly only after events are
        // processed. QTRY_VERIFY therefore polls until a child named configChoice exists.
        QTRY_VERIFY((list = grid->findChild<QComboBox*>(QStringLiteral("configChoice"))) != nullptr);
        QCOMPARE(list->count(), static_cast<int>(row.choices.size()));
        QCOMPARE(list->currentIndex(), row.choice);
        list->setCurrentIndex(other);
        // setCurrentIndex does not emit activated. Emitting it by hand is what makes the grid
        // write the pick back, as a user's pick would.
        emit list->activated(other);
        // A model built with no values serves only to map the row's modelRow to its item info and
        // word index. FieldValue then reads that item's field from the job's word, and it must
        // equal the picked choice's value.
        OptionDialogModel model(dev.words, {});
        const stru_ItemInfo& changed = model.ItemOf(row.modelRow);
        const int word = model.rows()[static_cast<std::size_t>(row.modelRow)].word;
        QTRY_COMPARE(FieldValue(burn::JobWordValues(app->job(), dev)[static_cast<std::size_t>(word)], changed),
                     static_cast<int>(changed.details[static_cast<std::size_t>(other)].value));
        QTRY_COMPARE(grid->rowItem(r)->text(1), Q(row.choices[static_cast<std::size_t>(other)]));
        QVERIFY(app->job().modified);
        QVERIFY(frame.isWindowModified());
        // Saving clears the window's modified mark that the in-place change set.
        QVERIFY(frame.SaveFile(file));
        QVERIFY(!frame.isWindowModified());

        // The saved file holds the change; a file that may not be modified is shown read-only.
        QVERIFY(frame.OpenFile(file));
        // The other choice has to be read back from disk through the reopen, which shows that the
        // save wrote it.
        QCOMPARE(frame.configGrid()->rowItem(r)->text(1), Q(row.choices[static_cast<std::size_t>(other)]));
        burn::BurnParameters p = burn::CurrentBurnParameters(app->job());
        // Clearing modifiable through the burn-parameters editor, then saving and reopening, loads
        // a file flagged as not modifiable.
        p.modifiable = false;
        QVERIFY(burn::EditBurnParameters(app->job(), dev, p, app->session().env).ok());
        QVERIFY(frame.SaveFile(file));
        QVERIFY(frame.OpenFile(file));
        // The grid pointer taken before the reopens is still used here; after loading a
        // non-modifiable file it must report not editable.
        QVERIFY(!grid->editable());
        const auto before = burn::JobWordValues(app->job(), dev);
        QVERIFY(!frame.ChooseConfigItem(row.modelRow, row.choice));
        // The whole word vector is compared, so any change at all made by the refused choice would
        // fail this check.
        QCOMPARE(burn::JobWordValues(app->job(), dev), before);
    }

    // QX1A14's hide rules: a choice that hides another item's current choice moves that item to
    // its first remaining choice and says so, as the dialog does.
    void anInPlaceChangeFollowsTheHideRules() {
        auto app = Start("QX1A14");
        QVERIFY(app);
        CTranslatorFrame frame(*app);
        frame.host().quiet = true;
        const TranslatorDevice& dev = *app->device();
        // A first change (that loses nothing) after which a second one hides a current choice.
        auto lossAfter = [&](const std::vector<uint16_t>& values, int& row, int& choice) {
            const OptionDialogModel model(dev.words, values);
            for (int k = 0; k < static_cast<int>(model.rows().size()); ++k)
                for (int c = 0; c < static_cast<int>(model.ItemOf(k).details.size()); ++c) {
                    OptionDialogModel probe(dev.words, values);
                    if (auto lost = probe.Select(k, c); !lost.empty()) {
                        row = k, choice = c;
                        return lost;
                    }
                }
            return std::vector<std::string>{};
        };
        const std::vector<uint16_t> start = burn::JobWordValues(app->job(), dev);
        int first = -1, firstChoice = -1, row = -1, choice = -1;
        std::vector<std::string> lost;
        // The outer search takes each first selection that loses nothing on the start values,
        // composes the resulting words and asks lossAfter for a second, losing selection. Both
        // loop conditions stop at the first hit. The bounds come from models rebuilt from start
        // each time.
        for (int a = 0; a < static_cast<int>(OptionDialogModel(dev.words, start).rows().size()) && lost.empty(); ++a)
            for (int x = 0; x < static_cast<int>(OptionDialogModel(dev.words, start).ItemOf(a).details.size()) && lost.empty();
                 ++x) {
                OptionDialogModel step(dev.words, start);
                if (!step.Select(a, x).empty()) continue;
                const std::vector<uint16_t> composed = step.Compose(TranslatorComposeRules(dev.optStart));
                std::vector<uint16_t> after;
                // Compose's result is indexed from optStart, so a word at address optStart+2 is
                // read from composed[2]. after lists the words in dev.words order, the same form
                // as the values the models take.
                for (const auto& w : dev.words) after.push_back(composed[static_cast<std::size_t>(w.address - dev.optStart)]);
                lost = lossAfter(after, row, choice);
                // The comma operator records both the first row and its choice only when the
                // second step found a loss.
                if (!lost.empty()) first = a, firstChoice = x;
            }
        if (lost.empty()) QSKIP("no two changes of QX1A14 make one item lose its choice");
        QVERIFY(frame.ChooseConfigItem(first, firstChoice));
        // The first change must show no box at all, because it hides nothing.
        QVERIFY(frame.host().shown.empty());
        QVERIFY(frame.ChooseConfigItem(row, choice));
        // The box text is the first lost item's name in double quotes followed by text tr.111.
        QVERIFY(BoxSaid(frame, "\"" + lost.front() + "\"" + Text("tr.111")));
        OptionDialogModel now(dev.words, burn::JobWordValues(app->job(), dev));
        // A model rebuilt from the job's words confirms that the second choice itself was applied.
        QCOMPARE(now.rows()[static_cast<std::size_t>(row)].selected, choice);
    }

    void aboutBoxNamesTheInstallation() {
        auto app = Start("QX2E16");
        QVERIFY(app);
        CTranslatorFrame frame(*app);
        QAction* about = frame.action(ID_TR_ABOUT);
        bool inHelp = false;
        for (QAction* menu : frame.menuBar()->actions())
            if (menu->text() == T("tr.ui.help")) inHelp = menu->menu()->actions().contains(about);
        QVERIFY(inHelp);
        QString title, text;
        // The step is queued before trigger because trigger runs the About box modally and returns
        // only after it closes. The timer fires inside that box's event loop.
        test::WhenModal<QDialog>([&](QDialog* box) {
            title = box->windowTitle();
            // If no label named aboutText exists, text stays empty and the check below fails with
            // it printed.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("aboutText"))) text = label->text();
            box->accept();
        });
        about->trigger();
        QCOMPARE(title, T("tr.ui.about_title"));
        // Both names come from the Version.TXT that Prepare writes into the copied installation.
        QVERIFY2(text.startsWith(QStringLiteral("QX Translator")) && text.contains(QStringLiteral("QX-Writer")),
                 qPrintable(text));
    }

    void theSampleInstallationNamesTheWindow() {
        // This case runs on the sample folder itself, not the copy, so these texts come from the
        // sample's own files rather than the Version.TXT that Prepare writes.
        TranslatorApp app(QX_SAMPLE_DIR);
        QtHost startup;
        QVERIFY(app.InitInstance(startup));
        QCOMPARE(app.title(), std::string("QX Tools 2026.12"));
        QCOMPARE(app.pmText(), std::string("QX-Writer"));
        QCOMPARE(app.ideText(), std::string("QX-Link"));
    }

    void chipSelectionSheet() {
        auto app = Start("QX2E16");
        QVERIFY(app);
        CTranslatorFrame frame(*app);
        frame.host().quiet = true;
        const auto& catalogue = app->session().catalogue;
        QVERIFY(catalogue.size() >= 2);
        std::string other;
        // Takes the first catalogue name other than QX2E16 in the catalogue's iteration order; the
        // size check above guarantees there is one.
        for (const auto& [name, dev] : catalogue)
            if (name != "QX2E16" && other.empty()) other = name;
        // Cancel changes nothing; OK selects the chosen chip and refreshes the panes.
        int listed = 0;
        QString preset;
        // The first sheet records the list size and the preset chip, picks the other chip, then
        // cancels. The job must therefore still be on QX2E16.
        test::WhenModal<ChipSelectDialog>([&](ChipSelectDialog* sheet) {
            listed = sheet->list()->count();
            preset = sheet->list()->currentText();
            sheet->list()->setCurrentText(Q(other));
            sheet->reject();
        });
        frame.action(ID_TR_CHIP_SELECT)->trigger();
        QCOMPARE(listed, static_cast<int>(catalogue.size()));
        QCOMPARE(preset, QStringLiteral("QX2E16"));
        QCOMPARE(app->job().chipName, std::string("QX2E16"));
        // The second sheet accepts the other chip, so both the job and the file-parameters pane
        // must now name it.
        test::WhenModal<ChipSelectDialog>([&](ChipSelectDialog* sheet) {
            sheet->list()->setCurrentText(Q(other));
            sheet->accept();
        });
        frame.action(ID_TR_CHIP_SELECT)->trigger();
        QCOMPARE(app->job().chipName, other);
        QCOMPARE(frame.fileParams()->chipText(), Q(other));
    }

    void fileDialogsAndThePassword() {
        auto app = Start("QX2E16");
        QVERIFY(app);
        CTranslatorFrame frame(*app);
        frame.host().quiet = true;
        const TranslatorDevice& dev = *app->device();
        // The arguments are value, start and count, so two bytes at address 0 become A5. The
        // reopened image is later recognised by the line starting "0000: A5 A5".
        QVERIFY(frame.AreaFill(0xA5, 0, 2));
        burn::BurnParameters p = burn::CurrentBurnParameters(app->job());
        p.passwordRequired = true;
        p.filePassword = "secret";
        QVERIFY(burn::EditBurnParameters(app->job(), dev, p, app->session().env).ok());

        // Save: the suffix's filter and "All Files"; a name typed without the suffix gets it.
        frame.show();
        // The file dialogs are shown over an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QString folder = Q(home().string());
        QStringList filters;
        QString suffix;
        test::WhenModal<QFileDialog>([&](QFileDialog* d) {
            filters = d->nameFilters();
            suffix = d->defaultSuffix();
            // The name is typed without a suffix. The file must then exist as viaDialog.QXP, which
            // shows the dialog's default suffix was applied.
            TypeFileName(d, folder, QStringLiteral("viaDialog"));
        });
        frame.action(ID_TR_SAVE)->trigger();
        QCOMPARE(filters, (QStringList{QStringLiteral("QXP Files (*.QXP)"), QStringLiteral("All Files (*)")}));
        QCOMPARE(suffix, QStringLiteral("QXP"));
        QVERIFY(fs::exists(home() / "viaDialog.QXP"));

        // Open: writer files and QXW files; the password question (dialog 317) refuses a wrong
        // password and asks again.
        frame.SelectChip(app->session().catalogue.begin()->first);
        QStringList asked;
        test::WhenModal<QFileDialog>([&](QFileDialog* d) {
            filters = d->nameFilters();
            TypeFileName(d, folder, QStringLiteral("viaDialog.QXP"));
            // Each step queues the watcher for the next modal window before it accepts its own,
            // because the next dialog opens only after this one closes. The first password
            // question gets "wrong" and the second gets "secret".
            test::WhenModal<PasswordDialog>([&](PasswordDialog* ask) {
                asked << ask->windowTitle();
                QCOMPARE(ask->edit()->echoMode(), QLineEdit::Password);
                ask->edit()->setText(QStringLiteral("wrong"));
                ask->accept();
                test::WhenModal<PasswordDialog>([&](PasswordDialog* again) {
                    asked << again->windowTitle();
                    again->edit()->setText(QStringLiteral("secret"));
                    again->accept();
                });
            });
        });
        frame.action(ID_TR_OPEN)->trigger();
        QCOMPARE(filters, QStringList{QStringLiteral("PM Files (*.QXP *.QXW)")});
        // Exactly two titles, both text tr.317, show that the question was asked once more after
        // the wrong answer and not again after the right one.
        QCOMPARE(asked, (QStringList{T("tr.317"), T("tr.317")}));
        QVERIFY(BoxSaid(frame, Text("tr.103")));
        QCOMPARE(app->job().chipName, std::string("QX2E16"));
        QVERIFY(frame.codeView()->toPlainText().startsWith(QStringLiteral("0000: A5 A5")));

        // With LoadQXW 0 only writer files are offered.
        app->session().settings.cfg.loadQXW = 0;
        test::WhenModal<QFileDialog>([&](QFileDialog* d) {
            filters = d->nameFilters();
            d->reject();
        });
        frame.action(ID_TR_OPEN)->trigger();
        QCOMPARE(filters, QStringList{QStringLiteral("PM Files (*.QXP)")});
        app->session().settings.cfg.loadQXW = 1;
    }

    void firmwareUpgradeGetsTheWriterIds() {
        // An empty settings string starts the writer with only the ids and product name that Serve
        // always sets.
        QVERIFY(Serve(""));
        auto app = Start("QX2E16");
        QVERIFY(app);
        // ConnectedFrame polls the link up to 50 times at 100 ms, about 5 s, and returns null if
        // the writer is never found.
        auto frame = ConnectedFrame(*app);
        QVERIFY(frame);
        auto ids = frame->AttachedIds();
        QVERIFY(ids);
        // These ids must match the vid and pid that Serve puts into the device spec.
        QCOMPARE(ids->vendorId, uint16_t{0x0483});
        QCOMPARE(ids->productId, uint16_t{0x5760});
        // The upgrade tool is started with them (a stand-in tool records its arguments).
        const fs::path tool = install() / "Bin" / "Upgrade.exe", args = home() / "tool-args";
        // Removing the entry first means the script replaces whatever stands at that path, rather
        // than writing through it. The chmod call then makes the script runnable as a shell
        // script.
        fs::remove(tool);
        std::ofstream(tool) << "#!/bin/sh\necho \"$@\" > '" << args.string() << "'\n";
        ::chmod(tool.c_str(), 0755);
        frame->action(ID_TR_UPGRADE_FW)->trigger();
        // The tool runs outside the test's control flow, so QTRY polls until the arguments file
        // exists and is non-empty.
        QTRY_VERIFY(fs::exists(args) && fs::file_size(args) > 0);
        auto said = ReadFileBytes(args);
        QVERIFY(said.ok());
        // The ids are passed as four-digit hexadecimal without a prefix; the trailing newline
        // comes from echo.
        QCOMPARE(*said, std::string("--vid 0483 --pid 5760\n"));
        StopWriter();
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order. The moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TranslatorDialogsTest)
#include "translator_dialogs_test.moc"
