// Where the burn-file manager's settings come from:
//  - the FixedKey key: per-user profile "RIRAvireZAZ", section "BurnFile", key "FixedKey"
//    (exactly 16 characters; any other value, or none, gives the built-in default);
//  - writer-file suffix and QXW loading: CHIP.SYS section CHIPCFG;
//  - NewKey keys: the system's random source (getrandom, std::random_device as a fallback).
// Nothing here fails: unreadable settings give their defaults.
#pragma once

#include <string_view>

#include "common/platform/profile.h"
#include "common/settings/settings.h"
#include "translator/burnfile/burn_environment.h"

namespace qx::burn {

inline constexpr std::string_view kProfileSection = "BurnFile";
inline constexpr std::string_view kFixedKeyName = "FixedKey";

KeyBytes FixedKeyFrom(const UserProfile& profile);

// The environment of an installation: suffix and LoadQXW from `cfg`, the fixed key from the
// user's profile, Pats/ of the installation.
BurnEnvironment MakeBurnEnvironment(const fs::path& install, const ChipCfg& cfg);

}  // namespace qx::burn
