// Pipelined 32-byte writes through the simulated transport: a 16 K-word image (1024 chunks)
// written into the simulated emulator's chip with at most 8 writes unanswered, against strictly
// request/reply writes. Prints both throughputs and the ratio pipelined / strict; goal: >= 4.
// Needs the sample installation (the QX8K16 description): bench_sim_pipeline [rounds]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "common/hid/hid.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"

namespace {

using Clock = std::chrono::steady_clock;
// 16 384 words × 2 bytes = 32 768 bytes; in 32-byte chunks this gives 1024 writes.
constexpr std::size_t kWords = 16384;
constexpr std::size_t kChunk = 32;
// The largest number of writes sent before a status reply must be read.
constexpr std::size_t kDepth = 8;

std::string WriteCmd(uint32_t address, uint8_t fill) {
    // The address field is address − 1 cut to 16 bits; for address 0 the unsigned wrap gives
    // 0xFFFF.
    uint32_t field = (address - 1) & 0xFFFF;
    // A 4-byte header (command, field low byte, field high byte, length) followed by 32 fill
    // bytes: 36 bytes per report.
    std::string cmd = {0x02, static_cast<char>(field & 0xFF), static_cast<char>(field >> 8), static_cast<char>(kChunk)};
    return cmd + std::string(kChunk, static_cast<char>(fill));
}

bool Send(qx::HidCurrentDevice& dev, const std::string& payload) {
    return qx::SendReport(dev, reinterpret_cast<const uint8_t*>(payload.data()), payload.size()) == qx::kHidOk;
}

bool Status(qx::HidCurrentDevice& dev) {
    // Succeeds only when a report arrives and its first byte is 0.
    uint8_t reply[7] = {0xFF};
    return qx::ReceiveReport(dev, reply, 7) == qx::kHidOk && reply[0] == 0;
}

// Writes the image; returns seconds, or a negative value on failure.
double WriteImage(qx::HidCurrentDevice& dev, bool pipelined, uint8_t fill) {
    std::size_t chunks = 2 * kWords / kChunk, outstanding = 0;
    auto start = Clock::now();
    for (std::size_t k = 0; k < chunks; ++k) {
        // The window is kDepth in pipelined mode and 1 in strict mode. For example, pipelined
        // sends chunks 0–7, then reads one status before chunk 8; strict waits for the previous
        // chunk's status before every send after the first.
        if (outstanding == (pipelined ? kDepth : 1)) {
            if (!Status(dev)) return -1;
            --outstanding;
        }
        if (!Send(dev, WriteCmd(static_cast<uint32_t>(k * kChunk), fill))) return -1;
        ++outstanding;
    }
    // Drains the remaining statuses, so the time covers every reply and the next round starts with
    // none outstanding.
    for (; outstanding; --outstanding)
        if (!Status(dev)) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // With no argument, 5 rounds of both modes are run.
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    qx::fs::path dir = qx::TempFolder() / ("qx-pipeline-bench-" + std::to_string(getpid()));
    ::setenv("QX_DEVSIM_DIR", dir.c_str(), 1);
    ::setenv("QX_HID_BACKENDS", "sim", 1);
    // The environment set above must be in place first, so the HID layer uses the simulated
    // backend and the same folder as this server.
    qx::devsim::SimServer server(dir);
    auto device = qx::devsim::MakeSimDevice({"emulator", "emu", "vid=0x0483;pid=0x5750;product=QX-LINK;chip=QX8K16"},
                                            {QX_SAMPLE_DIR, {}});
    if (!device) {
        std::printf("cannot make the emulator: %s (build the sample installation first)\n", device.message().c_str());
        return 1;
    }
    server.Add(std::move(*device));
    if (!server.StartThread()) return 1;
    qx::_MW_HidPOD entry;
    entry.vendorId = 0x0483;
    entry.productId = 0x5750;
    qx::HidCurrentDevice dev;
    if (qx::OpenDevice({entry}, dev) != qx::kHidOk) return 1;
    const std::string connect = {0x0B, 0x12, 0x00, static_cast<char>(0x82), 0x16};  // programming QX8K16
    uint8_t reply[5];
    // The connect must get a reply whose first byte is 0 before any write is sent.
    if (!Send(dev, connect) || qx::ReceiveReport(dev, reply, 5) != qx::kHidOk || reply[0] != 0) return 1;
    double best[2] = {1e9, 1e9};
    for (int r = 0; r < rounds; ++r)
        for (int pipelined = 0; pipelined < 2; ++pipelined) {
            // The fill value differs for each round and mode (r·2 + pipelined; round 2 pipelined
            // fills with 5), so every write changes the chip's contents.
            double s = WriteImage(dev, pipelined, static_cast<uint8_t>(r * 2 + pipelined));
            if (s < 0) {
                std::printf("a write failed\n");
                return 1;
            }
            // Keeps the fastest time per mode: index 0 is strict, index 1 is pipelined.
            best[pipelined] = std::min(best[pipelined], s);
        }
    qx::CloseDevice(dev);
    server.Stop();
    // 2 × 16 384 / 1024 = 32 KB, so KB/s below is 32 divided by the seconds.
    double kb = 2.0 * kWords / 1024;
    std::printf("16 K-word image, %zu chunks of %zu bytes, best of %d rounds\n", 2 * kWords / kChunk, kChunk, rounds);
    std::printf("strict request/reply: %.1f ms (%.0f KB/s)\n", best[0] * 1e3, kb / best[0]);
    std::printf("8-deep pipeline:      %.1f ms (%.0f KB/s)\n", best[1] * 1e3, kb / best[1]);
    // Strict time over pipelined time, which equals pipelined throughput over strict throughput.
    std::printf("ratio pipelined / strict: %.2f (goal >= 4)\n", best[0] / best[1]);
    return 0;
}
