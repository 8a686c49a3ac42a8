// Start-up pieces every desktop program shares: the CJK font for a Chinese interface, the
// start-up time report of the benchmarks (--startup-time) and the screenshot of the scripts
// (--screenshot).
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <functional>

namespace qx {

// Adds the CJK font the setup installs behind the application font.
void UseChineseFont();
// Once the event loop is idle: prints "startup-ms <ms since `clock` started>" and quits.
void ReportStartupWhenIdle(QObject* context, const QElapsedTimer& clock);
// After `delayMs`: runs `before` (may be empty), saves a picture of `window` to `file` and
// closes the window.
void ScreenshotAndClose(QWidget* window, const QString& file, int delayMs, std::function<void()> before = {});

}  // namespace qx
