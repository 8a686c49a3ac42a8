// IDE: the integrated development environment of the QX family.
// Usage: IDE [--install DIR] [--screenshot FILE] [FILE...]
//   FILE            a project (.prj) or source file to open
//   --install DIR   the installation folder (default: DefaultInstallFolder, the program's own
//                   folder or the package's share/qx-tools)
//   --screenshot F  after start-up, save a picture of the main window to F and quit
//   --startup-time  once the main window is shown and idle, print "startup-ms <ms since start>"
//                   and quit (the start-up benchmark, bench/ide_startup_bench.py)
//   --debug-session with --screenshot: download the project, show the four debug views, step
//                   over a few lines and take the picture while the program is halted
//   --watch NAME    with --debug-session: a name for the watch view (repeatable)
//   --memory-tab T  with --debug-session: the memory view's tab shown, code or data (default)
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>

#include "common/platform/install_folder.h"
#include "common/ui/program_start.h"
#include "ide/shell/debug/debug_frame.h"
#include "ide/shell/main_frame.h"
#include "ide/shell/shell_icons.h"
#include "ide/shell/shell_style.h"

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    qx::StartFontConfigurationLoad();  // the window waits for it before its first text
    QApplication app(argc, argv);
    qx::FontDatabaseLoad fontDatabase(qx::PrepareStylePictureReading);  // on the font thread while the window is made
    qx::UseShellStyle();
    QApplication::setApplicationName(QStringLiteral("IDE"));
    QApplication::setApplicationDisplayName(QStringLiteral("IDE"));
    QApplication::setWindowIcon(qx::ShellIcon("chip"));
    QCommandLineParser parser;
    QCommandLineOption installOpt(QStringLiteral("install"), QStringLiteral("installation folder"), QStringLiteral("dir"));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("save a screenshot and quit"), QStringLiteral("file"));
    QCommandLineOption buildOpt(QStringLiteral("build"), QStringLiteral("build the project before the screenshot"));
    QCommandLineOption timeOpt(QStringLiteral("startup-time"), QStringLiteral("print the start-up time and quit"));
    QCommandLineOption debugOpt(QStringLiteral("debug-session"), QStringLiteral("screenshot of a halted debug session"));
    QCommandLineOption watchOpt(QStringLiteral("watch"), QStringLiteral("a watched name"), QStringLiteral("name"));
    QCommandLineOption tabOpt(QStringLiteral("memory-tab"), QStringLiteral("code or data"), QStringLiteral("tab"));
    parser.addOptions({installOpt, shotOpt, buildOpt, timeOpt, debugOpt, watchOpt, tabOpt});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("projects or source files to open"));
    parser.process(app);
    // Absolute: opening a project makes its folder the current one.
    QString install = QDir(parser.isSet(installOpt) ? parser.value(installOpt) : QString::fromStdString(qx::DefaultInstallFolder().string())).absolutePath();

    qx::CIDEApp ideApp(install.toStdString());
    qx::QtHost startupHost;
    if (!ideApp.InitInstance(startupHost)) return 1;
    QTranslator qtTexts;  // Qt's own buttons and file dialogs in the interface language
    if (qx::CurrentLanguage() == qx::Language::Chinese) {
        qx::UseChineseFont();
        if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&qtTexts);
    }

    qx::CMainFrame frame(ideApp);
    if (parser.isSet(shotOpt)) {
        frame.resize(1280, 800);
        frame.show();
    } else {
        frame.showMaximized();
    }
    for (const QString& file : parser.positionalArguments()) frame.OpenDocumentFile(file);

    if (parser.isSet(shotOpt)) {
        QString shot = parser.value(shotOpt);
        bool build = parser.isSet(buildOpt);
        bool debug = parser.isSet(debugOpt);
        QStringList watches = parser.values(watchOpt);
        const auto tab = parser.value(tabOpt) == QStringLiteral("code") ? qx::MemoryGrid::Code : qx::MemoryGrid::Data;
        QTimer::singleShot(800, &frame, [&frame, shot, build, debug, watches, tab] {
            if (build) frame.RunBuild(qx::ID_BUILD);
            int wait = 500;
            if (debug) {
                auto& list = frame.project().Watches()[0];
                for (const QString& w : watches)
                    if (std::none_of(list.begin(), list.end(), [&](const auto& e) { return e.expression == w.toStdString(); }))
                        list.push_back({w.toStdString(), 0});
                frame.UpdateCommandUI();
                frame.action(qx::ID_DOWNLOAD)->trigger();
                // The views debugging shows are the user's choice (none at first): show all four.
                frame.UpdateCommandUI();
                for (int id : {qx::ID_VIEW_REGISTER, qx::ID_VIEW_STACK, qx::ID_VIEW_MEMORY, qx::ID_VIEW_WATCH})
                    if (!frame.action(id)->isChecked()) frame.action(id)->trigger();
                auto* memory = frame.debug().memoryPane();
                memory->setCurrentWidget(memory->GridTable(tab));
                for (int step = 1; step <= 4; ++step) {
                    QTimer::singleShot(300 * step, &frame, [&frame] {
                        frame.UpdateCommandUI();
                        frame.action(qx::ID_STEP_OVER)->trigger();
                    });
                }
                wait = 1800;
            }
            QTimer::singleShot(wait, &frame, [&frame, shot] {
                frame.grab().save(shot);
                frame.SetQuiet(true);
                frame.UpdateCommandUI();
                if (frame.action(qx::ID_STOP_DEBUG)->isEnabled()) frame.action(qx::ID_STOP_DEBUG)->trigger();
                frame.close();
            });
        });
    }
    if (parser.isSet(timeOpt)) qx::ReportStartupWhenIdle(&frame, clock);
    int rc = app.exec();
    if (ideApp.restartRequested()) {
        // The restart opens the project that was open at the switch, not the files of the first start.
        QStringList args;
        if (parser.isSet(installOpt)) args << QStringLiteral("--install") << install;
        if (!ideApp.reopenAfterRestart().empty()) args << QString::fromStdString(ideApp.reopenAfterRestart());
        QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
    }
    return rc;
}
