/*
 * Converts the system clock into a local calendar stamp and renders such stamps as text for the
 * output pane.
 */
#include "translator/burnfile/burn_bytes.h"

#include <chrono>
#include <ctime>

#include "common/text/text.h"

namespace qx::burn {

std::string FormatLogTime(const LocalDateTime& t) {
    return Format("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
}

LocalDateTime SystemLocalTime() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&secs, &tm);
    LocalDateTime t;
    t.year = tm.tm_year + 1900, t.month = tm.tm_mon + 1, t.day = tm.tm_mday;
    t.hour = tm.tm_hour, t.minute = tm.tm_min, t.second = tm.tm_sec;
    // The milliseconds come from the same time_point as the seconds, since to_time_t drops the
    // fraction.
    t.millisecond =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return t;
}

}  // namespace qx::burn
