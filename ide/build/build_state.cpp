/*
 * Decides whether the last build is still current by comparing each source's write time with the
 * recorded one and checking that the HEX image exists.
 */
#include "ide/build/build_state.h"

#include <algorithm>

namespace qx {

bool SourceChanged(const std::string& file, const FileTimes& recordedFileTimes) {
    std::error_code ec;
    auto time = fs::last_write_time(file, ec);
    auto it = recordedFileTimes.find(file);
    // An unreadable time counts as changed, so a deleted source forces a rebuild.
    return ec || it == recordedFileTimes.end() || time > it->second;
}

bool IsBuildCurrent(const BuildInputs& in, bool lastBuildOk, const FileTimes& recordedFileTimes) {
    if (!lastBuildOk) return false;
    if (std::any_of(in.sources.begin(), in.sources.end(),
                    [&](const std::string& f) { return SourceChanged(f, recordedFileTimes); }))
        return false;
    std::error_code ec;
    return fs::is_regular_file(in.projectDir / "output" / (in.projectName + ".hex"), ec);
}

}  // namespace qx
