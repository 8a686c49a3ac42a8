// The peer of the IDE start-up benchmark: the smallest Qt Widgets program with a main window.
// It shows a QMainWindow holding one line of text (the classic first program: without any text a
// window never loads a font, which every real program does), and once the event loop is idle prints
// "startup-ms <milliseconds since main began>" and quits, as `IDE --startup-time` does.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel("Hello world!"));
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(0, &window, [&clock] {
        std::printf("startup-ms %lld\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
