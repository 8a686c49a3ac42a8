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

// What the window's first text measurement waits for: the font configuration, then (once a
// FontDatabaseLoad was made) Qt's font database as well.
std::shared_future<void>& FontsReady() {
    static std::shared_future<void> ready;
    return ready;
}

}  // namespace

void StartFontConfigurationLoad() {
    std::shared_future<void>& ready = FontsReady();
    if (ready.valid()) return;
    // The library Qt's font database reads through, already loaded with Qt: FcInit loads its
    // configuration once for the whole process, and Qt's own call then finds it loaded.
    try {
        ready = std::async(std::launch::async, [] {
                    int (*init)() = nullptr;
                    if (BindSymbol(OpenLibrary({"libfontconfig.so.1"}), "FcInit", init)) (void)init();
                }).share();
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself when it first needs it.
    }
}

FontDatabaseLoad::FontDatabaseLoad(std::function<void()> then) {
    if (!QGuiApplication::instance()) return;  // the database is read through the platform's integration
    std::shared_future<void>& ready = FontsReady();
    auto filled = std::make_shared<std::promise<void>>();
    std::shared_future<void> database = filled->get_future().share();
    try {
        // The configuration is read first: the database is filled from it. The window waits for
        // the database only, not for `then`.
        work_ = std::async(std::launch::async, [configuration = ready, filled, then = std::move(then)] {
            if (configuration.valid()) configuration.wait();
            (void)QFontDatabase::families();  // the font database is thread-safe
            filled->set_value();
            if (then) then();
        });
        ready = database;
    } catch (const std::system_error&) {
        // No thread to spare: the first text measurement fills it.
    }
}

FontDatabaseLoad::~FontDatabaseLoad() {
    if (work_.valid()) work_.wait();
}

void WaitForFontConfiguration() {
    const std::shared_future<void>& ready = FontsReady();
    if (ready.valid()) ready.wait();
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
