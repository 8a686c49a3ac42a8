// What the Translator's window tests share: a copy of the sample installation in a temporary
// home, a simulated writer, the application started as the program starts it, a window whose
// poll has found the writer, and the checks of its output pane and boxes.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>

#include "common/platform/files.h"
#include "common/ui/qt_text.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"
#include "translator/app/translator_frame.h"

namespace qx::test {

class TranslatorWindowFixture {
public:
    fs::path home() const { return tmp_.path().toStdString(); }
    fs::path install() const { return home() / "install"; }

    // Copies the sample installation; false (with the reason) when it is not built.
    bool Prepare(std::string& why) {
        fs::path sample = QX_SAMPLE_DIR;
        if (!FindCaseInsensitive(sample / "Bin", "CHIP.SYS")) {
            why = "the sample installation is not built";
            return false;
        }
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home() / "config").string()));
        qputenv("TMPDIR", QByteArray::fromStdString(home().string()));
        qputenv("QX_DEVSIM_DIR", QByteArray::fromStdString((home() / "dev").string()));
        qputenv("QX_HID_BACKENDS", "sim");
        for (const char* folder : {"Bin", "Device", "Pats"}) {
            std::error_code ec;
            fs::create_directories(install() / folder);
            fs::copy(sample / folder, install() / folder, fs::copy_options::recursive, ec);
            if (ec) {
                why = ec.message();
                return false;
            }
        }
        std::ofstream(install() / "Version.TXT") << "[Info]\r\nTitle=QX Translator\r\nPM=QX-Writer\r\nIDE=QX-Link\r\n";
        return true;
    }
    // A simulated writer (vid 0x0483, pid 0x5760) with the given devsim settings.
    bool Serve(const std::string& settings) {
        if (sim_) sim_->Stop();
        sim_.reset();
        fs::remove_all(home() / "dev");
        sim_ = std::make_unique<devsim::SimServer>(home() / "dev");
        devsim::DeviceSpec spec{"writer", "writer", "vid=0x0483;pid=0x5760;product=QX-Writer PM;" + settings};
        auto device = devsim::MakeSimDevice(spec, {install(), home() / "state"});
        if (!device.ok()) return false;
        sim_->Add(std::move(*device));
        return sim_->StartThread().ok();
    }
    void StopWriter() {
        if (sim_) sim_->Stop();
        sim_.reset();
    }
    // The application started as the program starts it, with `chip` as the last chip.
    std::unique_ptr<TranslatorApp> Start(const char* chip) {
        std::ofstream(install() / "LastSelChip.TXT") << chip << "\n";
        auto app = std::make_unique<TranslatorApp>(install());
        QtHost startup;
        return app->InitInstance(startup) ? std::move(app) : nullptr;
    }
    // The main window with its boxes recorded, once its poll has found the simulated writer.
    static std::unique_ptr<CTranslatorFrame> ConnectedFrame(TranslatorApp& app) {
        auto frame = std::make_unique<CTranslatorFrame>(app);
        frame->host().quiet = true;
        frame->quietDialogs = true;
        for (int i = 0; i < 50 && !frame->link().state().connected; ++i) QTest::qWait(100);
        return frame->link().state().connected ? std::move(frame) : nullptr;
    }
    static bool OutputHas(CTranslatorFrame& f, const QString& text) {
        for (int i = 0; i < f.output()->count(); ++i)
            if (f.output()->item(i)->text().contains(text)) return true;
        return false;
    }
    static bool BoxSaid(CTranslatorFrame& f, const std::string& text) {
        for (const auto& b : f.host().shown)
            if (b.text == text) return true;
        return false;
    }

private:
    QTemporaryDir tmp_{QDir::tempPath() + QStringLiteral("/qxtrwinXXXXXX")};
    std::unique_ptr<devsim::SimServer> sim_;
};

// Runs `step` on the next modal window of type W once it is open (tries for about 30 s); the
// step answers it (and may queue the step for the window that follows). When none comes, the
// modal window that is open instead is closed, so that the test fails rather than hangs.
template <class W>
void WhenModal(std::function<void(W*)> step, int tries = 1500) {
    QTimer::singleShot(20, qApp, [step = std::move(step), tries]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        auto* w = qobject_cast<W*>(modal);
        if (w && w->isVisible()) {
            step(w);
        } else if (tries > 0) {
            WhenModal<W>(std::move(step), tries - 1);
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            qWarning("WhenModal: no %s came; closing %s", W::staticMetaObject.className(),
                     other->metaObject()->className());
            other->reject();
        }
    });
}

}  // namespace qx::test
