// Back end "hidraw": real HID devices through hidapi on Linux hidraw nodes. Report lengths come
// from the device's report descriptor (hid_get_report_descriptor where hidapi offers it, else the
// descriptor the kernel publishes in sysfs for the hidraw node). hidapi (and the udev library it
// needs) is loaded when a program first looks for a device, not at every start.
#include <hidapi/hidapi.h>

#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>

#include "common/hid/hid.h"
#include "common/hid/hid_backend.h"
#include "common/hid/report_descriptor.h"
#include "common/platform/dynamic_library.h"
#include "common/platform/files.h"

namespace qx {
namespace {

// Converts with wcrtomb under the current C locale. Each character that cannot be converted
// becomes '?', and a null pointer gives an empty string.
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

// Entry points bound from the library at run time. All are required except get_report_descriptor,
// which may stay null.
struct HidApi {
    decltype(&::hid_init) init = nullptr;
    decltype(&::hid_enumerate) enumerate = nullptr;
    decltype(&::hid_free_enumeration) free_enumeration = nullptr;
    decltype(&::hid_open_path) open_path = nullptr;
    decltype(&::hid_close) close = nullptr;
    decltype(&::hid_write) write = nullptr;
    decltype(&::hid_read_timeout) read_timeout = nullptr;
    int (*get_report_descriptor)(hid_device*, unsigned char*, size_t) = nullptr;  // hidapi 0.14 on
};

// The library, loaded and initialised once; null when it cannot be.
const HidApi* Hid() {
    // The function-local static runs the loader once, including on failure, so a missing library
    // yields null on every later call and is not retried.
    static const HidApi* api = [] () -> const HidApi* {
        static HidApi a;
        void* library = OpenLibrary({"libhidapi-hidraw.so.0", "libhidapi-hidraw.so"});
        bool bound = BindSymbol(library, "hid_init", a.init) && BindSymbol(library, "hid_enumerate", a.enumerate) &&
                     BindSymbol(library, "hid_free_enumeration", a.free_enumeration) &&
                     BindSymbol(library, "hid_open_path", a.open_path) && BindSymbol(library, "hid_close", a.close) &&
                     BindSymbol(library, "hid_write", a.write) && BindSymbol(library, "hid_read_timeout", a.read_timeout);
        // The result is ignored. When the symbol is absent, ReadDescriptor falls back to the sysfs
        // copy of the descriptor.
        BindSymbol(library, "hid_get_report_descriptor", a.get_report_descriptor);
        // hid_init is only called when every required symbol was bound, because the "&&" stops
        // evaluation early.
        return bound && a.init() == 0 ? &a : nullptr;
    }();
    return api;
}

// Parses the descriptor into `info`. Returns false when it cannot be read or does not parse.
bool ReadDescriptor(const HidApi& hid, hid_device* dev, const std::string& path, ReportDescriptorInfo& info) {
    if (hid.get_report_descriptor) {
        unsigned char buf[4096];  // the largest descriptor HID allows
        int n = hid.get_report_descriptor(dev, buf, sizeof buf);
        return n > 0 && ParseReportDescriptor(buf, static_cast<std::size_t>(n), info);
    }
    fs::path node(path);
    // For example, path "/dev/hidraw3" reads "/sys/class/hidraw/hidraw3/device/report_descriptor".
    fs::path sysfs = fs::path("/sys/class/hidraw") / node.filename() / "device/report_descriptor";
    std::ifstream in(sysfs, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching end of file is the normal result of reading the whole file, so it counts as
    // success. An empty file still returns false.
    return in.good() || in.eof()
               ? !bytes.empty() && ParseReportDescriptor(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                         bytes.size(), info)
               : false;
}

class HidrawConnection : public HidConnection {
public:
    HidrawConnection(const HidApi& hid, hid_device* dev, std::string path) : hid_(hid), dev_(dev), path_(std::move(path)) {}
    // The connection owns dev_ and closes it when destroyed.
    ~HidrawConnection() override { hid_.close(dev_); }

    bool ReportLengths(HidReportLengths& lengths) override {
        // Read depends on info_.numbered, which is filled here. ReportLengths therefore has to
        // succeed before reports are read; otherwise Read sees the default from
        // ReportDescriptorInfo.
        if (!ReadDescriptor(hid_, dev_, path_, info_)) return false;
        lengths = info_.lengths;
        return true;
    }

    // The time-out argument is not used here.
    uint32_t Write(const uint8_t* report, std::size_t length, uint32_t) override {
        // hidraw takes the report id byte first and strips a zero id for unnumbered devices.
        int n = hid_.write(dev_, report, length);
        return n < 0 ? kHidCapsFailed : kHidOk;
    }

    uint32_t Read(uint8_t* report, std::size_t length, uint32_t timeoutMs) override {
        // Unnumbered reports arrive without their id byte; put the zero id in front.
        uint8_t* into = info_.numbered ? report : report + 1;
        // For example, with length 128 on an unnumbered device, up to 127 bytes go to report+1 and
        // report[0] is then set to 0.
        std::size_t room = info_.numbered ? length : length - 1;
        int n = hid_.read_timeout(dev_, into, room, static_cast<int>(timeoutMs));
        // A negative count is a device error and zero bytes means the wait ran out. A short
        // positive read still returns kHidOk.
        if (n < 0) return kHidCapsFailed;
        if (n == 0) return kHidTimeout;
        if (!info_.numbered) report[0] = 0;
        return kHidOk;
    }

    void FlushInput() override {
        uint8_t buf[kHidReportBufferSize];
        // A time-out of 0 returns at once when the queue is empty, so the loop ends once every
        // waiting report has been read.
        while (hid_.read_timeout(dev_, buf, sizeof buf, 0) > 0) {
        }
    }

private:
    const HidApi& hid_;
    hid_device* dev_;
    std::string path_;
    ReportDescriptorInfo info_;
};

class Hidraw : public HidBackend {
public:
    const char* Name() const override { return "hidraw"; }

    std::vector<HidInterfaceInfo> Enumerate() override {
        std::vector<HidInterfaceInfo> list;
        const HidApi* hid = Hid();
        if (!hid) return list;
        // Vendor and product 0 ask hidapi for every device. A null path is stored as an empty
        // string.
        hid_device_info* all = hid->enumerate(0, 0);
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
        hid->free_enumeration(all);
        return list;
    }

    std::unique_ptr<HidConnection> Open(const HidInterfaceInfo& info) override {
        const HidApi* hid = Hid();
        if (!hid) return nullptr;
        hid_device* dev = hid->open_path(info.path.c_str());
        if (!dev) return nullptr;
        // The connection keeps a reference to the static HidApi, which lives until the program
        // ends.
        return std::make_unique<HidrawConnection>(*hid, dev, info.path);
    }
};

}  // namespace

// A single instance, shared by every caller.
HidBackend& HidrawBackend() {
    static Hidraw backend;
    return backend;
}

}  // namespace qx
