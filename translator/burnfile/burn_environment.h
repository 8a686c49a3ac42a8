// What built burn files depend on besides their content: the clock (creation time stamps),
// the source of NewKey keys, the FixedKey key and the installation's settings. Tests replace
// clock and key source so that files are exact. See translator/burnfile/burn_settings.h for where
// the real values come from.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/platform/files.h"
#include "translator/burnfile/burn_bytes.h"

namespace qx::burn {

using KeyBytes = std::array<uint8_t, 16>;

// The built-in default of the FixedKey setting, and the system's random source.
KeyBytes DefaultFixedKey();
KeyBytes SystemRandomKey();

struct BurnEnvironment {
    std::function<LocalDateTime()> clock = SystemLocalTime;
    std::function<KeyBytes()> newKey = SystemRandomKey;
    KeyBytes fixedKey = DefaultFixedKey();  // the FixedKey key (a setting)
    std::string suffix = "QXP";             // CHIPCFG WriterFileSuffix
    bool loadQxw = true;                    // CHIPCFG LoadQXW
    fs::path patternFolder;                 // <install>/Pats; empty: no pattern data
};

}  // namespace qx::burn
