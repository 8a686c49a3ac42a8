// Download into the in-process simulated emulator (its default 1 ms reply latency): the program
// image of the largest sample project (built with the installation's tool chain) and a full
// 16 K-word image. For each: the code written with at most 8 writes unanswered (as download and
// programming do) against strictly request/reply writes (CEmulator::WriteMemory), with the
// reports exchanged, the time and the ratio strict / pipelined (goal: at least 4); then the whole
// download operation. The simulated link carries one report per direction per interval (1 ms, as
// a full-speed device; the second argument changes it, 0 turns the model off); the pipelined
// write's payload throughput is printed against the link's limit of 32 bytes per interval (goal:
// at least 85%). Needs the sample installation: bench_download [rounds] [interval_us]
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "common/host/recording_host.h"
#include "common/settings/settings.h"
#include "common/text/text.h"
#include "ide/build/code_generator.h"
#include "ide/debuginfo/debug_records.h"
#include "ide/emulator/chip_operation_runner.h"
#include "standins/devices/emulator_device.h"
#include "standins/devices/sim_server.h"

namespace {

using Clock = std::chrono::steady_clock;
uint32_t g_intervalUs = 1000;  // the simulated link's interval

// The simulated emulator, counting the reports it takes and the replies it gives.
class CountingEmulator : public qx::devsim::EmulatorDevice {
public:
    using EmulatorDevice::EmulatorDevice;
    std::optional<std::string> HandleReport(std::string_view payload) override {
        auto reply = EmulatorDevice::HandleReport(payload);
        reports += 1 + (reply ? 1 : 0);
        return reply;
    }
    std::atomic<long> reports{0};
};

struct Measure {
    double ms = 1e18;
    long reports = 0;
};

struct Image {
    std::string name;
    qx::CDevice device;
    std::vector<uint8_t> bytes;
};

// The sample project with the most code, built in a scratch copy.
std::optional<Image> LargestSample(const qx::fs::path& install, const qx::fs::path& scratch) {
    std::optional<Image> best;
    std::size_t bestWords = 0;
    qx::RecordingHost quiet;
    std::error_code ec;
    auto settings = qx::ReadSettings(install);
    qx::fs::create_directories(scratch, ec);
    for (const auto& entry : qx::fs::directory_iterator(install / "samples", ec)) {
        qx::fs::path copy = scratch / entry.path().filename();
        qx::fs::copy(entry.path(), copy, qx::fs::copy_options::recursive | qx::fs::copy_options::overwrite_existing, ec);
        for (const auto& file : qx::fs::directory_iterator(copy, ec)) {
            if (file.path().extension() != ".prj") continue;
            qx::CProject project(quiet, install);
            project.SetRememberRecent(false);
            if (!project.Open(file.path())) continue;
            qx::CCodeGenerator generator(quiet, install);
            if (generator.Build(project, settings ? settings->cfg : qx::ChipCfg{}, qx::BuildMode::ProgramBuild) != 0) continue;
            qx::CDebuggerFormat debugInfo(quiet);
            if (!debugInfo.Load(qx::DebugProjectOf(qx::MakeBuildInputs(project)))) continue;
            if (debugInfo.CodeAddresses().size() <= bestWords) continue;
            bestWords = debugInfo.CodeAddresses().size();
            best = Image{project.Name() + qx::Format(" (%zu code words, chip %s)", bestWords, project.Device().catalogueName.c_str()),
                         project.Device(), qx::ProgramImageOf(debugInfo, project.Device())};
        }
    }
    return best;
}

std::optional<Image> FullImage(const qx::fs::path& install) {
    Image image{"full 16 K-word image (chip QX8K16)", {}, {}};
    qx::RecordingHost quiet;
    if (!image.device.Load(install, "QX8K16", quiet)) return std::nullopt;
    image.bytes.resize(2 * static_cast<std::size_t>(image.device.rom.size));
    std::mt19937 random(7);
    for (auto& b : image.bytes) b = static_cast<uint8_t>(random());
    return image;
}

class Bench {
public:
    Bench(CountingEmulator& sim, Image& image)
        : sim_(sim), image_(image), emu_(qx::HidDeviceTable{Entry()}, image.device, host_) {}

    // The code alone, pipelined or strictly request/reply, after the chip is connected.
    bool Code(bool pipelined, Measure& best) {
        qx::ChipIdentityReply block{qx::MakeChipIdentity(image_.device, qx::IdentityUse::Emulator)};
        if (emu_.ConnectChipCheck(block) != 0 || emu_.Open() != 0) return false;
        const uint32_t start = qx::ProgramAddress(image_.device, static_cast<uint32_t>(image_.device.rom.start));
        const auto mode = image_.device.id.version == 1 ? qx::Addressing::Words : qx::Addressing::Bytes;
        long before = sim_.reports;
        auto t0 = Clock::now();
        int rc = pipelined ? emu_.WritePipelined(start, image_.bytes.data(), image_.bytes.size(), mode)
                           : emu_.WriteMemory(start, image_.bytes.data(), image_.bytes.size(), mode);
        Keep(best, t0, before);
        emu_.Close();
        return rc == 0;
    }
    // The whole download operation.
    bool Download(Measure& best) {
        qx::ChipOperations ops(emu_, image_.device, host_);
        long before = sim_.reports;
        auto t0 = Clock::now();
        bool ok = ops.Download(image_.bytes, {});
        Keep(best, t0, before);
        return ok;
    }

private:
    static qx::_MW_HidPOD Entry() {
        qx::_MW_HidPOD entry;
        entry.vendorId = 0x0483;
        entry.productId = 0x5750;
        return entry;
    }
    void Keep(Measure& best, Clock::time_point t0, long before) {
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (ms < best.ms) best = {ms, sim_.reports - before};
    }

    CountingEmulator& sim_;
    Image& image_;
    qx::RecordingHost host_;
    qx::CEmulator emu_;
};

bool Run(CountingEmulator& sim, Image& image, int rounds) {
    Bench bench(sim, image);
    Measure pipelined, strict, download;
    for (int r = 0; r < rounds; ++r)
        if (!bench.Code(true, pipelined) || !bench.Code(false, strict) || !bench.Download(download)) return false;
    std::printf("%s: %zu bytes, %zu chunks, best of %d rounds\n", image.name.c_str(), image.bytes.size(),
                (image.bytes.size() + 31) / 32, rounds);
    std::printf("  code, 8-deep pipeline:        %8.1f ms  %6ld reports\n", pipelined.ms, pipelined.reports);
    std::printf("  code, strict request/reply:   %8.1f ms  %6ld reports\n", strict.ms, strict.reports);
    std::printf("  ratio strict / pipelined:     %8.2f (goal >= 4)\n", strict.ms / pipelined.ms);
    if (g_intervalUs > 0)
        std::printf("  pipelined payload:            %8.1f KB/s (%.0f%% of the link's %.1f KB/s; goal >= 85%%)\n",
                    image.bytes.size() / pipelined.ms, 100.0 * image.bytes.size() / pipelined.ms / (32000.0 / g_intervalUs),
                    32000.0 / g_intervalUs);
    std::printf("  whole download operation:     %8.1f ms  %6ld reports\n", download.ms, download.reports);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::string scratchTemplate = (qx::TempFolder() / "qxdownloadbenchXXXXXX").string();
    if (!::mkdtemp(scratchTemplate.data())) return 1;
    const qx::fs::path scratch = scratchTemplate, install = QX_SAMPLE_DIR;
    ::setenv("QX_DEVSIM_DIR", (scratch / "dev").c_str(), 1);
    ::setenv("QX_HID_BACKENDS", "sim", 1);
    ::setenv("QX_DOCUMENTS_DIR", (scratch / "documents").c_str(), 1);
    qx::devsim::SimIdentity identity;
    identity.name = "emu";
    if (argc > 2) g_intervalUs = static_cast<uint32_t>(std::max(0, std::atoi(argv[2])));
    identity.linkIntervalUs = g_intervalUs;
    auto owned = std::make_unique<CountingEmulator>(identity, qx::devsim::SimEnvironment{install, {}});
    CountingEmulator& sim = *owned;
    qx::devsim::SimServer server(scratch / "dev");
    server.Add(std::move(owned));
    int status = 0;
    if (!server.StartThread()) {
        status = 1;
    } else {
        std::optional<Image> sample = LargestSample(install, scratch / "samples");
        std::optional<Image> full = FullImage(install);
        if (!sample) std::printf("no sample project could be built (build the sample installation first)\n");
        if (!full) std::printf("the QX8K16 description is missing (build the sample installation first)\n");
        for (auto* image : {&sample, &full})
            if (*image && !Run(sim, **image, rounds)) {
                std::printf("%s: a transfer failed\n", (*image)->name.c_str());
                status = 1;
            }
        server.Stop();
    }
    std::error_code ec;
    qx::fs::remove_all(scratch, ec);
    return status;
}
