// Go To Definition in the IDE window on the offscreen platform: the C sample built with the
// XC8 stand-in, a function name selected in one source, the command opens the source that
// defines it at the function's first line. The command is off without a selection, for a
// selection over two lines, and once a source is newer than the last build.
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "common/platform/files.h"
#include "ide/debuginfo/function_index.h"
#include "ide/shell/main_frame.h"
#include "tests/ide/shell/ide_instance.h"
#include "tests/ide/shell/window_test_util.h"

using namespace qx;
using qx::test::Select;

class GotoDefinitionTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_{QDir::tempPath() + QStringLiteral("/qxdefXXXXXX")};
    fs::path home() const { return tmp_.path().toStdString(); }
    fs::path sample() const { return QX_SAMPLE_DIR; }

private slots:
    void initTestCase() {
        if (const char* missing = test::CSampleMissing(sample())) QSKIP(missing);
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home() / "config").string()));
        qputenv("QX_DOCUMENTS_DIR", QByteArray::fromStdString((home() / "docs").string()));
        fs::create_directories(home() / "docs");
    }

    void jumpsToTheFunctionInAnotherSource() {
        fs::path dir = home() / "CTimer";
        std::error_code ec;
        fs::copy(sample() / "samples" / "CTimer", dir, fs::copy_options::recursive, ec);
        for (const char* sub : {"obj", "lnk", "output"}) fs::remove_all(dir / sub, ec);
        test::IdeInstance ide(sample());
        QVERIFY(ide.frame);
        CMainFrame& frame = *ide.frame;
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(frame.OpenProjectFile(dir / "CTimer18.prj"));
        CIDEView* main = frame.OpenEditor(dir / "main.c");
        QVERIFY(main);
        QAction* command = frame.action(ID_GOTO_DEFINITION);
        QVERIFY(Select(main, "timer_start"));
        frame.UpdateCommandUI();
        QVERIFY(!command->isEnabled());  // not built yet

        frame.RunBuild(ID_BUILD);
        QVERIFY(frame.project().LastBuildOk());
        frame.UpdateCommandUI();
        QVERIFY(command->isEnabled());
        // The editor's context menu offers the command.
        bool inContextMenu = false;
        QTimer::singleShot(200, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup) return;
            inContextMenu = popup->actions().contains(command);
            if (qEnvironmentVariableIsSet("QX_SCREENSHOT_DIR"))
                popup->grab().save(qEnvironmentVariable("QX_SCREENSHOT_DIR") + QStringLiteral("/goto-definition-context.png"));
            popup->close();
        });
        emit main->wnd()->widget()->customContextMenuRequested(QPoint(20, 20));
        QVERIFY(inContextMenu);
        if (qEnvironmentVariableIsSet("QX_SCREENSHOT_DIR")) {  // the Edit menu as the user sees it
            for (QAction* m : frame.menuBar()->actions()) {
                if (!m->menu() || !m->menu()->actions().contains(command)) continue;
                m->menu()->popup(frame.mapToGlobal(QPoint(40, 20)));
                QTest::qWait(300);
                m->menu()->grab().save(qEnvironmentVariable("QX_SCREENSHOT_DIR") + QStringLiteral("/goto-definition-menu.png"));
                m->menu()->hide();
            }
        }
        main->wnd()->Send(S::SCI_SETSEL, 0, 0);
        frame.UpdateCommandUI();
        QVERIFY(!command->isEnabled());  // no selection

        // Where the function index puts timer_start: timer.c at its first line.
        auto index = debuginfo::BuildFunctionIndex(DebugProjectOf(MakeBuildInputs(frame.project())));
        QVERIFY(index.ok());
        auto found = debuginfo::FindDefinition(*index, "timer_start");
        QVERIFY(found);
        QVERIFY(Select(main, "timer_start"));
        frame.UpdateCommandUI();
        command->trigger();
        CIDEView* shown = frame.ActiveView();
        QVERIFY(shown && shown != main);
        QCOMPARE(shown->doc().path.filename().string(), std::string("timer.c"));
        QCOMPARE(shown->wnd()->CurrentLine(), found->line - 1);

        // Back in main.c: "main" goes to a line of the active editor; a selection over two
        // lines is no name and moves nothing.
        frame.tabs()->setCurrentWidget(main);
        auto mainDef = debuginfo::FindDefinition(*index, "main");
        QVERIFY(mainDef);
        QVERIFY(Select(main, "main(void)"));
        long at = main->wnd()->Send(S::SCI_GETSELECTIONSTART);
        main->wnd()->Send(S::SCI_SETSEL, at, at + 4);
        command->trigger();
        QCOMPARE(frame.ActiveView(), main);
        QCOMPARE(main->wnd()->CurrentLine(), mainDef->line - 1);
        QVERIFY(Select(main, "quotient = checksum / 10;\n    remainder10"));
        int before = main->wnd()->CurrentLine();
        command->trigger();
        QCOMPARE(frame.ActiveView(), main);
        QCOMPARE(main->wnd()->CurrentLine(), before);

        // A source newer than the last build turns the command off.
        fs::last_write_time(dir / "timer.c", fs::file_time_type::clock::now() + std::chrono::hours(1));
        QVERIFY(Select(main, "timer_start"));
        frame.UpdateCommandUI();
        QVERIFY(!command->isEnabled());
    }
};

QTEST_MAIN(GotoDefinitionTest)
#include "goto_definition_test.moc"
