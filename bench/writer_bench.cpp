// The standalone writer and the boot loader over the simulated full-speed link (one report per
// direction per 1 ms interval, 1 ms reply latency):
//  - a 128 KB burn file downloaded into a writer slot with the eight-report window, against the
//    same packets written strictly request/reply in the same run (goals: at least 85% of the
//    link's payload limit, and at least 3 times the request/reply transfer);
//  - a 64 KB firmware upgrade through the emulator's boot loader (strictly request/reply by its
//    protocol).
// Each prints reports exchanged, payload throughput and the model's payload limit.
// Needs the sample installation (the QX8K16 description): bench_writer [rounds]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/catalogue/catalogue.h"
#include "common/hid/sim_wire.h"
#include "common/host/recording_host.h"
#include "reflash/core/upgrade_worker.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"
#include "translator/job/burn_job.h"
#include "translator/writer/writer_link.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kIntervalMs = 1.0;

double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void Line(const char* what, double ms, long reports, double payloadBytes, double perReport) {
    double kbs = payloadBytes / ms;  // bytes per ms = KB/s
    double limit = perReport / kIntervalMs;
    std::printf("  %-34s %8.1f ms  %6ld reports  %6.1f KB/s  (%3.0f%% of the %4.1f KB/s limit)\n", what, ms, reports,
                kbs, 100 * kbs / limit, limit);
}

qx::_MW_HidPOD WriterEntry() {
    qx::_MW_HidPOD e;
    e.vendorId = 0x0483;
    e.productId = 0x5760;
    e.kind = qx::kHidKindWriter;
    return e;
}

// The same packets as the download, each written and acknowledged before the next.
bool StrictWrite(const qx::burn::Bytes& stream, uint32_t firstAddress) {
    qx::HidCurrentDevice dev;
    if (qx::OpenDevice({WriterEntry()}, dev) != qx::kHidOk) return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < stream.size(); at += 32) {
        auto cmd = qx::writer::StorageWriteCommand(firstAddress + static_cast<uint32_t>(at), stream.data() + at);
        uint8_t reply[2];
        ok = qx::SendReport(dev, cmd.data(), cmd.size()) == qx::kHidOk && qx::ReceiveReport(dev, reply, 2) == qx::kHidOk;
    }
    qx::CloseDevice(dev);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    std::string scratchTemplate = (qx::TempFolder() / "qxwriterbenchXXXXXX").string();
    if (!::mkdtemp(scratchTemplate.data())) return 1;
    const qx::fs::path scratch = scratchTemplate, install = QX_SAMPLE_DIR;
    ::setenv("QX_DEVSIM_DIR", (scratch / "dev").c_str(), 1);
    ::setenv("QX_HID_BACKENDS", "sim", 1);
    qx::devsim::SimServer server(scratch / "dev");
    for (auto [kind, name, settings] :
         {std::tuple{"writer", "writer", "vid=0x0483;pid=0x5760;product=QX-Writer"},
          std::tuple{"emulator+boot", "emu", "vid=0x0483;pid=0x5750;boot=1;erase_ms=0"}}) {
        auto device = qx::devsim::MakeSimDevice({kind, name, settings}, {install, {}});
        if (!device) return std::printf("%s\n", device.message().c_str()), 1;
        server.Add(std::move(*device));
    }
    if (!server.StartThread()) return 1;
    int status = 0;

    // A chip record grown to 64 K program words: its burn file is about 128 KB.
    auto catalogue = qx::ScanTranslatorCatalogue(install / "Device", false);
    auto chip = catalogue.find("QX8K16");
    if (chip == catalogue.end()) {
        std::printf("the QX8K16 description is missing (build the sample installation first)\n");
        return 1;
    }
    qx::TranslatorDevice dev = chip->second;
    dev.rom.size = 0xFF00;
    qx::burn::BurnEnvironment env;
    qx::burn::BurnJob job = qx::burn::FreshJob(dev, env);
    for (std::size_t i = 0; i < job.program.size(); ++i) job.program[i] = static_cast<uint8_t>(i * 7);
    qx::RecordingHost host;
    qx::writer::WriterLink link({WriterEntry()}, qx::kHidKindWriter, host);

    double windowed = 1e18, strict = 1e18;
    long windowedReports = 0, strictReports = 0;
    std::size_t fileBytes = 0;
    for (int r = 0; r < rounds && status == 0; ++r) {
        auto t0 = Clock::now();
        if (link.DownloadJob(job, dev, env, 1) != qx::writer::WriterResult::Done) status = 1;
        double ms = Ms(t0);
        fileBytes = job.output.size();
        const long packets = (static_cast<long>(fileBytes) + 31) / 32;
        // Version and two storage queries with their replies, every packet (fillers included)
        // with its acknowledgement, two directory records and the end of the transaction.
        if (ms < windowed) windowed = ms, windowedReports = 6 + 2 * ((packets + 7) / 8 * 8) + 3;
        qx::burn::Bytes stream = job.output;
        stream.resize(static_cast<std::size_t>(packets) * 32, 0xFF);
        t0 = Clock::now();
        if (!StrictWrite(stream, 2 * qx::writer::kSlotBytes)) status = 1;
        ms = Ms(t0);
        if (ms < strict) strict = ms, strictReports = 2 * packets;
    }
    if (status == 0) {
        std::printf("writer download of a %zu-byte burn file, best of %d rounds\n", fileBytes, rounds);
        Line("eight-report window:", windowed, windowedReports, static_cast<double>(fileBytes), 32);
        Line("strictly request/reply:", strict, strictReports, static_cast<double>(fileBytes), 32);
        std::printf("  ratio request/reply / windowed:     %6.2f (goal >= 3; window goal >= 85%% of the limit)\n",
                    strict / windowed);
    }

    qx::reflash::FirmwareImage image{"QX-LINK_bench.fw", qx::reflash::ImageKind::Emulator, qx::reflash::Bytes(65536)};
    for (std::size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<uint8_t>(i * 11);
    double upgrade = 1e18;
    long upgradeReports = 0;
    for (int r = 0; r < rounds && status == 0; ++r) {
        qx::RecordingHost quiet;
        qx::reflash::UpgradeWorker worker(quiet);
        auto t0 = Clock::now();
        if (!worker.Run(image, 0x0483, 0x5750).ok()) status = 1;
        double ms = Ms(t0);
        if (ms < upgrade) upgrade = ms, upgradeReports = worker.ReportsSent() + worker.ReportsRead();
        // Back into the boot loader for the next round once it has restarted.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        qx::SendSimControl(scratch / "dev" / "emu.sock", "boot=1");
    }
    if (status == 0) {
        std::printf("firmware upgrade of a %zu-byte image through the boot loader, best of %d rounds\n",
                    image.bytes.size(), rounds);
        Line("request/reply (60-byte packets):", upgrade, upgradeReports, static_cast<double>(image.bytes.size()), 60);
    } else {
        std::printf("a transfer failed\n");
    }
    server.Stop();
    std::error_code ec;
    qx::fs::remove_all(scratch, ec);
    return status;
}
