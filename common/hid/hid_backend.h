// The platform side of the HID transport: a back end enumerates HID interfaces and opens
// byte pipes to them. Two back ends exist, chosen at run time and enumerated together:
//  - "hidraw": real devices through hidapi (hid_hidraw.cpp);
//  - "sim": devices served by qx-devsim over local sockets (hid_sim.cpp).
// $QX_HID_BACKENDS ("hidraw,sim", the default, or either alone) selects which ones are used.
// Reports handed to a connection are whole reports, report id byte first; a back end never
// looks inside the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qx {

// Report byte lengths as the device's capabilities state them (report id byte included).
struct HidReportLengths {
    std::size_t input = 0;
    std::size_t output = 0;
};

// One interface found by enumeration.
struct HidInterfaceInfo {
    std::string backend;  // "hidraw" or "sim"
    std::string path;     // back-end specific address of the interface
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string product;
    std::string manufacturer;
    std::string serial;
};

// An open interface. Results are transport result codes (hid.h).
class HidConnection {
public:
    virtual ~HidConnection() = default;
    // False when the capabilities cannot be read (or the device has gone away).
    virtual bool ReportLengths(HidReportLengths& lengths) = 0;
    virtual uint32_t Write(const uint8_t* report, std::size_t length, uint32_t timeoutMs) = 0;
    // Reads one whole input report into `report` (`length` bytes, report id first).
    virtual uint32_t Read(uint8_t* report, std::size_t length, uint32_t timeoutMs) = 0;
    // Drops every input report waiting in the queue.
    virtual void FlushInput() = 0;
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual const char* Name() const = 0;
    virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
    // Null when the interface cannot be opened.
    virtual std::unique_ptr<HidConnection> Open(const HidInterfaceInfo& info) = 0;
};

HidBackend& HidrawBackend();
HidBackend& SimBackend();
// The back ends selected by $QX_HID_BACKENDS, in enumeration order.
std::vector<HidBackend*> ActiveHidBackends();

// Every interface of the active back ends, with the report lengths read by opening it (0/0 when
// they cannot be read). For diagnostics (qxcli devices).
struct HidListedInterface {
    HidInterfaceInfo info;
    HidReportLengths lengths;
    bool opened = false;  // false: no access (permissions) or gone
    bool lengthsReadable = false;
};
std::vector<HidListedInterface> ListHidInterfaces();

}  // namespace qx
