// Firmware version comparison for the download gate and the update reminder.
#include "ide/emulator/firmware_version.h"

#include <cstdlib>

#include "common/platform/files.h"

namespace qx {
namespace {

struct VersionParts {
    std::string major, minor, rest;
};

VersionParts Split(std::string text) {
    text = ToUpperAscii(text);
    if (text.find('V') != std::string::npos && !text.empty()) text.erase(0, 1);
    VersionParts parts;
    std::size_t dot = text.find('.');
    parts.major = text.substr(0, dot);
    if (dot == std::string::npos) return parts;
    std::string rest = text.substr(dot + 1);
    dot = rest.find('.');
    parts.minor = rest.substr(0, dot);
    if (dot != std::string::npos) parts.rest = rest.substr(dot + 1);
    return parts;
}

// The integer value of a part as atoi reads it: leading digits, 0 when there are none.
long Number(const std::string& part) { return std::strtol(part.c_str(), nullptr, 10); }

bool IsNumber(const std::string& part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool FirmwareVersionLower(const std::string& have, const std::string& need) {
    if (need.empty()) return false;
    VersionParts a = Split(have), b = Split(need);
    if (Number(a.major) != Number(b.major)) return Number(a.major) < Number(b.major);
    if (Number(a.minor) != Number(b.minor)) return Number(a.minor) < Number(b.minor);
    if (IsNumber(a.rest) && IsNumber(b.rest)) return Number(a.rest) < Number(b.rest);
    return a.rest < b.rest;
}

}  // namespace qx
