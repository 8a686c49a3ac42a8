// Start-up pieces every desktop program shares: the font configuration and database read on a
// second thread, the CJK font for a Chinese interface, the start-up time report of the benchmarks
// (--startup-time) and the screenshot of the scripts (--screenshot).
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <functional>
#include <future>

namespace qx {

// Starts reading the system's font configuration (the configuration files and the font lists
// of fontconfig, the larger part of a program's first text measurement) on a second thread, so
// that it overlaps the making of the windows. Call first thing in main; nothing happens where
// the font library is not there.
void StartFontConfigurationLoad();
// Made right after the application object: Qt's font database (the fonts of that configuration,
// the rest of the first text measurement) is then filled on a second thread, after the
// configuration, while the windows are made. `then`, when given, runs on that thread afterwards:
// more start-up work that is safe off the GUI thread, which nothing waits for until the guard
// goes. Waits for the thread when destroyed, so that it is done before the application object.
class FontDatabaseLoad {
public:
    explicit FontDatabaseLoad(std::function<void()> then = {});
    ~FontDatabaseLoad();
    FontDatabaseLoad(const FontDatabaseLoad&) = delete;
    FontDatabaseLoad& operator=(const FontDatabaseLoad&) = delete;

private:
    std::future<void> work_;
};
// Waits until the configuration (and the database, once a FontDatabaseLoad was made) is read;
// returns at once when nothing was started or all is done. Call before the first text is
// measured or drawn: reading them twice at the same time would only cost more.
void WaitForFontConfiguration();
// Adds the CJK font the setup installs behind the application font.
void UseChineseFont();
// Once the event loop is idle: prints "startup-ms <ms since `clock` started>" and quits.
void ReportStartupWhenIdle(QObject* context, const QElapsedTimer& clock);
// After `delayMs`: runs `before` (may be empty), saves a picture of `window` to `file` and
// closes the window.
void ScreenshotAndClose(QWidget* window, const QString& file, int delayMs, std::function<void()> before = {});

}  // namespace qx
