#include "common/ui/program_start.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTimer>
#include <cstdio>
#include <future>
#include <memory>
#include <system_error>

#include "common/platform/dynamic_library.h"

namespace qx {
namespace {

std::future<void>& FontConfigurationLoad() {
    static std::future<void> load;
    return load;
}

}  // namespace

void StartFontConfigurationLoad() {
    std::future<void>& load = FontConfigurationLoad();
    if (load.valid()) return;
    // The library Qt's font database reads through, already loaded with Qt: FcInit loads its
    // configuration once for the whole process, and Qt's own call then finds it loaded.
    try {
        load = std::async(std::launch::async, [] {
            int (*init)() = nullptr;
            if (BindSymbol(OpenLibrary({"libfontconfig.so.1"}), "FcInit", init)) (void)init();
        });
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself when it first needs it.
    }
}

FontDatabaseLoad::FontDatabaseLoad(std::function<void()> then) {
    if (!QGuiApplication::instance()) return;  // the database is read through the platform's integration
    std::future<void>& load = FontConfigurationLoad();
    // The configuration is read first: the database is filled from it.
    auto configuration = std::make_shared<std::future<void>>(std::move(load));
    try {
        load = std::async(std::launch::async, [configuration, then = std::move(then)] {
            if (configuration->valid()) configuration->get();
            (void)QFontDatabase::families();  // the font database is thread-safe
            if (then) then();
        });
    } catch (const std::system_error&) {
        load = std::move(*configuration);  // no thread to spare: the first text measurement fills it
    }
}

FontDatabaseLoad::~FontDatabaseLoad() { WaitForFontConfiguration(); }

void WaitForFontConfiguration() {
    std::future<void>& load = FontConfigurationLoad();
    if (load.valid()) load.get();
}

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
