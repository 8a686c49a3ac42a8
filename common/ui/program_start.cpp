#include "common/ui/program_start.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace qx {

void UseChineseFont() {
    QFont f = QApplication::font();
    f.setFamilies({f.family(), QStringLiteral("Noto Sans CJK SC")});
    QApplication::setFont(f);
}

void ReportStartupWhenIdle(QObject* context, const QElapsedTimer& clock) {
    QTimer::singleShot(0, context, [&clock] {
        std::printf("startup-ms %lld\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

void ScreenshotAndClose(QWidget* window, const QString& file, int delayMs, std::function<void()> before) {
    QTimer::singleShot(delayMs, window, [window, file, before = std::move(before)] {
        if (before) before();
        window->grab().save(file);
        window->close();
    });
}

}  // namespace qx
