/*
 * Supplies the real burn environment: a built-in FixedKey, one read from the user's profile,
 * random NewKey keys, and the installation settings that MakeBurnEnvironment gathers.
 */
#include "translator/burnfile/burn_settings.h"

#include <sys/random.h>

#include <random>

#include "common/catalogue/catalogue.h"

namespace qx::burn {

namespace {
// 16 printable characters; any fixed value serves, since every reader takes the key from the file.
constexpr std::string_view kDefaultFixedKey = "qX7#Burn-File&Kz";
}  // namespace

KeyBytes DefaultFixedKey() {
    KeyBytes k{};
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(kDefaultFixedKey[i]);
    return k;
}

KeyBytes FixedKeyFrom(const UserProfile& profile) {
    std::string value = profile.GetString(kProfileSection, kFixedKeyName, "");
    // Only a value of exactly 16 characters is used, one byte per character; an empty or
    // differently sized value gives the default.
    if (value.size() != 16) return DefaultFixedKey();
    KeyBytes k{};
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(value[i]);
    return k;
}

KeyBytes SystemRandomKey() {
    KeyBytes k{};
    std::size_t got = 0;
    while (got < k.size()) {
        ssize_t n = getrandom(k.data() + got, k.size() - got, 0);
        // getrandom may return fewer bytes than asked, so the loop resumes where it stopped; an
        // error ends it, and any shortfall refills the whole key from std::random_device.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < k.size()) {
        std::random_device rd;
        for (auto& b : k) b = static_cast<uint8_t>(rd());
    }
    return k;
}

BurnEnvironment MakeBurnEnvironment(const fs::path& install, const ChipCfg& cfg) {
    BurnEnvironment env;
    env.suffix = cfg.writerFileSuffix;
    env.loadQxw = cfg.loadQXW == 1;
    env.fixedKey = FixedKeyFrom(UserProfile(kTranslatorProfileKey));
    env.patternFolder = PatternFolder(install);
    return env;
}

}  // namespace qx::burn
