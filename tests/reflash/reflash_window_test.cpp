// The Reflash window on the offscreen platform against simulated boot loaders: an upgrade of the
// emulator and of the writer on the worker thread with the busy icons turning, the texts for no
// image, a wrong image and an absent device, and an interrupted upgrade finished by the next one.
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "common/hid/sim_wire.h"
#include "common/text/text.h"
#include "reflash/app/reflash_dialog.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"

using namespace qx;
using namespace qx::reflash;

// Each test builds its own ReflashDialog. The fixture owns a temporary home that holds the image
// files and the simulated device directory, and at most one SimServer, which each Serve call
// replaces.
class ReflashWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_{QDir::tempPath() + QStringLiteral("/qxrfwinXXXXXX")};
    // Images are written to the root of this directory and devices live in its "dev" subdirectory,
    // which initTestCase also exports as QX_DEVSIM_DIR.
    fs::path home() const { return tmp_.path().toStdString(); }
    std::unique_ptr<devsim::SimServer> sim_;

    // Starts a server with one device named "dev" at vendor 0x0483 and the given product id. The
    // caller's settings are appended after the fixed restart and erase times. An empty kind starts
    // a server with no device, which is how failureTexts gets an absent device.
    void Serve(const std::string& kind, const std::string& settings = "", const std::string& pid = "0x5750") {
        if (sim_) sim_->Stop();
        sim_.reset();
        // The old server is stopped before its directory is removed, so each new server starts in
        // an empty directory.
        fs::remove_all(home() / "dev");
        sim_ = std::make_unique<devsim::SimServer>(home() / "dev");
        if (!kind.empty()) {
            devsim::DeviceSpec spec{kind, "dev", "vid=0x0483;pid=" + pid + ";restart_ms=150;erase_ms=50;" + settings};
            auto device = devsim::MakeSimDevice(spec, {{}, {}});
            // On failure QFAIL records the message that MakeSimDevice returned.
            if (!device.ok()) QFAIL(device.message().c_str());
            sim_->Add(std::move(*device));
        }
        QVERIFY(sim_->StartThread().ok());
    }
    // Byte i is the low eight bits of i*7, so byte 40 holds 280 mod 256 = 24. The file name
    // decides which kind of image the dialog sees, and the mismatch cases rely on that.
    QString Image(const std::string& name, std::size_t size) {
        fs::path p = home() / name;
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
        std::ofstream(p, std::ios::binary) << bytes;
        return Q(p.string());
    }
    static QString Q(const std::string& s) { return QString::fromStdString(s); }
    // These short read and search waits let each upgrade end well inside the 30 s wait in Upgrade.
    static UpgradeTimings Short() {
        UpgradeTimings t;
        t.readTimeoutMs = 300;
        t.searchIntervalMs = 100;
        return t;
    }
    // Clicks "升级固件" and waits for the worker's end.
    static bool Upgrade(ReflashDialog& dlg) {
        // The spy is made before the click, so the finish signal is caught whenever the worker
        // emits it.
        QSignalSpy done(&dlg, &ReflashDialog::upgradeFinished);
        QTest::mouseClick(dlg.upgradeButton(), Qt::LeftButton);
        // Right after the click the dialog must already be busy, with its button disabled.
        // Otherwise this counts as a failed upgrade.
        if (!dlg.busy()) return false;
        if (dlg.upgradeButton()->isEnabled()) return false;
        if (!done.wait(30000)) return false;
        // The first argument of the first upgradeFinished emission is the success flag.
        return done.first().first().toBool();
    }

private slots:
    void initTestCase() {
        // These are set once, before any dialog exists. Text keys then resolve to the Chinese
        // strings the dialog shows, and the HID layer uses only the sim backend in the directory
        // that Serve fills.
        SetLanguage(Language::Chinese);
        qputenv("QX_DEVSIM_DIR", QByteArray::fromStdString((home() / "dev").string()));
        qputenv("QX_HID_BACKENDS", "sim");
    }
    void cleanupTestCase() {
        if (sim_) sim_->Stop();
    }

    void upgradesTheEmulatorAndTheWriter() {
        Serve("emulator+boot");
        ReflashDialog dlg;
        dlg.quietMessages = true;
        dlg.SetTimings(Short());
        dlg.show();
        QVERIFY(dlg.OpenImage(Image("QX-LINK_V3.fw", 3000)));
        QVERIFY(Upgrade(dlg));
        QCOMPARE(dlg.status(), Q(Text("reflash.done")));
        QVERIFY(dlg.upgradeButton()->isEnabled());
        // lastResult reports kind 1 for the emulator and 0x10000 for the writer. The second dialog
        // is never shown, so an upgrade also runs from a hidden window.
        QVERIFY(dlg.lastResult() && dlg.lastResult()->deviceKind == 1);

        Serve("writer+boot");
        ReflashDialog writer;
        writer.quietMessages = true;
        writer.SetTimings(Short());
        QVERIFY(writer.OpenImage(Image("QX-WRITER_V3.fw", 2048)));
        QVERIFY(Upgrade(writer));
        QCOMPARE(writer.status(), Q(Text("reflash.done")));
        QCOMPARE(writer.lastResult()->deviceKind, 0x10000u);
    }

    // One dialog keeps its state through every case, so the boxes and texts from earlier cases are
    // still present in later ones.
    void failureTexts() {
        ReflashDialog dlg;
        dlg.quietMessages = true;
        dlg.SetTimings(Short());
        QTest::mouseClick(dlg.upgradeButton(), Qt::LeftButton);  // no image yet
        QCOMPARE(dlg.status(), Q(Text("reflash.choose")));
        QVERIFY(!dlg.busy());
        QVERIFY(!dlg.OpenImage(Q((home() / "missing.fw").string())));
        // value(0) gives an empty string when no box was shown, so a missing box fails the compare
        // instead of indexing out of range.
        QCOMPARE(dlg.boxesShown.value(0), Q(Text("reflash.open_failed")));
        QTest::mouseClick(dlg.upgradeButton(), Qt::LeftButton);  // the image is not loaded
        QCOMPARE(dlg.status(), Q(Text("reflash.choose")));

        Serve("emulator+boot");
        QVERIFY(dlg.OpenImage(Image("QX-WRITER_V9.fw", 1024)));  // a writer image for the emulator
        QVERIFY(!Upgrade(dlg));
        // contains is used because the open_failed box from earlier is still first in the list.
        QVERIFY(dlg.boxesShown.contains(Q(Text("reflash.mismatch"))));

        Serve("");  // no device at all
        QVERIFY(dlg.OpenImage(Image("QX-LINK_V9.fw", 1024)));
        QVERIFY(!Upgrade(dlg));
        QCOMPARE(dlg.status(), Q(Text("reflash.open_device_failed")));
    }

    void theCallersIdsChooseTheDevice() {
        Serve("writer+boot", "", "0x5760");  // the writer's product id, not the preset one
        ReflashDialog dlg;
        dlg.quietMessages = true;
        dlg.SetTimings(Short());
        QCOMPARE(dlg.pidText(), QStringLiteral("0x5750"));
        QVERIFY(!dlg.SetIdTexts(QStringLiteral("0483"), QStringLiteral("15760")));  // not 16 bits
        QVERIFY(!dlg.SetIdTexts(QStringLiteral("zz"), QStringLiteral("5760")));
        // The preset product id survives both rejected calls: 15760 read as hex exceeds 16 bits,
        // and "zz" is no number.
        QCOMPARE(dlg.pidText(), QStringLiteral("0x5750"));
        QVERIFY(dlg.OpenImage(Image("QX-WRITER_V5.fw", 1500)));
        QVERIFY(!Upgrade(dlg));  // nothing answers at the preset ids
        QCOMPARE(dlg.status(), Q(Text("reflash.open_device_failed")));
        QVERIFY(dlg.SetIdTexts(QStringLiteral("0483"), QStringLiteral("0x5760")));  // as IDE and Translator pass them
        // Ids given without a prefix come back written with "0x".
        QCOMPARE(dlg.vidText(), QStringLiteral("0x0483"));
        QCOMPARE(dlg.pidText(), QStringLiteral("0x5760"));
        QVERIFY(Upgrade(dlg));
        QCOMPARE(dlg.lastResult()->deviceKind, 0x10000u);
    }

    void aboutBox() {
        ReflashDialog dlg;
        QString title;
        // The timer is armed before trigger because the about box runs modally. The lambda finds
        // that box as the active modal widget, records its title and accepts it.
        QTimer::singleShot(50, &dlg, [&] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                box->accept();
            }
        });
        dlg.aboutAction()->trigger();
        QCOMPARE(title, Q(Text("reflash.about_title")));
    }

    void anInterruptedUpgradeIsFinishedByTheNext() {
        Serve("emulator+boot", "boot=1;disconnect_after=25");  // cut off after the first block
        ReflashDialog dlg;
        dlg.quietMessages = true;
        dlg.SetTimings(Short());
        QVERIFY(dlg.OpenImage(Image("QX-LINK_V4.fw", 4096)));
        QVERIFY(!Upgrade(dlg));
        QVERIFY(dlg.status() != Q(Text("reflash.done")));
        // The control message goes to the socket of the device named "dev" in the directory Serve
        // used. It lifts the cut so that the device answers again.
        auto answer = SendSimControl(home() / "dev" / "dev.sock", "disconnect_after=-1;absent=0");
        QVERIFY(answer.ok());
        QCOMPARE(*answer, std::string("ok"));
        QVERIFY(Upgrade(dlg));  // from the boot loader, where the cut left it
        QCOMPARE(dlg.status(), Q(Text("reflash.done")));
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots in declaration
// order.
QTEST_MAIN(ReflashWindowTest)
#include "reflash_window_test.moc"
