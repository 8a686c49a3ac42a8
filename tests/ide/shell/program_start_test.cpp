// The programs' start-up pieces on the offscreen platform: the font configuration read on a
// second thread, and Qt's font database filled there, serve the text the window then measures
// and draws.
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "common/ui/program_start.h"

using namespace qx;

class ProgramStartTest : public QObject {
    Q_OBJECT

private slots:
    void fontConfigurationReadOnSecondThread() {
        WaitForFontConfiguration();  // nothing started: returns at once
        StartFontConfigurationLoad();
        StartFontConfigurationLoad();  // already loading: the same load
        std::atomic<bool> release{false}, thenDone{false};
        {
            // The database follows the configuration on a second thread; the window's first
            // measurement waits for both but not for the work after them, which the guard's end
            // waits for.
            FontDatabaseLoad database([&] {
                for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                thenDone = true;
            });
            WaitForFontConfiguration();
            WaitForFontConfiguration();  // done: returns at once
            QVERIFY(!QFontDatabase::families().isEmpty());
            QVERIFY(!thenDone);
            FontDatabaseLoad again;  // nothing left to read: a second one finds it done
            release = true;
        }
        QVERIFY(thenDone);
        QLabel plain(QStringLiteral("Project View"));
        QVERIFY(plain.sizeHint().width() > plain.fontMetrics().horizontalAdvance(QStringLiteral("Project")));
        QFont bold = plain.font();
        bold.setBold(true);
        QVERIFY(QFontInfo(bold).bold());
        QVERIFY(QFontMetrics(bold).horizontalAdvance(QStringLiteral("Project View")) > 0);
    }
};

QTEST_MAIN(ProgramStartTest)
#include "program_start_test.moc"
