// Debugging and chip programming from the IDE window on the offscreen platform, against the
// simulated emulator: the sample projects downloaded from the Debug menu, breakpoints set by
// clicks in the margin, run / step over / step into / step out with the current-line marker
// following, registers, RAM cells and watches edited in the panes, EEPROM data saved and opened,
// run to cursor, stop; a runaway target; closing while debugging; and the Programmer menu's
// program, verify, blank check and erase on every sample chip.
#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QPushButton>
#include <QTimer>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include "common/hex/intel_hex.h"
#include "common/hid/sim_wire.h"
#include "common/platform/files.h"
#include "ide/shell/debug/debug_frame.h"
#include "ide/shell/main_frame.h"
#include "ide/shell/main_frame_firmware.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"
#include "tests/ide/shell/ide_instance.h"
#include "tests/ide/shell/window_test_util.h"

using namespace qx;

namespace {

constexpr unsigned kBreakMask = 1u << kMarkerBreakpoint;

using test::BuildOutput;
using test::CurrentLine;
using test::Trigger;

// A real click in the breakpoint margin of a 0-based line.
void ClickMargin(CIDEView* view, int line) {
    CScintillaWnd* w = view->wnd();
    w->Send(S::SCI_GOTOLINE, line);
    int x = static_cast<int>(w->Send(S::SCI_GETMARGINWIDTHN, 0) + w->Send(S::SCI_GETMARGINWIDTHN, 1) / 2);
    long pos = w->Send(S::SCI_POSITIONFROMLINE, line);
    int y = static_cast<int>(w->Send(S::SCI_POINTYFROMPOSITION, 0, pos) + w->Send(S::SCI_TEXTHEIGHT, line) / 2);
    QTest::mouseClick(w->widget()->viewport(), Qt::LeftButton, {}, QPoint(x, y));
}

// The register pane's row of a register name.
int RegisterRowOf(QTableWidget* pane, const QString& name) {
    for (int r = 0; r < pane->rowCount(); ++r)
        if (pane->item(r, 1) && pane->item(r, 1)->text() == name) return r;
    return -1;
}

}  // namespace

class DebugWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_{QDir::tempPath() + QStringLiteral("/qxdbgwinXXXXXX")};
    fs::path home() const { return tmp_.path().toStdString(); }
    fs::path sample() const { return QX_SAMPLE_DIR; }
    std::unique_ptr<devsim::SimServer> server_;

    // The simulated emulator (a fresh one per test).
    void StartEmulator(const std::string& settings = "reply_us=0") {
        server_.reset();
        std::string error;
        server_ = test::StartSimEmulator(home(), sample(), settings, error);
        QVERIFY2(server_, error.c_str());
    }
    void Control(const std::string& settings) {
        auto answer = SendSimControl(home() / "dev" / "emu.sock", settings);
        if (!answer.ok()) QFAIL(answer.message().c_str());
        QCOMPARE(*answer, std::string("ok"));
    }

    // A fresh copy of a sample project; its .prj path.
    fs::path CopySample(const std::string& name) {
        fs::path to = home() / "projects" / name;
        std::error_code ec;
        fs::remove_all(to, ec);
        fs::create_directories(to.parent_path());
        fs::copy(sample() / "samples" / name, to, fs::copy_options::recursive, ec);
        return to / (name + ".prj");
    }

    // Opens the project and its main.asm, downloads it and waits for the reset's stop.
    CIDEView* Download(CMainFrame& frame, const fs::path& prj) {
        if (!frame.OpenProjectFile(prj)) return nullptr;
        CIDEView* main = frame.OpenEditor(prj.parent_path() / "main.asm");
        if (!main || !Trigger(frame, ID_DOWNLOAD)) return nullptr;
        if (!QTest::qWaitFor([&] { return CurrentLine(main) >= 0; }, 5000)) return nullptr;
        return main;
    }

private slots:
    void initTestCase() {
        if (!fs::exists(sample() / "mcu.packet") || !fs::exists(sample() / "samples" / "Counter16"))
            QSKIP("the sample installation is not built (mcu.packet, samples)");
        test::SetWindowTestEnvironment(home());
    }

    void cleanup() { server_.reset(); }

    void commandsFollowTheSessionRules() {
        test::IdeInstance ide(sample());
        QVERIFY(ide.frame);
        CMainFrame& frame = *ide.frame;
        // Help -> View Document without a manual says so.
        frame.action(ID_VIEW_DOCUMENT)->trigger();
        QCOMPARE(frame.host().shown.size(), std::size_t(1));
        QVERIFY(frame.host().shown[0].text.find("manual is not installed") != std::string::npos);
        frame.host().shown.clear();
        // The ids of the session's command table.
        QCOMPARE(frame.action(32818), frame.action(ID_DOWNLOAD));
        QCOMPARE(frame.action(32825), frame.action(ID_RUN));
        QCOMPARE(frame.action(32839), frame.action(ID_TOGGLE_BREAKPOINT));
        QCOMPARE(frame.action(ID_RUN)->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(frame.action(ID_STEP_OUT)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F11));
        frame.UpdateCommandUI();
        for (int id : {ID_DOWNLOAD, ID_PROGRAM_IC, ID_RUN, ID_STEP_OVER, ID_STOP_DEBUG, ID_BREAKPOINT})
            QVERIFY2(!frame.action(id)->isEnabled(), std::to_string(id).c_str());  // no project
        QVERIFY(frame.OpenProjectFile(CopySample("Counter16")));
        frame.UpdateCommandUI();
        for (int id : {ID_DOWNLOAD, ID_PROGRAM_IC, ID_VERIFY_IC, ID_BLANK_CHECK_IC, ID_ERASE_CHECK_IC, ID_BREAKPOINT,
                       ID_CLEAR_MEMORY, ID_VIEW_REGISTER})
            QVERIFY2(frame.action(id)->isEnabled(), std::to_string(id).c_str());
        for (int id : {ID_RUN, ID_STEP_INTO, ID_HALT, ID_STOP_DEBUG, ID_RUN_TO_CURSOR, ID_TOGGLE_BREAKPOINT})
            QVERIFY2(!frame.action(id)->isEnabled(), std::to_string(id).c_str());
        // A margin click in state Edit: box 10016, no marker.
        CIDEView* main = frame.OpenEditor(frame.project().Folder() / "main.asm");
        QVERIFY(main);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        ClickMargin(main, 17);
        QVERIFY(!frame.host().shown.empty());
        QCOMPARE(frame.host().shown.back().text, std::string("Please set a breakpoint after downloading!"));
        QCOMPARE(main->wnd()->MarkerBits(17) & kBreakMask, 0u);
        // A file outside the project: nothing at all.
        fs::path other = home() / "other.asm";
        QVERIFY(WriteFileAtomic(other, "  nop\n  nop\n").ok());
        CIDEView* outside = frame.OpenEditor(other);
        std::size_t boxes = frame.host().shown.size();
        ClickMargin(outside, 1);
        QCOMPARE(frame.host().shown.size(), boxes);
        QCOMPARE(outside->wnd()->MarkerBits(1), 0u);
    }

    void debugSessionFromTheWindow() {
        StartEmulator();
        test::IdeInstance ide(sample());
        QVERIFY(ide.frame);
        CMainFrame& frame = *ide.frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CIDEView* main = Download(frame, CopySample("Counter16"));
        QVERIFY2(main, frame.host().shown.empty() ? "" : frame.host().shown.back().text.c_str());
        CDebugFrame& debug = frame.debug();
        QCOMPARE(debug.session().State(), DebugState::Debug);
        QCOMPARE(CurrentLine(main), 8);  // main.asm:9, GOTO main
        QCOMPARE(frame.statusPane(3)->text(), QStringLiteral("Debug"));
        QTRY_VERIFY(frame.statusPane(6)->text().startsWith(QStringLiteral("PC: ")));
        QVERIFY(!frame.action(ID_LANGUAGE)->isEnabled());
        // The download ran the firmware update reminder's check (it read the emulator's version).
        auto* notice = frame.findChild<CFirmwareNotice*>();
        QVERIFY(notice);
        QVERIFY(!notice->reminder().LastSeenVersion().empty());

        // A breakpoint by a click in the margin, then Run stops there.
        ClickMargin(main, 17);
        QVERIFY(main->wnd()->MarkerBits(17) & kBreakMask);
        QCOMPARE(debug.session().EmulatorBreakpoints().size(), std::size_t(1));
        ClickMargin(main, 1);  // a line without code: nothing
        QCOMPARE(main->wnd()->MarkerBits(1) & kBreakMask, 0u);
        QVERIFY(Trigger(frame, ID_RUN));
        QTRY_COMPARE(CurrentLine(main), 17);
        QCOMPARE(debug.session().State(), DebugState::Debug);

        // Step Over the call; the register pane shows what digit_of left in A and FSR0.
        QVERIFY(Trigger(frame, ID_VIEW_REGISTER));
        QVERIFY(Trigger(frame, ID_STEP_OVER));
        QTRY_COMPARE(CurrentLine(main), 18);
        CRegisterPane* regs = debug.registerPane();
        int a = RegisterRowOf(regs, QStringLiteral("A"));
        QVERIFY(a >= 0);
        QTRY_COMPARE(regs->item(a, 2)->text(), QStringLiteral("3F"));
        // An in-place edit of A is written and read back.
        regs->item(a, 2)->setText(QStringLiteral("5A"));
        QCOMPARE(regs->item(a, 2)->text(), QStringLiteral("5A"));
        QCOMPARE(regs->item(a, 3)->text(), QStringLiteral("01011010"));

        // Watch "count" (Add Watch from a selection) and change it through the memory pane.
        QVERIFY(main->FindNext("count", FindOptions{}));
        QVERIFY(Trigger(frame, ID_ADD_WATCH));
        QTreeWidget* watches = debug.watchPane()->Tree(0);
        QTRY_VERIFY(watches->topLevelItemCount() == 1 && !watches->topLevelItem(0)->text(2).isEmpty());
        QCOMPARE(watches->topLevelItem(0)->text(1), QStringLiteral("0x0020"));
        QVERIFY(Trigger(frame, ID_VIEW_MEMORY));
        CMemoryPane* memory = debug.memoryPane();
        memory->setCurrentWidget(memory->GridTable(MemoryGrid::Data));
        QTableWidget* data = memory->GridTable(MemoryGrid::Data);
        const int cell = 0x20;  // data address 0x20, labelled so in the grid
        QTRY_VERIFY(data->item(cell / data->columnCount(), cell % data->columnCount()) != nullptr);
        QCOMPARE(data->verticalHeaderItem(2)->text(), QStringLiteral("0020"));
        data->item(cell / data->columnCount(), cell % data->columnCount())->setText(QStringLiteral("07"));
        QCOMPARE(watches->topLevelItem(0)->text(2), QStringLiteral("7"));
        // After the run the Code tab still shows the program (the HEX file's words), not RAM.
        auto hex = ReadIntelHexFile(main->doc().path.parent_path() / "output" / "Counter16.hex");
        QVERIFY(hex.ok());
        memory->setCurrentWidget(memory->GridTable(MemoryGrid::Code));
        QTableWidget* code = memory->GridTable(MemoryGrid::Code);
        for (uint32_t word : {0u, 1u, 0x10u}) {
            const QString text = QString::asprintf("%02X%02X", hex->ByteAt(2 * word + 1), hex->ByteAt(2 * word));
            const int row = static_cast<int>(word) / code->columnCount(), col = static_cast<int>(word) % code->columnCount();
            QTRY_VERIFY(code->item(row, col) && code->item(row, col)->text() == text);
        }
        memory->setCurrentWidget(data);
        QVERIFY(Trigger(frame, ID_HEX_DISPLAY));
        QCOMPARE(watches->topLevelItem(0)->text(2), QStringLiteral("0x07"));

        // Hover values while halted: a symbol and a register.
        QCOMPARE(debug.HoverValue("count"), std::string("count = 0x07"));
        QCOMPARE(debug.HoverValue("A"), std::string("A = 0x5A"));
        QCOMPARE(debug.HoverValue("nosuch"), std::string());

        // EEPROM data saved and opened again.
        fs::path bin = home() / "eeprom.BIN";
        QCOMPARE(debug.SaveEepromData(bin), 0);
        QCOMPARE(fs::file_size(bin), 2 * static_cast<uintmax_t>(frame.project().Device().eeprom.size) + 1);
        QCOMPARE(debug.OpenEepromData(bin), 0);

        // Step into the call and out of it again.
        QVERIFY(Trigger(frame, ID_RUN));
        QTRY_COMPARE(CurrentLine(main), 17);
        QVERIFY(Trigger(frame, ID_STEP_INTO));
        CIDEView* table = nullptr;
        QTRY_VERIFY((table = frame.ActiveView()) && table->doc().path.filename() == "table.asm" && CurrentLine(table) == 7);
        QVERIFY(Trigger(frame, ID_STEP_OUT));
        QTRY_COMPARE(CurrentLine(main), 18);

        // Run to the cursor: the caret's line, the breakpoint left alone.
        frame.OpenEditor(main->doc().path);
        main->wnd()->Send(S::SCI_GOTOLINE, 8);
        QVERIFY(Trigger(frame, ID_RESET));
        QTRY_COMPARE(CurrentLine(main), 8);
        main->wnd()->Send(S::SCI_GOTOLINE, 17);
        QVERIFY(Trigger(frame, ID_RUN_TO_CURSOR));
        QTRY_COMPARE(CurrentLine(main), 17);

        // Closing while debugging is refused.
        QVERIFY(!frame.close());
        QCOMPARE(frame.host().shown.back().text, std::string("Can't close the program when program running!"));

        // Stop: Edit, panes hidden, no current line.
        QVERIFY(Trigger(frame, ID_STOP_DEBUG));
        QCOMPARE(debug.session().State(), DebugState::Edit);
        QCOMPARE(CurrentLine(main), -1);
        QVERIFY(frame.findChild<QDockWidget*>(QStringLiteral("shell.register_view"))->isHidden());
        QCOMPARE(frame.statusPane(3)->text(), QStringLiteral("Edit"));
        // The next download shows the views that were shown when debugging ended.
        QVERIFY(Trigger(frame, ID_DOWNLOAD));
        QTRY_COMPARE(CurrentLine(main), 8);
        QVERIFY(!frame.findChild<QDockWidget*>(QStringLiteral("shell.register_view"))->isHidden());
        // Build while debugging halts the target and leaves debugging first.
        QVERIFY(Trigger(frame, ID_BUILD));
        QCOMPARE(debug.session().State(), DebugState::Edit);
        QCOMPARE(CurrentLine(main), -1);
    }

    void disabledBreakpointDoesNotStop() {
        StartEmulator();
        test::IdeInstance ide(sample());
        QVERIFY(ide.frame);
        CMainFrame& frame = *ide.frame;
        fs::path prj = CopySample("Counter16");
        QVERIFY(frame.OpenProjectFile(prj));
        CIDEView* main = frame.OpenEditor(prj.parent_path() / "main.asm");
        main->wnd()->SetMarker(17, kMarkerDisabledBreakpoint);
        QVERIFY(Trigger(frame, ID_DOWNLOAD));
        QTRY_COMPARE(CurrentLine(main), 8);
        QVERIFY(Trigger(frame, ID_RUN));
        QTest::qWait(300);
        QCOMPARE(frame.debug().session().State(), DebugState::Running);
        QVERIFY(Trigger(frame, ID_HALT));
        QTRY_COMPARE(frame.debug().session().State(), DebugState::Debug);
        QVERIFY(Trigger(frame, ID_STOP_DEBUG));
    }

    void breakpointDialogDisablesAndRemoves() {
        StartEmulator();
        test::IdeInstance ide(sample());
        QVERIFY(ide.frame);
        CMainFrame& frame = *ide.frame;
        CIDEView* main = Download(frame, CopySample("Counter16"));
        QVERIFY(main);
        ClickMargin(main, 17);
        ClickMargin(main, 18);
        QCOMPARE(frame.debug().session().EmulatorBreakpoints().size(), std::size_t(2));
        // The dialog: the first entry unchecked (disabled), the second removed, OK.
        QTimer::singleShot(0, &frame, [&frame] {
            auto* dlg = frame.findChild<QDialog*>(QStringLiteral("breakpointDialog"));
            QVERIFY(dlg);
            auto* list = dlg->findChild<QListWidget*>(QStringLiteral("breakpointList"));
            QCOMPARE(list->count(), 2);
            QVERIFY(list->item(0)->text().endsWith(QStringLiteral("main.asm'. 18")));
            list->item(0)->setCheckState(Qt::Unchecked);
            list->setCurrentRow(1);
            for (auto* b : dlg->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("&Remove")) b->click();
            dlg->accept();
        });
        QVERIFY(Trigger(frame, ID_BREAKPOINT));
        QCOMPARE(main->wnd()->MarkerBits(17) & 3u, 1u << kMarkerDisabledBreakpoint);
        QCOMPARE(main->wnd()->MarkerBits(18) & 3u, 0u);
        const auto& listed = frame.debug().session().EmulatorBreakpoints();
        QCOMPARE(listed.size(), std::size_t(1));
        QCOMPARE(int(listed[0].enabled), 0);
        QVERIFY(Trigger(frame, ID_STOP_DEBUG));
    }

    void runawayTargetLeavesDebugging() {
        StartEmulator();
        test::IdeInstance ide(sample());
        QVERIFY(ide.frame);
        CMainFrame& frame = *ide.frame;
        CIDEView* main = Download(frame, CopySample("Counter16"));
        QVERIFY(main);
        Control("runaway=1");
        QVERIFY(Trigger(frame, ID_RUN));
        QTRY_COMPARE(frame.debug().session().State(), DebugState::Edit);
        QCOMPARE(frame.host().shown.back().text, std::string("PC abnormal flight or chip disconnection, exit simulation mode!!!"));
        QVERIFY(frame.close());
    }

    void programmerMenuOnEverySampleChip_data() {
        QTest::addColumn<QString>("project");
        for (const char* p : {"Blink14", "Counter16", "FarJump", "Thermo16"}) QTest::newRow(p) << QString::fromLatin1(p);
    }

    void programmerMenuOnEverySampleChip() {
        QFETCH(QString, project);
        StartEmulator();
        test::IdeInstance ide(sample());
        QVERIFY(ide.frame);
        CMainFrame& frame = *ide.frame;
        QVERIFY(frame.OpenProjectFile(CopySample(project.toStdString())));
        QVERIFY(Trigger(frame, ID_BUILD));
        auto last = [&] { return BuildOutput(frame); };
        auto run = [&](int id, const char* expected) {
            frame.host().shown.clear();
            QVERIFY(Trigger(frame, id));
            QVERIFY2(last().contains(QString::fromLatin1(expected)), qPrintable(last()));
        };
        run(ID_PROGRAM_IC, "Programming Successful");
        QVERIFY2(frame.host().shown.empty(), frame.host().shown.empty() ? "" : frame.host().shown[0].text.c_str());
        run(ID_VERIFY_IC, "Chip verification successful");
        run(ID_BLANK_CHECK_IC, "Blank Check Error");
        run(ID_ERASE_CHECK_IC, "Erase Successful");
        run(ID_BLANK_CHECK_IC, "Chip empty check successful");
        QCOMPARE(frame.debug().session().State(), DebugState::Edit);
        QVERIFY(frame.findChild<QProgressBar*>()->isHidden());
    }

    void failuresNameTheirCause() {
        server_.reset();  // no emulator at all
        test::IdeInstance ide(sample());
        QVERIFY(ide.frame);
        CMainFrame& frame = *ide.frame;
        QVERIFY(frame.OpenProjectFile(CopySample("Counter16")));
        QVERIFY(Trigger(frame, ID_BUILD));
        QVERIFY(Trigger(frame, ID_VERIFY_IC));
        QVERIFY(!frame.host().shown.empty());
        QCOMPARE(frame.host().shown[0].text,
                 std::string("No emulator answered: check that the emulator is connected by USB and powered."));
        StartEmulator("reply_us=0;no_chip=1");
        frame.host().shown.clear();
        QVERIFY(Trigger(frame, ID_PROGRAM_IC));
        QVERIFY(!frame.host().shown.empty());
        QCOMPARE(frame.host().shown[0].text, std::string("Chip Unconnected or Chip Connected Error!"));
        QVERIFY(!BuildOutput(frame).contains(QStringLiteral("编程")));
    }
};

QTEST_MAIN(DebugWindowTest)
#include "debug_window_test.moc"
