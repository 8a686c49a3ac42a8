// Translator: the burn-file manager of the QX family.
// Usage: Translator [--install DIR] [--screenshot FILE] [--startup-time] [FILE]
//   FILE            a burn file to open at start
//   --install DIR   the installation folder (default: DefaultInstallFolder, the program's own
//                   folder or the package's share/qx-tools)
//   --screenshot F  after start-up, save a picture of the main window to F and quit
//   --startup-time  once the main window is shown and idle, print "startup-ms <ms since start>"
//                   and quit (the start-up benchmark)
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>

#include "common/platform/install_folder.h"
#include "common/ui/program_start.h"
#include "common/ui/qt_text.h"
#include "translator/app/translator_frame.h"

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Translator"));
    QCommandLineParser parser;
    QCommandLineOption installOpt(QStringLiteral("install"), QStringLiteral("installation folder"), QStringLiteral("dir"));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("save a screenshot and quit"), QStringLiteral("file"));
    QCommandLineOption timeOpt(QStringLiteral("startup-time"), QStringLiteral("print the start-up time and quit"));
    parser.addOptions({installOpt, shotOpt, timeOpt});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("burn file to open"));
    parser.process(app);
    // Absolute: opening a project makes its folder the current one.
    QString install = QDir(parser.isSet(installOpt) ? parser.value(installOpt) : QString::fromStdString(qx::DefaultInstallFolder().string())).absolutePath();

    qx::TranslatorApp trApp(install.toStdString());
    qx::QtHost startupHost;
    if (!trApp.InitInstance(startupHost)) return 1;
    if (qx::CurrentLanguage() == qx::Language::Chinese) qx::UseChineseFont();
    auto lock = qx::AcquireInstanceLock();
    if (!lock) {
        QMessageBox::warning(nullptr, qx::Q(trApp.title()), qx::T("tr.109"));
        return 1;
    }

    qx::CTranslatorFrame frame(trApp);
    if (parser.isSet(shotOpt)) {
        frame.resize(1280, 800);
        frame.show();
    } else {
        frame.showMaximized();
    }
    if (!parser.positionalArguments().isEmpty()) frame.OpenFile(parser.positionalArguments().first());
    if (parser.isSet(shotOpt)) qx::ScreenshotAndClose(&frame, parser.value(shotOpt), 800);
    if (parser.isSet(timeOpt)) qx::ReportStartupWhenIdle(&frame, clock);
    int rc = app.exec();
    lock.reset();
    if (trApp.restartRequested()) QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    return rc;
}
