// A Step Over in the IDE window, from the command to the marked line with all four debug views
// shown and refreshed, on the Counter16 sample against the simulated emulator with its default
// reply latency (1 ms per exchange) and its USB link model. Prints the median over the steps
// (goal: under 16 ms, one frame at 60 Hz) and the USB exchanges per step, then the same with the
// link model off. QX_BENCH_REPLY_US sets reply_us (further settings after ';'). Runs on the
// offscreen platform; needs the sample installation: bench_step_views [steps]
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <optional>
#include <cstdio>
#include <vector>

#include "common/hid/sim_wire.h"
#include "ide/shell/debug/debug_frame.h"
#include "ide/shell/main_frame.h"
#include "standins/devices/counting_device.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"

namespace {

int CurrentLine(qx::CIDEView* view) {
    return static_cast<int>(view->wnd()->Send(qx::S::SCI_MARKERNEXT, 0, 1u << qx::kMarkerCurrentLine));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const qx::fs::path sample = QX_SAMPLE_DIR;
    QTemporaryDir tmp;
    const qx::fs::path home = tmp.path().toStdString();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
    qputenv("QX_DOCUMENTS_DIR", QByteArray::fromStdString((home / "docs").string()));
    qputenv("QX_DEVSIM_DIR", QByteArray::fromStdString((home / "dev").string()));
    qputenv("QX_HID_BACKENDS", "sim");
    std::error_code ec;
    qx::fs::create_directories(home / "docs");
    qx::fs::copy(sample / "samples" / "Counter16", home / "Counter16", qx::fs::copy_options::recursive, ec);
    if (ec) {
        std::printf("the step benchmark could not run (build the sample installation first)\n");
        return 1;
    }

    qx::devsim::ReportCounts counts;
    qx::devsim::SimServer server(home / "dev");
    const char* latency = std::getenv("QX_BENCH_REPLY_US");  // default: the simulator's own
    auto device = qx::devsim::MakeSimDevice(
        {"emulator", "emu", latency ? std::string("reply_us=") + latency : std::string()}, {sample, {}});
    if (!device) return 1;
    server.Add(std::make_unique<qx::devsim::CountingDevice>(std::move(*device), counts));
    if (!server.StartThread()) return 1;

    qx::CIDEApp ide(sample);
    qx::QtHost startup;
    startup.quiet = true;
    if (!ide.InitInstance(startup)) return 1;
    qx::CMainFrame frame(ide);
    frame.SetQuiet(true);
    frame.resize(1280, 800);
    frame.show();
    qx::fs::path prj = home / "Counter16" / "Counter16.prj";
    if (!frame.OpenProjectFile(prj)) return 1;
    qx::CIDEView* main = frame.OpenEditor(prj.parent_path() / "main.asm");
    frame.project().Watches()[0].push_back({"count", 0});
    frame.UpdateCommandUI();
    frame.action(qx::ID_DOWNLOAD)->trigger();
    qx::CDebugFrame& debug = frame.debug();
    if (!QTest::qWaitFor([&] { return CurrentLine(main) >= 0 && !debug.timerActive(qx::kRefreshTimer); }, 10000)) {
        std::printf("the download did not stop on a line\n");
        return 1;
    }
    for (int id : {qx::ID_VIEW_REGISTER, qx::ID_VIEW_STACK, qx::ID_VIEW_MEMORY, qx::ID_VIEW_WATCH})
        if (!frame.action(id)->isChecked()) frame.action(id)->trigger();
    QTest::qWait(200);

    struct Figure {
        double median = 0, exchanges = 0, reads = 0;
    };
    // Steps `steps` times; nullopt when debugging ended on the way.
    auto measure = [&]() -> std::optional<Figure> {
        std::vector<double> ms;
        long before = counts.reports, readsBefore = counts.reads;
        for (int i = 0; i < steps; ++i) {
            QElapsedTimer clock;
            clock.start();
            frame.UpdateCommandUI();
            frame.action(qx::ID_STEP_OVER)->trigger();
            // Done when the poll has seen the halt and the views have been read after it.
            while (debug.timerActive(qx::kPollTimer) || debug.timerActive(qx::kRefreshTimer))
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
            ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            if (debug.session().State() != qx::DebugState::Debug) {
                std::printf("debugging ended during step %d\n", i + 1);
                return std::nullopt;
            }
        }
        std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
        return Figure{ms[ms.size() / 2], static_cast<double>(counts.reports - before) / steps,
                      static_cast<double>(counts.reads - readsBefore) / steps};
    };
    // First with the simulator's defaults (the goal), then with its link model off: the reply
    // latency alone, which shows what the USB frames add.
    std::optional<Figure> withLink = measure();
    if (!withLink) return 1;
    auto answer = qx::SendSimControl(home / "dev" / "emu.sock", "link_us=0");
    if (!answer || *answer != "ok") {
        std::printf("the simulator did not take link_us=0\n");
        return 1;
    }
    std::optional<Figure> noLink = measure();
    if (!noLink) return 1;
    frame.action(qx::ID_STOP_DEBUG)->trigger();
    server.Stop();

    // The step, the poll's status and PC, then the views' bytes: registers, stack, the memory
    // grid's rows on screen and the watched symbols, merged into reads of up to 32 bytes that
    // travel up to 8 at a time.
    //
    // The floor under the link model (one report each way per 1 ms frame; a request crosses in
    // the first frame that starts after it is sent, its reply at the earliest in the next frame,
    // and the host has the reply at that frame's end): the step costs about 2.5 frames (half a
    // frame's wait on average, its frame, the reply's frame); the status query, sent as the
    // step's reply arrives, 3; the reads, sent as the status arrives, 1 + 14 + 1 (the wait for the
    // next frame, one frame per request, the last reply's frame). That is about 21.5 ms of bus
    // time before the window draws, against 16 ms: 16 exchanges cannot meet the goal on a
    // full-speed link, and even all sent at once they would need 17.5 frames. Meeting it takes
    // fewer exchanges (larger reads, or the status sent along with the step), not a faster link.
    std::printf("step over to the marked line, four views refreshed, median of %d steps (goal: under 16 ms):\n",
                steps);
    std::printf("  simulator defaults (1 ms frames):  %6.2f ms  %4.1f USB exchanges per step (memory reads: %.1f)\n",
                withLink->median, withLink->exchanges, withLink->reads);
    std::printf("  link model off (reply latency):    %6.2f ms  %4.1f USB exchanges per step (memory reads: %.1f)\n",
                noLink->median, noLink->exchanges, noLink->reads);
    return withLink->median < 16.0 ? 0 : 2;
}
