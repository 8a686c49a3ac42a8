// Settings shared by every simulated device: identity and the generic faults.
#include "standins/devices/sim_device.h"

#include <algorithm>
#include <map>

namespace qx::devsim {
namespace {

// A trailing CR is stripped as well as spaces and tabs, so values from CRLF files compare cleanly.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Base 0 accepts decimal, 0x hex and leading-0 octal, and a minus sign. The whole trimmed text
// must be consumed, so "12abc" fails. Out-of-range or non-numeric text makes stoll throw, which
// becomes nullopt.
std::optional<long long> ParseSimNumber(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    std::string digits(text);
    std::size_t used = 0;
    try {
        long long v = std::stoll(digits, &used, 0);
        if (used != digits.size()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

namespace {

using FaultSetter = void (*)(SimFaults&, long long);

// The generic faults, each set from one number.
const std::map<std::string_view, FaultSetter>& FaultSetters() {
    // The keys are views of string literals, which live for the whole program. Flag faults treat
    // any nonzero number as on, and delay_ms clamps negative numbers to 0.
    static const std::map<std::string_view, FaultSetter> setters = {
        {"absent", [](SimFaults& f, long long v) { f.absent = v != 0; }},
        {"nocaps", [](SimFaults& f, long long v) { f.noCaps = v != 0; }},
        {"noreply", [](SimFaults& f, long long v) { f.noReply = v != 0; }},
        {"noreply_cmd", [](SimFaults& f, long long v) { f.noReplyCommand = static_cast<int>(v); }},
        {"delay_ms", [](SimFaults& f, long long v) { f.replyDelayMs = static_cast<uint32_t>(std::max(0LL, v)); }},
        {"disconnect_after", [](SimFaults& f, long long v) { f.disconnectAfter = static_cast<int>(v); }},
    };
    return setters;
}

Status BadValue(std::string_view key, std::string_view value) {
    return Status::Fail("bad value for " + std::string(key) + ": " + std::string(value));
}

}  // namespace

Status SimDevice::Set(std::string_view key, std::string_view value) {
    auto number = ParseSimNumber(value);
    auto length = [&](std::size_t& into) {
        // The report lengths are limited to 2..4096 bytes, with the report id byte included.
        if (!number || *number < 2 || *number > 4096) return BadValue(key, value);
        into = static_cast<std::size_t>(*number);
        return Status::Ok();
    };
    if (key == "product") identity_.product = value;
    else if (key == "manufacturer") identity_.manufacturer = value;
    else if (key == "serial") identity_.serial = value;
    else if (key == "vid" || key == "pid") {
        if (!number || *number < 0 || *number > 0xFFFF) return BadValue(key, value);
        (key == "vid" ? identity_.vendorId : identity_.productId) = static_cast<uint16_t>(*number);
    } else if (key == "report") {
        // "report" sets the input and output lengths together; on a bad value neither changes.
        if (Status s = length(identity_.inputLength); !s) return s;
        identity_.outputLength = identity_.inputLength;
    } else if (key == "reply_us") {
        if (!number || *number < 0 || *number > 10'000'000) return BadValue(key, value);
        identity_.replyLatencyUs = static_cast<uint32_t>(*number);
    } else if (key == "link_us") {
        if (!number || *number < 0 || *number > 1'000'000) return BadValue(key, value);
        identity_.linkIntervalUs = static_cast<uint32_t>(*number);
    } else if (key == "input_report") return length(identity_.inputLength);
    else if (key == "output_report") return length(identity_.outputLength);
    else {
        auto it = FaultSetters().find(key);
        // An unknown key fails before its value is looked at.
        if (it == FaultSetters().end()) return Status::Fail("unknown setting: " + std::string(key));
        if (!number) return BadValue(key, value);
        it->second(faults_, *number);
    }
    return Status::Ok();
}

// Items are split on ';' and empty items are skipped, so ";;" or a trailing ';' is fine. Only the
// first '=' splits an item, so a value may contain '='. Items applied before a failure stay
// applied.
Status SimDevice::Apply(std::string_view settings) {
    while (!settings.empty()) {
        std::size_t end = settings.find(';');
        std::string_view item = Trim(settings.substr(0, end));
        // With no ';' left, this item is the last.
        settings = end == std::string_view::npos ? std::string_view() : settings.substr(end + 1);
        if (item.empty()) continue;
        std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) return Status::Fail("expected key=value: " + std::string(item));
        if (Status s = Set(Trim(item.substr(0, eq)), Trim(item.substr(eq + 1))); !s) return s;
    }
    return Status::Ok();
}

}  // namespace qx::devsim
