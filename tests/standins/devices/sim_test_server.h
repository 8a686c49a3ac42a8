// An in-process qx-devsim for tests: a temporary device folder (exported as $QX_DEVSIM_DIR with
// only the "sim" back end active, so no real hardware is ever touched) and a server thread.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "common/hid/sim_wire.h"
#include "standins/devices/devsim_config.h"
#include "standins/devices/sim_server.h"
#include "tests/common/temp_dir.h"

namespace qx::test {

class SimTestServer {
public:
    SimTestServer() : server_(tmp_.path() / "dev") { Activate(); }
    ~SimTestServer() { server_.Stop(); }

    // Adds a device made from a spec ("emulator", name, "key=value;...").
    void Add(const std::string& kind, const std::string& name, const std::string& settings,
             const fs::path& install = {}, const fs::path& state = {}) {
        devsim::DeviceSpec spec{kind, name, settings};
        auto device = devsim::MakeSimDevice(spec, {install, state});
        ASSERT_TRUE(device.ok()) << device.message();
        server_.Add(std::move(*device));
    }
    void Add(std::unique_ptr<devsim::SimDevice> device) { server_.Add(std::move(device)); }
    void Start() {
        Activate();
        ASSERT_TRUE(server_.StartThread().ok());
    }
    // Points the transport at this server's folder.
    void Activate() {
        ::setenv("QX_DEVSIM_DIR", (tmp_.path() / "dev").c_str(), 1);
        ::setenv("QX_HID_BACKENDS", "sim", 1);
    }
    void Stop() { server_.Stop(); }

    // Sends settings to a running device; "ok" or "error: ...".
    std::string Control(const std::string& name, const std::string& settings) {
        auto answer = SendSimControl(server_.folder() / (name + ".sock"), settings);
        return answer ? *answer : answer.message();
    }
    const fs::path& root() const { return tmp_.path(); }
    const fs::path& folder() const { return server_.folder(); }

private:
    TempDir tmp_;
    devsim::SimServer server_;
};

}  // namespace qx::test
