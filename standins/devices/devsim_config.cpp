// Command line, configuration file and device construction of qx-devsim.
#include "standins/devices/devsim_config.h"

#include <cstdlib>

#include "common/hid/sim_wire.h"
#include "common/ini/ini.h"
#include "common/settings/settings.h"
#include "standins/devices/boot_loader_device.h"
#include "standins/devices/emulator_device.h"
#include "standins/devices/writer_device.h"

namespace qx::devsim {
namespace {

// Splits at the first colon: "writer:vid=1;pid=2" gives kind "writer" and settings "vid=1;pid=2".
// Without a colon the whole argument is the kind and the settings stay empty. The name is left
// empty for ParseDevSimArgs to fill.
DeviceSpec ParseDeviceArg(const std::string& arg) {
    DeviceSpec spec;
    std::size_t colon = arg.find(':');
    spec.kind = arg.substr(0, colon);
    if (colon != std::string::npos) spec.settings = arg.substr(colon + 1);
    return spec;
}

Status ReadConfigFile(const fs::path& file, DevSimOptions& opts) {
    auto doc = IniDocument::Load(file.string());
    if (!doc) return Status::Fail(doc.message());
    // Dir and Install are taken only when non-empty. State is read raw, so a State key that is
    // present but empty clears the state folder and nothing persists.
    if (auto dir = doc->GetString("devsim", "Dir"); !dir.empty()) opts.dir = dir;
    if (auto state = doc->GetRaw("devsim", "State")) opts.state = *state;
    if (auto install = doc->GetString("devsim", "Install"); !install.empty()) opts.install = install;
    // Every section but [devsim] becomes a device, named after the section and of kind emulator
    // unless Kind is given. Its other keys are lowercased and joined as "key=value;".
    for (const std::string& section : doc->SectionNames()) {
        if (EqualsNoCase(section, "devsim")) continue;
        DeviceSpec spec;
        spec.name = section;
        spec.kind = doc->GetString(section, "Kind", "emulator");
        for (const std::string& key : doc->KeysOf(section))
            if (!EqualsNoCase(key, "Kind")) spec.settings += ToLowerAscii(key) + "=" + doc->GetString(section, key) + ";";
        // These devices go after any --device parsed before this --config, so the order of
        // arguments decides the device order.
        opts.devices.push_back(std::move(spec));
    }
    return Status::Ok();
}

// The emulator the installation's programs look for: its first IDE device entry.
DeviceSpec DefaultEmulator(const fs::path& install) {
    DeviceSpec spec;
    auto settings = ReadSettings(install);
    // If the settings cannot be read or list no IDE device, the spec stays a default emulator with
    // empty settings. vid and pid are written in decimal.
    if (settings && !settings->ideDevices.empty()) {
        const UsbDeviceEntry& e = settings->ideDevices.front();
        spec.settings = "vid=" + std::to_string(e.vid) + ";pid=" + std::to_string(e.pid) + ";";
        if (!e.name.empty()) spec.settings += "product=" + e.name + " Emulator;";
    }
    return spec;
}

}  // namespace

fs::path DefaultStateFolder() {
    // An unset or empty variable falls through to the next choice, and the temporary folder is the
    // last resort.
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s) return fs::path(s) / "qx-devsim";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/state/qx-devsim";
    return TempFolder() / "qx-devsim-state";
}

Result<DevSimOptions> ParseDevSimArgs(const std::vector<std::string>& args, const fs::path& ownFolder) {
    DevSimOptions opts;
    opts.dir = DevSimFolder();
    opts.state = DefaultStateFolder();
    opts.install = ownFolder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The value check happens before the value is consumed, so an option such as --dir given
        // last fails instead of reading past the end.
        bool hasValue = i + 1 < args.size();
        // Options apply in order, so a later --state undoes --no-state and a later --dir overrides
        // an earlier one or one read from a config file.
        if (a == "--no-state") opts.state.clear();
        else if ((a == "--dir" || a == "--state" || a == "--install" || a == "--config" || a == "--device") && !hasValue)
            return Result<DevSimOptions>::Fail(a + " needs a value");
        else if (a == "--dir") opts.dir = args[++i];
        else if (a == "--state") opts.state = args[++i];
        else if (a == "--install") opts.install = args[++i];
        else if (a == "--device") opts.devices.push_back(ParseDeviceArg(args[++i]));
        else if (a == "--config") {
            if (Status s = ReadConfigFile(args[++i], opts); !s) return Result<DevSimOptions>::Fail(s.message());
        } else return Result<DevSimOptions>::Fail("unknown option: " + a);
    }
    // The default emulator is added only when neither --device nor any config section gave a
    // device.
    if (opts.devices.empty()) opts.devices.push_back(DefaultEmulator(opts.install));
    for (std::size_t i = 0; i < opts.devices.size(); ++i)
        if (opts.devices[i].name.empty()) opts.devices[i].name = opts.devices[i].kind + std::to_string(i);
    return opts;
}

Result<std::unique_ptr<SimDevice>> MakeSimDevice(const DeviceSpec& spec, const SimEnvironment& env) {
    using R = Result<std::unique_ptr<SimDevice>>;
    SimIdentity identity;
    identity.name = spec.name;
    identity.serial = "QXSIM-" + spec.name;
    std::unique_ptr<SimDevice> device;
    // The prefix test covers both "writer" and "writer+boot", so both get product id 0x5760 and
    // "QX-Writer". Settings applied below can still override these.
    if (spec.kind.rfind("writer", 0) == 0) {  // the sample installation's writer entry
        identity.productId = 0x5760;
        identity.product = "QX-Writer";
    }
    if (spec.kind == "emulator") device = std::make_unique<EmulatorDevice>(identity, env);
    else if (spec.kind == "writer") device = std::make_unique<WriterDevice>(identity, env);
    else if (spec.kind == "emulator+boot") device = MakeBootLoaderDevice("emulator", identity, env);
    else if (spec.kind == "writer+boot") device = MakeBootLoaderDevice("writer", identity, env);
    else return R::Fail("unknown device kind: " + spec.kind);
    // Settings are applied after construction, and a failure is reported with the device name in
    // front.
    if (Status s = device->Apply(spec.settings); !s) return R::Fail(spec.name + ": " + s.message());
    return R(std::move(device));
}

}  // namespace qx::devsim
