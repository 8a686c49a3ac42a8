// Configuration of qx-devsim from its command line and an optional INI file.
//
//   qx-devsim [--dir DIR] [--state DIR | --no-state] [--install DIR] [--config FILE]
//             [--device KIND[:key=value;key=value...]]...
//
// KIND: emulator, writer (ids 0483:5760 "QX-Writer" unless set), emulator+boot, writer+boot
// (the application behind its boot loader).
// The file holds a section [devsim] (Dir, State, Install) and one section per device, named
// after the device, with Kind= and any device settings as keys (vid, pid, product, report,
// chip, faults, ...). Without any device one emulator is served whose ids and product string
// are those of the installation's first IDE device entry (Bin/CHIP.SYS).
// ParseDevSimArgs fails with a message for unknown options, bad settings or unknown kinds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "standins/devices/sim_device.h"

namespace qx::devsim {

struct DeviceSpec {
    std::string kind = "emulator";
    std::string name;
    std::string settings;  // "key=value;..."
};

struct DevSimOptions {
    fs::path dir;      // the device folder
    fs::path state;    // the state folder; empty: nothing persists
    fs::path install;  // the installation folder
    std::vector<DeviceSpec> devices;
};

// `ownFolder` is the program's folder (the default installation).
Result<DevSimOptions> ParseDevSimArgs(const std::vector<std::string>& args, const fs::path& ownFolder);

// A device of the given kind with its settings applied; fails for an unknown kind or setting.
Result<std::unique_ptr<SimDevice>> MakeSimDevice(const DeviceSpec& spec, const SimEnvironment& env);

// The default state folder ($XDG_STATE_HOME/qx-devsim, else ~/.local/state/qx-devsim).
fs::path DefaultStateFolder();

}  // namespace qx::devsim
