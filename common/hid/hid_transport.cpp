// Device tables, discovery, opening, framing and the result codes of the HID transport.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "common/hid/hid.h"
#include "common/hid/hid_backend.h"
#include "common/settings/settings.h"

namespace qx {
namespace {

// The product string is compared as the local 8-bit text of at most 256 bytes.
constexpr std::size_t kProductTextMax = 256;

// Builds device tables from the settings' USB entries, finds and opens a matching HID interface
// through the active back ends, and moves payloads in and out of fixed-size reports. TableOf
// copies each entry's ids, name and notice and tags every row with one kind, so
// TranslatorDeviceTable holds the writer entries first and the emulator entries after them.
// FindDevice walks the back ends in the order ActiveHidBackends gives, and their enumerations in
// turn, and keeps the first interface that Accepts and that opens with usable lengths. That
// connection lives in the entry's handle until CloseDevice resets it. SendReport and ReceiveReport
// keep byte 0 of each report for the report id, so a payload is at most one byte shorter than the
// report.
HidDeviceTable TableOf(const std::vector<UsbDeviceEntry>& entries, uint8_t kind) {
    HidDeviceTable table;
    for (const UsbDeviceEntry& e : entries) {
        _MW_HidPOD pod;
        pod.vendorId = static_cast<uint16_t>(e.vid);
        pod.productId = static_cast<uint16_t>(e.pid);
        pod.name = e.name;
        pod.notice = e.notice;
        pod.kind = kind;
        table.push_back(std::move(pod));
    }
    return table;
}

// Vendor and product ids must match exactly, and with IdsOnly or an entry without a name that is
// enough; otherwise the product string, cut to 256 bytes, must contain the name, so a name
// "Writer" accepts a product "QX Writer 2".
bool Accepts(const HidInterfaceInfo& info, const _MW_HidPOD& entry, HidMatch match) {
    if (info.vendorId != entry.vendorId || info.productId != entry.productId) return false;
    if (match == HidMatch::IdsOnly || entry.name.empty()) return true;
    std::string product = info.product.substr(0, kProductTextMax);
    return product.find(entry.name) != std::string::npos;
}

// Report lengths a transfer may use: readable and within the 128-byte report buffers.
bool UsableLengths(HidConnection& connection, HidReportLengths& lengths) {
    // The lower bound matters because SendReport and ReceiveReport allow one byte less than each
    // length for the report id.
    if (!connection.ReportLengths(lengths)) return false;
    return lengths.input >= 1 && lengths.output >= 1 && lengths.input <= kHidReportBufferSize &&
           lengths.output <= kHidReportBufferSize;
}

}  // namespace

HidDeviceTable IdeDeviceTable(const ChipSettings& settings) {
    return TableOf(settings.ideDevices, kHidKindEmulator);
}

HidDeviceTable TranslatorDeviceTable(const ChipSettings& settings) {
    HidDeviceTable table = TableOf(settings.pmDevices, kHidKindWriter);
    HidDeviceTable ide = TableOf(settings.ideDevices, kHidKindEmulator);
    table.insert(table.end(), ide.begin(), ide.end());
    return table;
}

_MW_HidPOD ReflashDevice(uint16_t vendorId, uint16_t productId) {
    _MW_HidPOD pod;
    pod.vendorId = vendorId;
    pod.productId = productId;
    pod.readTimeout = kReflashReadTimeoutMs;
    pod.writeTimeout = kReflashWriteTimeoutMs;
    return pod;
}

// An interface that matches but fails to open or gives unusable lengths is passed over and the
// search goes on; when nothing is found the entry's handle is left as it was.
bool FindDevice(_MW_HidPOD& entry, HidMatch match) {
    for (HidBackend* backend : ActiveHidBackends()) {
        for (const HidInterfaceInfo& info : backend->Enumerate()) {
            if (!Accepts(info, entry, match)) continue;
            std::unique_ptr<HidConnection> connection = backend->Open(info);
            HidReportLengths lengths;
            if (!connection || !UsableLengths(*connection, lengths)) continue;
            entry.handle = std::move(connection);
            return true;
        }
    }
    return false;
}

uint32_t OpenDevice(const HidDeviceTable& table, HidCurrentDevice& current, int kindFilter) {
    CloseDevice(current);
    for (const _MW_HidPOD& e : table) {
        if (kindFilter >= 0 && e.kind != kindFilter) continue;
        current.vendorId = e.vendorId;
        current.productId = e.productId;
        current.name = e.name;
        current.notice = e.notice;
        current.kind = e.kind;
        current.readTimeout = kHidDefaultTimeoutMs;
        current.writeTimeout = kHidDefaultTimeoutMs;
        // The first find only probes: its connection is closed and a second search must also
        // succeed, else the next entry is tried; on kHidNoDevice, current keeps the fields of the
        // last entry tried.
        if (!FindDevice(current)) continue;
        CloseDevice(current);
        if (FindDevice(current)) return kHidOk;
    }
    return kHidNoDevice;
}

uint32_t OpenReflashDevice(_MW_HidPOD& device) {
    CloseDevice(device);
    return FindDevice(device, HidMatch::IdsOnly) ? kHidOk : kHidNoDevice;
}

// Byte 0 stays zero and the whole output length is always written; with an output length of 65, n
// = 10 fills bytes 1 to 10 and leaves 11 to 64 zero, and any n above 64 fails.
uint32_t SendReport(_MW_HidPOD& device, const uint8_t* payload, std::size_t n, std::size_t* written) {
    if (!device.handle) return kHidWriteClosed;
    HidReportLengths lengths;
    if (!UsableLengths(*device.handle, lengths) || n > lengths.output - 1) return kHidCapsFailed;
    uint8_t report[kHidReportBufferSize] = {};
    if (n) std::memcpy(report + 1, payload, n);
    uint32_t rc = device.handle->Write(report, lengths.output, device.writeTimeout);
    if (rc == kHidOk && written) *written = n;
    return rc;
}

uint32_t ReceiveReport(_MW_HidPOD& device, uint8_t* buffer, std::size_t n, std::size_t* read,
                       HidReadMode mode) {
    if (!device.handle) return kHidCapsFailed;
    HidReportLengths lengths;
    if (!UsableLengths(*device.handle, lengths)) return kHidCapsFailed;
    uint8_t report[kHidReportBufferSize] = {};
    uint32_t rc = kHidTimeout;
    // A report already queued is taken by the zero-wait read; only when that read times out is the
    // input flushed before the wait of readTimeout.
    if (mode == HidReadMode::FlushWhenPending) {
        rc = device.handle->Read(report, lengths.input, 0);
        if (rc == kHidTimeout) device.handle->FlushInput();
    }
    if (rc == kHidTimeout) rc = device.handle->Read(report, lengths.input, device.readTimeout);
    if (rc != kHidOk) return rc;
    // The size check comes after the read, so a request that is too long still consumes one
    // report.
    if (n > lengths.input - 1) return kHidCapsFailed;  // the reply holds fewer bytes than asked
    if (n) std::memcpy(buffer, report + 1, n);
    if (read) *read = n;
    return kHidOk;
}

void CloseDevice(_MW_HidPOD& device) { device.handle.reset(); }

// Names are tried in the listed order, unknown names are skipped, a repeated name adds its back
// end twice, and an empty variable counts as unset.
std::vector<HidBackend*> ActiveHidBackends() {
    const char* env = std::getenv("QX_HID_BACKENDS");
    std::string list = env && *env ? env : "hidraw,sim";
    std::vector<HidBackend*> backends;
    std::stringstream ss(list);
    std::string name;
    while (std::getline(ss, name, ',')) {
        if (name == "hidraw") backends.push_back(&HidrawBackend());
        if (name == "sim") backends.push_back(&SimBackend());
    }
    return backends;
}

// Every enumerated interface is listed, including one that fails to open; its lengths are read
// without the range check of UsableLengths, and each connection closes at the end of its block.
std::vector<HidListedInterface> ListHidInterfaces() {
    std::vector<HidListedInterface> list;
    for (HidBackend* backend : ActiveHidBackends()) {
        for (const HidInterfaceInfo& info : backend->Enumerate()) {
            HidListedInterface item{info, {}, false, false};
            if (auto connection = backend->Open(info)) {
                item.opened = true;
                item.lengthsReadable = connection->ReportLengths(item.lengths);
            }
            list.push_back(std::move(item));
        }
    }
    return list;
}

}  // namespace qx
