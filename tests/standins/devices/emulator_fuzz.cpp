// Fuzzes what a simulated emulator receives: arbitrary reports (every command, any length and
// content) to an emulator with a chip on its board, which must answer or stay silent without
// crashing, plus the report-descriptor parser and the socket frame reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/hid/report_descriptor.h"
#include "common/hid/sim_wire.h"
#include "standins/devices/emulator_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qx;
    static devsim::EmulatorDevice* emu = [] {
        auto* d = new devsim::EmulatorDevice({}, {QX_SAMPLE_DIR, {}});
        (void)d->Apply("chip=QX8K16;slice=50;step_budget=1000");
        return d;
    }();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at < bytes.size(); at += 64) {
        (void)emu->HandleReport(bytes.substr(at, 64));
        if (emu->Busy()) emu->Tick();
    }
    ReportDescriptorInfo info;
    (void)ParseReportDescriptor(data, size, info);
    SimFrameReader reader;
    reader.Append(bytes.data(), bytes.size());
    char type;
    std::string frame;
    while (reader.Next(type, frame)) {
    }
    return 0;
}
