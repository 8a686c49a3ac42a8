// Helpers of the IDE window tests on the offscreen platform: the environment of a test's own
// home folder, a simulated emulator, commands triggered as a user would, the editor's current
// line and selection, the output pane's build list.
#pragma once

#include <QByteArray>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "ide/shell/main_frame.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"

namespace qx::test {

// The profile, documents and simulated-device folders below `home`; the simulated HID transport.
inline void SetWindowTestEnvironment(const fs::path& home) {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
    qputenv("QX_DOCUMENTS_DIR", QByteArray::fromStdString((home / "docs").string()));
    qputenv("QX_DEVSIM_DIR", QByteArray::fromStdString((home / "dev").string()));
    qputenv("QX_HID_BACKENDS", "sim");
    std::error_code ec;
    fs::create_directories(home / "docs", ec);
}

// A fresh simulated emulator in home/dev, serving on its own thread; null with `error` set when
// it cannot start.
inline std::unique_ptr<devsim::SimServer> StartSimEmulator(const fs::path& home, const fs::path& install,
                                                           const std::string& settings, std::string& error) {
    fs::path folder = home / "dev";
    std::error_code ec;
    fs::remove_all(folder, ec);
    auto server = std::make_unique<devsim::SimServer>(folder);
    auto device = devsim::MakeSimDevice({"emulator", "emu", settings}, {install, {}});
    if (!device.ok()) {
        error = device.message();
        return nullptr;
    }
    server->Add(std::move(*device));
    if (auto started = server->StartThread(); !started.ok()) {
        error = started.message();
        return nullptr;
    }
    return server;
}

// A command as the user reaches it: only when its state allows it.
inline bool Trigger(CMainFrame& frame, int id) {
    frame.UpdateCommandUI();
    if (!frame.action(id)->isEnabled()) return false;
    frame.action(id)->trigger();
    return true;
}

// The 0-based line carrying the current-line marker, -1 when there is none.
inline int CurrentLine(CIDEView* view) {
    return view ? static_cast<int>(view->wnd()->Send(S::SCI_MARKERNEXT, 0, 1u << kMarkerCurrentLine)) : -1;
}

// Selects the first `text` of the view's document at or after `from`.
inline bool Select(CIDEView* view, const std::string& text, int from = 0) {
    std::string doc = view->wnd()->Text();
    std::size_t at = doc.find(text, static_cast<std::size_t>(from));
    if (at == std::string::npos) return false;
    view->wnd()->Send(S::SCI_SETSEL, at, at + text.size());
    return true;
}

// Every line of the output pane's Build list.
inline QString BuildOutput(CMainFrame& frame) {
    QListWidget* list = frame.output()->list(OutputList::Build);
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines.join(QLatin1Char('\n'));
}

// Why the C sample cannot be built from the sample installation `sample`, or nothing.
inline const char* CSampleMissing(const fs::path& sample) {
    if (!fs::exists(sample / "mcu.packet") || !fs::exists(sample / "samples" / "CTimer"))
        return "the sample installation is not built (mcu.packet, samples)";
    if (!fs::exists(sample.parent_path() / "toolchain-stage" / "mcu" / "sdcc" / "bin" / "sdcc"))
        return "SDCC is not staged beside the sample installation (run scripts/setup.sh, then build)";
    return nullptr;
}

}  // namespace qx::test
