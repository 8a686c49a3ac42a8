// Report lengths from a HID report descriptor, as the operating system's capability query
// states them: the longest input and output report in bytes, report id byte included (one byte
// is counted for it also when the device does not number its reports).
// ParseReportDescriptor returns false for a descriptor that is truncated or declares no input
// or no output report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/hid/hid_backend.h"

namespace qx {

struct ReportDescriptorInfo {
    HidReportLengths lengths;
    bool numbered = false;  // the device uses report ids
};

bool ParseReportDescriptor(const uint8_t* data, std::size_t size, ReportDescriptorInfo& info);

}  // namespace qx
