// Reflash: the firmware upgrade tool of the emulator and the writer.
// Usage: Reflash [--vid HEX --pid HEX] [--image FILE] [--screenshot FILE]
//   --vid/--pid     the device's ids (default 0x0483 and 0x5750), as IDE and Translator pass them
//   --image FILE    open this image at start
//   --screenshot F  after start-up, save a picture of the window to F and quit
//   --startup-time  print "startup-ms <ms since start>" once the window is idle, and quit
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include "common/text/text.h"
#include "common/ui/program_start.h"
#include "reflash/app/reflash_dialog.h"

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reflash"));
    qx::SetLanguage(qx::Language::Chinese);  // the tool's texts are Chinese only
    qx::UseChineseFont();

    QCommandLineParser parser;
    QCommandLineOption vidOpt(QStringLiteral("vid"), QStringLiteral("vendor id"), QStringLiteral("hex"));
    QCommandLineOption pidOpt(QStringLiteral("pid"), QStringLiteral("product id"), QStringLiteral("hex"));
    QCommandLineOption imageOpt(QStringLiteral("image"), QStringLiteral("image to open"), QStringLiteral("file"));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("save a screenshot and quit"), QStringLiteral("file"));
    QCommandLineOption timeOpt(QStringLiteral("startup-time"), QStringLiteral("print the start-up time and quit"));
    parser.addOptions({vidOpt, pidOpt, imageOpt, shotOpt, timeOpt});
    parser.process(app);

    qx::reflash::ReflashDialog dlg;
    // Ids that do not parse leave the preset ids in the boxes.
    (void)dlg.SetIdTexts(parser.isSet(vidOpt) ? parser.value(vidOpt) : dlg.vidText(),
                         parser.isSet(pidOpt) ? parser.value(pidOpt) : dlg.pidText());
    if (parser.isSet(imageOpt)) dlg.OpenImage(parser.value(imageOpt));
    dlg.show();
    if (parser.isSet(shotOpt)) qx::ScreenshotAndClose(&dlg, parser.value(shotOpt), 500);
    if (parser.isSet(timeOpt)) qx::ReportStartupWhenIdle(&dlg, clock);
    return app.exec();
}
