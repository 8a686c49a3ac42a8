// Loading the editing component module on the offscreen platform: the module beside the program
// is found, its interface number checked, and every notification of its widget reaches the
// IDE's side. A missing, broken or stale module gives its message when a file is opened, and the
// window goes on without a view.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "common/text/text.h"
#include "ide/shell/editor_module.h"
#include "ide/shell/main_frame.h"
#include "tests/ide/shell/ide_instance.h"

using namespace qx;

class EditorModuleTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_{QDir::tempPath() + QStringLiteral("/qxeditXXXXXX")};
    fs::path home() const { return tmp_.path().toStdString(); }

private slots:
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home() / "config").string()));
        qputenv("QX_DOCUMENTS_DIR", QByteArray::fromStdString((home() / "docs").string()));
        fs::create_directories(home() / "docs");
    }

    void cleanup() { SetEditorModuleFoldersForTest({}); }

    void theModuleBesideTheProgramLoadsAndPassesEveryNotification() {
        std::string error;
        QVERIFY2(LoadEditorModule(&error), error.c_str());
        QWidget parent;
        CScintillaWnd* wnd = CScintillaWnd::Create(&parent, &error);
        QVERIFY2(wnd, error.c_str());
        QCOMPARE(wnd->widget()->parentWidget(), &parent);
        wnd->SetText("nop\n");
        QCOMPARE(wnd->Text(), std::string("nop\n"));
        QCOMPARE(wnd->TextRange(-5, 100), std::string("nop\n"));  // clamped to the text
        // Each notification, emitted by the module's widget, arrives as the signal of that name.
        const struct {
            const char* name;
            const char* signature;
            int args;
        } notifications[] = {
            {"SCN_CHARADDED", "SCN_CHARADDED(int)", 1},         {"SCN_UPDATEUI", "SCN_UPDATEUI(int)", 1},
            {"SCN_SAVEPOINTREACHED", "SCN_SAVEPOINTREACHED()", 0}, {"SCN_SAVEPOINTLEFT", "SCN_SAVEPOINTLEFT()", 0},
            {"SCN_ZOOM", "SCN_ZOOM()", 0},                       {"SCN_MARGINCLICK", "SCN_MARGINCLICK(int,int,int)", 3},
            {"SCN_DWELLSTART", "SCN_DWELLSTART(int,int,int)", 3}, {"SCN_DWELLEND", "SCN_DWELLEND(int,int,int)", 3},
        };
        for (const auto& n : notifications) {
            QSignalSpy spy(wnd, QByteArray("2") + n.signature);
            QVERIFY2(spy.isValid(), n.signature);
            bool emitted = n.args == 0   ? QMetaObject::invokeMethod(wnd->widget(), n.name)
                           : n.args == 1 ? QMetaObject::invokeMethod(wnd->widget(), n.name, Q_ARG(int, 7))
                                         : QMetaObject::invokeMethod(wnd->widget(), n.name, Q_ARG(int, 7), Q_ARG(int, 0), Q_ARG(int, 1));
            QVERIFY2(emitted, n.signature);
            QVERIFY2(spy.count() == 1, n.signature);
            if (n.args) QCOMPARE(spy.at(0).at(0).toInt(), 7);
        }
        // Typing reaches the view through the relayed notifications (automatic closing).
        std::unique_ptr<CIDEView> view(CIDEView::Make(nullptr, &error));
        QVERIFY2(view, error.c_str());
        QTest::keyClicks(view->wnd()->widget(), QStringLiteral("("));
        QCOMPARE(view->wnd()->Text(), std::string("()"));
    }

    void aMissingBrokenOrStaleModuleIsReportedWhenAFileIsOpened() {
        fs::path empty = home() / "empty", broken = home() / "broken";
        fs::create_directories(empty);
        fs::create_directories(broken);
        std::ofstream(broken / kEditorModuleFile) << "not a module\n";
        fs::path source = home() / "docs" / "a.asm";
        std::ofstream(source) << "nop\n";
        const struct {
            fs::path folder;
            std::string expected;  // the reason inside the message
        } cases[] = {
            {empty, TextF("shell.editor_not_found", kEditorModuleFile, empty.string().c_str())},
            {broken, "cannot be loaded"},
            {QX_STALE_EDITOR_DIR, TextF("shell.editor_wrong_abi", (fs::path(QX_STALE_EDITOR_DIR) / kEditorModuleFile).string().c_str(),
                                        "999", std::to_string(kEditorAbi).c_str())},
        };
        test::IdeInstance ide(QX_SAMPLE_DIR);
        QVERIFY(ide.frame);
        CMainFrame& frame = *ide.frame;
        for (const auto& c : cases) {
            SetEditorModuleFoldersForTest({c.folder});
            std::string error;
            QVERIFY(!LoadEditorModule(&error));
            QVERIFY2(error.find(c.expected) != std::string::npos, error.c_str());
            QVERIFY2(error.rfind("The editor cannot be opened", 0) == 0, error.c_str());
            frame.host().shown.clear();
            QVERIFY(!frame.OpenEditor(source));
            frame.action(ID_FILE_NEW)->trigger();
            QVERIFY(frame.Views().empty());
            QCOMPARE(frame.host().shown.size(), std::size_t{2});
            QCOMPARE(frame.host().shown[0].text, error);
        }
        // With the module back the same window opens the file.
        SetEditorModuleFoldersForTest({});
        QVERIFY(frame.OpenEditor(source));
    }

    // A module that loads but whose widget lacks a notification: no view, its message, and the
    // window goes on.
    void aWidgetWithoutTheNotificationsIsRefusedWhenAViewIsMade() {
        SetEditorModuleFoldersForTest({QX_MUTE_EDITOR_DIR});
        std::string error;
        QVERIFY(LoadEditorModule(&error));
        QVERIFY(!CIDEView::Make(nullptr, &error));
        QVERIFY2(error.rfind("The editor cannot be opened", 0) == 0, error.c_str());
        QVERIFY2(error.find("SCN_CHARADDED") != std::string::npos, error.c_str());
        fs::path source = home() / "docs" / "b.asm";
        std::ofstream(source) << "nop\n";
        test::IdeInstance ide(QX_SAMPLE_DIR);
        QVERIFY(ide.frame);
        ide.frame->host().shown.clear();
        QVERIFY(!ide.frame->OpenEditor(source));
        QVERIFY(ide.frame->Views().empty());
        QCOMPARE(ide.frame->host().shown.size(), std::size_t{1});
        QCOMPARE(ide.frame->host().shown[0].text, error);
    }

    // A project whose stored editor windows cannot be restored says so once, not per window,
    // and keeps them.
    void aProjectsWindowsWithoutTheModuleGiveOneMessage() {
        fs::path dir = home() / "Blink14";
        std::error_code ec;
        fs::copy(fs::path(QX_SAMPLE_DIR) / "samples" / "Blink14", dir, fs::copy_options::recursive, ec);
        test::IdeInstance ide(QX_SAMPLE_DIR);
        QVERIFY(ide.frame);
        CMainFrame& frame = *ide.frame;
        QVERIFY(frame.OpenProjectFile(dir / "Blink14.prj"));
        QVERIFY(frame.OpenEditor(dir / "main.asm"));
        QVERIFY(frame.OpenEditor(dir / "delay.asm"));
        QVERIFY(frame.CloseProject());
        SetEditorModuleFoldersForTest({home() / "empty"});
        frame.host().shown.clear();
        QVERIFY(frame.OpenProjectFile(dir / "Blink14.prj"));
        QVERIFY(frame.Views().empty());
        QCOMPARE(frame.host().shown.size(), std::size_t{1});
        // Closing keeps the windows it could not open; the next run with the module has them.
        QVERIFY(frame.CloseProject());
        SetEditorModuleFoldersForTest({});
        QVERIFY(frame.OpenProjectFile(dir / "Blink14.prj"));
        QCOMPARE(frame.Views().size(), std::size_t{2});
    }
};

QTEST_MAIN(EditorModuleTest)
#include "editor_module_test.moc"
