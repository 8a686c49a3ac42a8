// The per-user settings store: one INI file per program key under the user's configuration
// folder (<config>/qxtools/<key>.ini), e.g. "DEDErezuDIDE" for IDE, "RIRAvireZAZ" for Translator.
// Reads never fail (missing file or key -> default); Save reports a failed Status.
#pragma once

#include <string>
#include <string_view>

#include "common/ini/ini.h"
#include "common/platform/files.h"

namespace qx {

inline constexpr std::string_view kIdeProfileKey = "DEDErezuDIDE";
inline constexpr std::string_view kTranslatorProfileKey = "RIRAvireZAZ";

class UserProfile {
public:
    explicit UserProfile(std::string_view appKey);
    static fs::path PathFor(std::string_view appKey);

    std::string GetString(std::string_view section, std::string_view key, std::string_view def = "") const {
        return ini_.GetString(section, key, def);
    }
    int GetInt(std::string_view section, std::string_view key, int def) const {
        return ini_.GetInt(section, key, def);
    }
    void SetString(std::string_view section, std::string_view key, std::string_view value) {
        ini_.SetString(section, key, value);
    }
    void SetInt(std::string_view section, std::string_view key, long long value) { ini_.SetInt(section, key, value); }
    void DeleteKey(std::string_view section, std::string_view key) { ini_.DeleteKey(section, key); }

    Status Save() const;  // creates the folder when needed
    const fs::path& path() const { return path_; }
    IniDocument& ini() { return ini_; }

private:
    fs::path path_;
    IniDocument ini_;
};

}  // namespace qx
