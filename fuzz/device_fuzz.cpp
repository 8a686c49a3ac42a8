// Arbitrary bytes as a device description in a throw-away installation: loading (plain or
// enciphered), the Translator's record and every configuration query must stay in bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "common/catalogue/catalogue.h"
#include "common/device/cdevice.h"
#include "common/host/recording_host.h"
#include "common/protect/protect.h"

namespace {

// A fresh installation folder per input, removed afterwards (libFuzzer ends without running
// exit handlers, so nothing may outlive one input).
class Install {
public:
    Install() : dir_(qx::TempFolder() / ("qx_device_fuzz." + std::to_string(::getpid()))) {
        qx::fs::create_directories(dir_ / "Device");
        qx::fs::create_directories(dir_ / "Pats");
    }
    ~Install() {
        std::error_code ec;
        qx::fs::remove_all(dir_, ec);
    }
    const qx::fs::path& operator()() const { return dir_; }

private:
    qx::fs::path dir_;
};

void Exercise(qx::CDevice& d) {
    qx::ChoiceSelection all;
    for (std::size_t w = 0; w < d.option.words.size(); ++w) {
        all.emplace_back();
        for (std::size_t i = 0; i < d.option.words[w].items.size(); ++i) {
            int c = d.CurrentChoice(static_cast<int>(w), static_cast<int>(i));
            all.back().push_back(c);
            (void)d.HiddenChoices(static_cast<int>(w), static_cast<int>(i), c < 0 ? 0 : c);
        }
    }
    (void)d.ComposeWords(all);
    (void)d.IsResetAddress(0);
    d.BuildChipHeader();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the form: a plain description (with the header that makes it one)
    // or the bytes as they are (read as enciphered text).
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string file = (data[0] & 1) ? "[General]\r\nFlag=IDE\r\n" + body : body;
    const Install install;
    std::ofstream(install() / "Device" / "F.dev", std::ios::binary | std::ios::trunc) << file;
    std::ofstream(install() / "Pats" / "F.NPAT", std::ios::binary | std::ios::trunc) << body.substr(0, 64);

    qx::RecordingHost host;
    qx::CDevice device;
    if (device.Load(install(), "F", host)) Exercise(device);
    auto ini = qx::OpenProtectedIni(install() / "Device" / "F.dev", qx::ProtectedKind::DeviceFile);
    if (ini) (void)qx::ReadTranslatorDevice(ini->ini, "F", data[0] & 2, &ini->ini);
    return 0;
}
