// IDE: the integrated development environment of the QX family.
// Usage: IDE [--install DIR] [--screenshot FILE] [FILE...]
//   FILE            a project (.prj) or source file to open
//   --install DIR   the installation folder (default: the program's own folder)
//   --screenshot F  after start-up, save a picture of the main window to F and quit
//   --startup-time  once the main window is shown and idle, print "startup-ms <ms since start>"
//                   and quit (the start-up benchmark, bench/ide_startup_bench.py)
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include "common/ui/program_start.h"
#include "ide/shell/main_frame.h"
#include "ide/shell/shell_icons.h"

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("IDE"));
    QApplication::setApplicationDisplayName(QStringLiteral("IDE"));
    QApplication::setWindowIcon(qx::ShellIcon("chip"));
    QCommandLineParser parser;
    QCommandLineOption installOpt(QStringLiteral("install"), QStringLiteral("installation folder"), QStringLiteral("dir"));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("save a screenshot and quit"), QStringLiteral("file"));
    QCommandLineOption buildOpt(QStringLiteral("build"), QStringLiteral("build the project before the screenshot"));
    QCommandLineOption timeOpt(QStringLiteral("startup-time"), QStringLiteral("print the start-up time and quit"));
    parser.addOptions({installOpt, shotOpt, buildOpt, timeOpt});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("projects or source files to open"));
    parser.process(app);
    QString install = parser.isSet(installOpt) ? parser.value(installOpt) : QCoreApplication::applicationDirPath();

    qx::CIDEApp ideApp(install.toStdString());
    qx::QtHost startupHost;
    if (!ideApp.InitInstance(startupHost)) return 1;
    if (qx::CurrentLanguage() == qx::Language::Chinese) qx::UseChineseFont();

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
        QTimer::singleShot(800, &frame, [&frame, shot, build] {
            if (build) frame.RunBuild(qx::ID_BUILD);
            QTimer::singleShot(500, &frame, [&frame, shot] {
                frame.grab().save(shot);
                frame.SetQuiet(true);
                frame.close();
            });
        });
    }
    if (parser.isSet(timeOpt)) qx::ReportStartupWhenIdle(&frame, clock);
    int rc = app.exec();
    if (ideApp.restartRequested()) QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    return rc;
}
