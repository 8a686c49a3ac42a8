// Firmware version texts ("V1.2.3") and how two of them compare.
#pragma once

#include <string>

namespace qx {

// True when `have` is an older firmware than `need`. Both are upper-cased; a text containing
// "V" loses its first character; each splits at its first "." into a major part and a rest, the
// rest at its first "." into a minor part and a remainder. Major parts compare as integers,
// then minor parts, then the remainders (as
// numbers when both are digits only, else as texts); `have` is lower when it is smaller at the
// first level that differs. An empty `need` or equal texts are never lower.
bool FirmwareVersionLower(const std::string& have, const std::string& need);

}  // namespace qx
