// The peer of the IDE start-up benchmark: the smallest Qt Widgets program with a main window.
// It shows an empty QMainWindow, and once the event loop is idle prints
// "startup-ms <milliseconds since main began>" and quits, as `IDE --startup-time` does.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(0, &window, [&clock] {
        std::printf("startup-ms %lld\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
