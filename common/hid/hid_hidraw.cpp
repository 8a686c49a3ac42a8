// Back end "hidraw": real HID devices through hidapi on Linux hidraw nodes. Report lengths come
// from the device's report descriptor (hid_get_report_descriptor where hidapi offers it, else the
// descriptor the kernel publishes in sysfs for the hidraw node).
#include <hidapi/hidapi.h>

#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <mutex>

#include "common/hid/hid.h"
#include "common/hid/hid_backend.h"
#include "common/hid/report_descriptor.h"
#include "common/platform/files.h"

namespace qx {
namespace {

std::string Narrow(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    std::mbstate_t state{};
    char buf[8];
    for (; *text; ++text) {
        std::size_t n = std::wcrtomb(buf, *text, &state);
        if (n == static_cast<std::size_t>(-1)) out += '?';
        else out.append(buf, n);
    }
    return out;
}

bool ReadDescriptor(hid_device* dev, const std::string& path, ReportDescriptorInfo& info) {
#if HID_API_VERSION >= HID_API_MAKE_VERSION(0, 14, 0)
    unsigned char buf[HID_API_MAX_REPORT_DESCRIPTOR_SIZE];
    int n = hid_get_report_descriptor(dev, buf, sizeof buf);
    return n > 0 && ParseReportDescriptor(buf, static_cast<std::size_t>(n), info);
#else
    (void)dev;
    fs::path node(path);
    fs::path sysfs = fs::path("/sys/class/hidraw") / node.filename() / "device/report_descriptor";
    std::ifstream in(sysfs, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return in.good() || in.eof()
               ? !bytes.empty() && ParseReportDescriptor(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                         bytes.size(), info)
               : false;
#endif
}

class HidrawConnection : public HidConnection {
public:
    HidrawConnection(hid_device* dev, std::string path) : dev_(dev), path_(std::move(path)) {}
    ~HidrawConnection() override { hid_close(dev_); }

    bool ReportLengths(HidReportLengths& lengths) override {
        if (!ReadDescriptor(dev_, path_, info_)) return false;
        lengths = info_.lengths;
        return true;
    }

    uint32_t Write(const uint8_t* report, std::size_t length, uint32_t) override {
        // hidraw takes the report id byte first and strips a zero id for unnumbered devices.
        int n = hid_write(dev_, report, length);
        return n < 0 ? kHidCapsFailed : kHidOk;
    }

    uint32_t Read(uint8_t* report, std::size_t length, uint32_t timeoutMs) override {
        // Unnumbered reports arrive without their id byte; put the zero id in front.
        uint8_t* into = info_.numbered ? report : report + 1;
        std::size_t room = info_.numbered ? length : length - 1;
        int n = hid_read_timeout(dev_, into, room, static_cast<int>(timeoutMs));
        if (n < 0) return kHidCapsFailed;
        if (n == 0) return kHidTimeout;
        if (!info_.numbered) report[0] = 0;
        return kHidOk;
    }

    void FlushInput() override {
        uint8_t buf[kHidReportBufferSize];
        while (hid_read_timeout(dev_, buf, sizeof buf, 0) > 0) {
        }
    }

private:
    hid_device* dev_;
    std::string path_;
    ReportDescriptorInfo info_;
};

class Hidraw : public HidBackend {
public:
    const char* Name() const override { return "hidraw"; }

    std::vector<HidInterfaceInfo> Enumerate() override {
        std::vector<HidInterfaceInfo> list;
        if (!Init()) return list;
        hid_device_info* all = hid_enumerate(0, 0);
        for (hid_device_info* d = all; d; d = d->next) {
            HidInterfaceInfo info;
            info.backend = Name();
            info.path = d->path ? d->path : "";
            info.vendorId = d->vendor_id;
            info.productId = d->product_id;
            info.product = Narrow(d->product_string);
            info.manufacturer = Narrow(d->manufacturer_string);
            info.serial = Narrow(d->serial_number);
            list.push_back(std::move(info));
        }
        hid_free_enumeration(all);
        return list;
    }

    std::unique_ptr<HidConnection> Open(const HidInterfaceInfo& info) override {
        if (!Init()) return nullptr;
        hid_device* dev = hid_open_path(info.path.c_str());
        if (!dev) return nullptr;
        return std::make_unique<HidrawConnection>(dev, info.path);
    }

private:
    static bool Init() {
        static const bool ok = hid_init() == 0;
        return ok;
    }
};

}  // namespace

HidBackend& HidrawBackend() {
    static Hidraw backend;
    return backend;
}

}  // namespace qx
