// The programs' start-up pieces on the offscreen platform: the font configuration read on a
// second thread, and Qt's font database filled there, serve the text the window then measures
// and draws.
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include "common/ui/program_start.h"

using namespace qx;

class ProgramStartTest : public QObject {
    Q_OBJECT

private slots:
    void fontConfigurationReadOnSecondThread() {
        WaitForFontConfiguration();  // nothing started: returns at once
        StartFontConfigurationLoad();
        StartFontConfigurationLoad();  // already loading: the same load
        {
            // The database follows the configuration on the same thread; the window's first
            // measurement waits for both, and the guard's end waits for whatever is left.
            FontDatabaseLoad database;
            WaitForFontConfiguration();
            WaitForFontConfiguration();  // done: returns at once
            FontDatabaseLoad again;  // nothing left to read: a second one finds it done
        }
        QVERIFY(!QFontDatabase::families().isEmpty());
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
