// The package's desktop files: the menu entries are valid, and the MIME types it registers
// recognise projects and writer files by their content as a file manager does.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Joins the source tree's packaging folder with `name`; QX_SOURCE_DIR is a string literal pasted
// onto the literal at compile time.
QString Packaging(const QString& name) { return QStringLiteral(QX_SOURCE_DIR "/packaging/") + name; }

// A MIME database of the system's types plus the package's, made with update-mime-database in
// `dir`; empty when the tool is missing.
bool MakeMimeDatabase(const QString& dir) {
    // Returns false when the tool is missing or the folder cannot be made.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty() || !QDir().mkpath(dir + QStringLiteral("/mime/packages"))) return false;
    QFile::copy(Packaging(QStringLiteral("qx-tools.xml")), dir + QStringLiteral("/mime/packages/qx-tools.xml"));
    // The system's freedesktop.org.xml goes into the private database because main replaces
    // XDG_DATA_DIRS with this folder alone. Without it, base types such as text/plain, which the
    // "other INI text" row expects, would not exist.
    QFile::copy(QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml"),
                dir + QStringLiteral("/mime/packages/freedesktop.org.xml"));
    // QProcess::execute returns the tool's exit code, and only 0 counts as a built database.
    return QProcess::execute(tool, {dir + QStringLiteral("/mime")}) == 0;
}

}  // namespace

class DesktopFilesTest : public QObject {
    Q_OBJECT
public:
    explicit DesktopFilesTest(bool mime) : mime_(mime) {}

private slots:
    // Each of the three menu entries must give exit code 0 and print nothing, so warnings also
    // fail the test.
    void desktopEntriesAreValid() {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (tool.isEmpty()) QSKIP("desktop-file-validate is missing (scripts/setup.sh installs it)");
        for (const char* name : {"qx-ide.desktop", "qx-translator.desktop", "qx-reflash.desktop"}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(tool, {Packaging(QLatin1String(name))});
            QVERIFY(p.waitForFinished());
            QVERIFY2(p.exitCode() == 0 && p.readAll().trimmed().isEmpty(), name);
        }
    }

    // Rows are a file name, its content and the expected type. "Blink14-copy" and "lot7.dat" have
    // no registered extension, so only a content match can give them their types. The INI text has
    // a [Project] section but still must be plain text.
    void typesByNameAndContent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        QFile project(QStringLiteral(QX_SOURCE_DIR "/data/samples/Blink14/Blink14.prj"));
        QVERIFY(project.open(QIODevice::ReadOnly));
        const QByteArray prj = project.readAll();
        QTest::newRow("project") << "Blink14.prj" << prj << "application/x-qx-project";
        QTest::newRow("project by its marker") << "Blink14-copy" << prj << "application/x-qx-project";
        QTest::newRow("other INI text") << "other.txt" << QByteArray("[Project]\r\nProject=Other\r\n") << "text/plain";
        QTest::newRow("writer file by its header") << "lot7.dat" << WriterFile() << "application/x-qx-writer-file";
        QTest::newRow("writer file") << "lot7.QXP" << WriterFile() << "application/x-qx-writer-file";
        QTest::newRow("burn file") << "Blink14.qxw" << QByteArray(96, '\x01') << "application/x-qx-burn-file";
        QTest::newRow("burn file copy") << "BLINK14.BW" << QByteArray(96, '\x01') << "application/x-qx-burn-file";
    }

    // The content is written under the row's name in dir_, and Qt's database then judges the file
    // by both name and content.
    void typesByNameAndContent() {
        if (!mime_) QSKIP("update-mime-database is missing (shared-mime-info)");
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        // Empty content means the writer file could not be made by qxcli.
        QVERIFY(!content.isEmpty());
        QFile file(dir_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QCOMPARE(QMimeDatabase().mimeTypeForFile(file.fileName()).name(), type);
    }

private:
    // A writer file made by qxcli, as Translator and IDE write them.
    QByteArray WriterFile() {
        const QString out = dir_.filePath(QStringLiteral("made.QXP"));
        // The writer file is made only on the first call, because later calls find made.QXP
        // already in dir_.
        if (!QFile::exists(out)) {
            QProcess::execute(QStringLiteral(QX_SAMPLE_DIR "/qxcli"),
                              {QStringLiteral("--install"), QStringLiteral(QX_SAMPLE_DIR), QStringLiteral("burn"),
                               QStringLiteral("new"), QStringLiteral("QX2E16"), QStringLiteral("-o"), out});
        }
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool mime_;
    QTemporaryDir dir_;
};

// A hand-written main replaces QTEST_MAIN so XDG_DATA_DIRS can be set before QCoreApplication
// exists.
int main(int argc, char** argv) {
    // The database must be in place before Qt first reads the MIME types.
    QTemporaryDir data;
    // `data` lives until main returns, so the private database stays on disk for the whole run.
    // When it is invalid or the build fails, mime is false and the type rows skip.
    const bool mime = data.isValid() && MakeMimeDatabase(data.path());
    if (mime) qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    DesktopFilesTest test(mime);
    return QTest::qExec(&test, argc, argv);
}

#include "desktop_files_test.moc"
