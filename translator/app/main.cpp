// Translator: the burn-file manager of the QX family.
// Usage: Translator [--install DIR] [--screenshot FILE] [--startup-time] [FILE]
//   FILE            a burn file to open at start
//   --install DIR   the installation folder (default: the program's own folder)
//   --screenshot F  after start-up, save a picture of the main window to F and quit
//   --startup-time  once the main window is shown and idle, print "startup-ms <ms since start>"
//                   and quit (the start-up benchmark)
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <cstdio>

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
    QString install = parser.isSet(installOpt) ? parser.value(installOpt) : QCoreApplication::applicationDirPath();

    qx::TranslatorApp trApp(install.toStdString());
    qx::QtHost startupHost;
    if (!trApp.InitInstance(startupHost)) return 1;
    if (qx::CurrentLanguage() == qx::Language::Chinese) {
        QFont f = QApplication::font();
        f.setFamilies({f.family(), QStringLiteral("Noto Sans CJK SC")});
        QApplication::setFont(f);
    }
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
    if (parser.isSet(shotOpt)) {
        QString shot = parser.value(shotOpt);
        QTimer::singleShot(800, &frame, [&frame, shot] {
            frame.grab().save(shot);
            frame.close();
        });
    }
    if (parser.isSet(timeOpt)) {
        QTimer::singleShot(0, &frame, [&clock] {
            std::printf("startup-ms %lld\n", static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    int rc = app.exec();
    lock.reset();
    if (trApp.restartRequested()) QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    return rc;
}
