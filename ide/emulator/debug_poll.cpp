// The target poll's view of an emulator that does not answer.
#include <algorithm>

#include "common/platform/profile.h"
#include "ide/emulator/debug_session.h"

namespace qx {

// Counts an unanswered poll; true when the emulator is to be given up: it can no longer be
// opened (unplugged, its simulator gone), or the polls in a row or the time since the first
// of them reached the limit.
bool DebugSession::EmulatorLost(std::chrono::steady_clock::time_point pollStart) {
    if (unanswered_++ == 0) firstUnanswered_ = pollStart;
    if (!emu_.IsOpen()) {
        if (emu_.Open() != 0) return true;
        emu_.Close();
    }
    LostEmulatorLimit limit = LostLimitInForce();
    return unanswered_ >= limit.polls ||
           std::chrono::steady_clock::now() - firstUnanswered_ >= std::chrono::milliseconds(limit.ms);
}

LostEmulatorLimit DebugSession::LostLimitInForce() const {
    if (lostLimit_) return *lostLimit_;
    LostEmulatorLimit limit;
    if (profileKey_.empty()) return limit;
    UserProfile profile(profileKey_);
    limit.polls = std::max(1, profile.GetInt("Debug", "LostEmulatorPolls", limit.polls));
    limit.ms = std::max(0, profile.GetInt("Debug", "LostEmulatorMs", limit.ms));
    return limit;
}

}  // namespace qx
