// One Step Into of the debug session, from the command to the marked source line, on the
// Counter16 sample with its debug tables loaded, in the in-process simulated emulator: the
// step routine, then timer 1's poll that sees the target halted, reads the PC and marks the
// line. Prints the median per step with no reply latency (the session's own cost; goal: under
// 1 ms, a tenth of timer 1's 10 ms period; the simulated link's frames are off too) and, for
// comparison, with a full-speed USB device's 1 ms reply latency and link frames. Needs the sample installation: bench_step [steps]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/host/recording_host.h"
#include "common/settings/settings.h"
#include "ide/build/code_generator.h"
#include "ide/emulator/debug_session.h"
#include "ide/emulator/headless_editors.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"

namespace {

using Clock = std::chrono::steady_clock;
const qx::fs::path kSample = QX_SAMPLE_DIR;

// A built copy of the Counter16 sample in `dir`; empty on failure.
qx::fs::path BuildSample(const qx::fs::path& dir, qx::Host& host) {
    qx::fs::create_directories(dir / "docs");
    ::setenv("QX_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
    qx::fs::copy(kSample / "samples" / "Counter16", dir / "Counter16", qx::fs::copy_options::recursive);
    qx::CProject project(host, kSample);
    project.SetRememberRecent(false);
    auto settings = qx::ReadSettings(kSample);
    qx::fs::path prj = dir / "Counter16" / "Counter16.prj";
    if (!settings || !project.Open(prj) || qx::CCodeGenerator(host, kSample).IncrementalBuild(project, settings->cfg) != 0)
        return {};
    return prj;
}

// Median milliseconds of `steps` Step Into commands, each until its line is marked; < 0 on failure.
double MedianStep(const qx::fs::path& prj, const std::string& latency, int steps) {
    qx::fs::path dir = prj.parent_path().parent_path() / ("dev" + latency);
    ::setenv("QX_DEVSIM_DIR", dir.c_str(), 1);
    qx::devsim::SimServer server(dir);
    auto device = qx::devsim::MakeSimDevice(
        {"emulator", "emu",
         "vid=0x0483;pid=0x5750;product=QX-LINK Emulator;reply_us=" + latency +
             (latency == "0" ? ";link_us=0" : "")},  // no latency: no link frames either
        {kSample, {}});
    if (!device) return -1;
    server.Add(std::move(*device));
    if (!server.StartThread()) return -1;

    qx::RecordingHost host;
    qx::CProject project(host, kSample);
    project.SetRememberRecent(false);
    qx::CDebuggerFormat tables(host);
    if (!project.Open(prj) || !tables.Load(qx::DebugProjectOf(qx::MakeBuildInputs(project)))) return -1;
    qx::_MW_HidPOD entry;
    entry.vendorId = 0x0483;
    entry.productId = 0x5750;
    qx::CEmulator emu({entry}, project.Device(), host);
    qx::ChipIdentityReply block{qx::MakeChipIdentity(project.Device(), qx::IdentityUse::Emulator)};
    const std::vector<uint8_t>& image = tables.ProgramImage();
    if (emu.ConnectChipCheck(block) != 0 || emu.Open() != 0) return -1;
    int rc = emu.WritePipelined(qx::ProgramAddress(project.Device(), 0), image.data(), image.size(), qx::Addressing::Bytes);
    emu.Close();
    if (rc != 0) return -1;

    qx::HeadlessEditors ui;
    ui.OpenAllProjectFiles(project);
    qx::DebugSession session(emu, project, tables, host, ui);
    emu.SetState(qx::DebugState::Debug);
    std::vector<double> ms;
    for (int i = 0; i < steps && session.State() != qx::DebugState::Edit; ++i) {
        auto start = Clock::now();
        session.StepInto();
        while (ui.TimerPeriod(qx::kPollTimer)) session.OnTimer(qx::kPollTimer);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!ui.CurrentLine()) return -1;
        ui.StopTimer(qx::kRefreshTimer);
    }
    server.Stop();
    if (ms.size() != static_cast<std::size_t>(steps)) return -1;
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    ::setenv("QX_HID_BACKENDS", "sim", 1);
    qx::fs::path dir = qx::TempFolder() / ("qx-step-bench-" + std::to_string(getpid()));
    qx::RecordingHost host;
    qx::fs::path prj = BuildSample(dir, host);
    double fast = prj.empty() ? -1 : MedianStep(prj, "0", steps);
    double usb = prj.empty() ? -1 : MedianStep(prj, "1000", steps / 4 + 1);
    std::error_code ec;
    qx::fs::remove_all(dir, ec);
    if (fast < 0 || usb < 0) {
        std::printf("the step benchmark could not run (build the sample installation first)\n");
        return 1;
    }
    std::printf("step into to the marked line, median of %d: %.3f ms (goal: under 1 ms)\n", steps, fast);
    std::printf("the same with 1 ms reply latency and the full-speed link: %.3f ms\n", usb);
    return fast < 1.0 ? 0 : 2;
}
