// A simulated device that counts the reports it is sent, for tests and benchmarks that check how
// many USB exchanges a job takes. It wraps any device kind and otherwise behaves exactly as it.
#pragma once

#include <atomic>
#include <memory>

#include "standins/devices/sim_device.h"

namespace qx::devsim {

struct ReportCounts {
    std::atomic<long> reports{0};
    std::atomic<long> reads{0};  // emulator ReadMemory commands (0x03)
};

class CountingDevice : public SimDevice {
public:
    CountingDevice(std::unique_ptr<SimDevice> inner, ReportCounts& counts)
        : SimDevice(inner->identity(), inner->env()), inner_(std::move(inner)), counts_(counts) {}
    const char* Kind() const override { return inner_->Kind(); }
    std::optional<std::string> HandleReport(std::string_view payload) override {
        ++counts_.reports;
        if (!payload.empty() && static_cast<uint8_t>(payload[0]) == kReadMemory) ++counts_.reads;
        return inner_->HandleReport(payload);
    }
    bool Busy() const override { return inner_->Busy(); }
    void Tick() override { inner_->Tick(); }
    // The server reads the generic settings (faults, identity) from this object: keep both.
    Status Set(std::string_view key, std::string_view value) override {
        Status s = inner_->Set(key, value);
        if (s) (void)SimDevice::Set(key, value);
        return s;
    }

private:
    static constexpr uint8_t kReadMemory = 0x03;
    std::unique_ptr<SimDevice> inner_;
    ReportCounts& counts_;
};

}  // namespace qx::devsim
