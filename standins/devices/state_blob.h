// A small named-blob container for device state files: "QXSIM1\n", then per entry the name,
// a newline, the byte count in decimal, a newline and the bytes. Parse returns an empty map for
// anything that is not such a file (a damaged state file starts the device fresh).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qx::devsim {

using StateBlob = std::map<std::string, std::string>;

std::string EncodeStateBlob(const StateBlob& blob);
StateBlob ParseStateBlob(std::string_view bytes);

}  // namespace qx::devsim
