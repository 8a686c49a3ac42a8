/*
 * Keeps one program key's user settings in <config>/qxtools/<key>.ini, loaded whole when
 * constructed and written back only by Save.
 */
#include "common/platform/profile.h"

namespace qx {

fs::path UserProfile::PathFor(std::string_view appKey) {
    return ConfigFolder() / "qxtools" / (std::string(appKey) + ".ini");
}

UserProfile::UserProfile(std::string_view appKey) : path_(PathFor(appKey)) {
    if (auto doc = IniDocument::Load(path_)) {
        ini_ = std::move(*doc);
    } else {
        // Only a profile that could not be loaded gets LF line ends.
        ini_.SetLineEnd("\n");
    }
}

Status UserProfile::Save() const {
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (ec) return Status::Fail("cannot create " + path_.parent_path().string() + ": " + ec.message());
    return ini_.Save(path_.string());
}

}  // namespace qx
