// The rolling-code and OS-test editors.
#include <algorithm>

#include "translator/job/burn_editors.h"
#include "translator/job/edit_job.h"

namespace qx::burn {

namespace {

struct PinCountCode {
    int pins, code;
};
// Each pin count pairs with one code, unique on both sides. The two lookups below search it in
// either direction and give 0 when nothing matches.
constexpr PinCountCode kPinCodes[] = {{28, 3}, {24, 4}, {20, 5}, {18, 6},
                                      {16, 7}, {14, 8}, {10, 9}, {8, 10}};

}  // namespace

// job.rolling holds mode and value (bytes 0 and 1), address count (2), step (3), initial value
// (4..7) and four 32-bit addresses (8..23). Mode 2 stores addresses halved, so they are doubled
// here: a stored 0x100 shows as 0x200.
RollingCodeSettings CurrentRollingCode(const BurnJob& job, const TranslatorDevice& dev) {
    RollingCodeSettings s;
    s.enabled = job.rollingOn;
    for (std::size_t i = 0; i < dev.rolling.items.size(); ++i) {
        const RollingItem& item = dev.rolling.items[i];
        // The last matching item wins; if none matches, area keeps its default.
        if (item.mode == job.rolling[0] && item.value == job.rolling[1])
            s.area = static_cast<int>(i);
    }
    s.addressCount = std::clamp<int>(job.rolling[2], 1, 4);
    s.step = job.rolling[3];
    s.initialValue = Get32(&job.rolling[4]);
    for (int i = 0; i < 4; ++i) {
        s.addresses[i] = Get32(&job.rolling[8 + 4 * i]);
        if (job.rolling[0] == 2) s.addresses[i] *= 2;
    }
    return s;
}

// The checks apply only when enabled, and only the first addressCount addresses are tested against
// the program size. Disabling clears rollingOn alone and leaves the stored bytes.
Status EditRollingCode(BurnJob& job, const TranslatorDevice& dev, const RollingCodeSettings& s,
                       const BurnEnvironment& env) {
    if (s.enabled) {
        if (s.area < 0 || s.area >= static_cast<int>(dev.rolling.items.size()))
            return Status::Fail(TextF("tr.bad_rolling_item", s.area));
        if (s.addressCount < 1 || s.addressCount > 4)
            return Status::Fail(Text("tr.bad_rolling_count"));
        if (s.step < 0 || s.step > 255) return Status::Fail(Text("tr.bad_step"));
        for (int i = 0; i < s.addressCount; ++i)
            if (s.addresses[i] >= job.program.size()) return Status::Fail(Text("tr.165"));
    }
    return EditJob(job, dev, KeyMode::NewKey, env, [&](BurnJob& j) {
        j.rollingOn = s.enabled;
        if (!s.enabled) return;
        const RollingItem& item = dev.rolling.items[static_cast<std::size_t>(s.area)];
        j.rolling[0] = static_cast<uint8_t>(item.mode);
        j.rolling[1] = static_cast<uint8_t>(item.value);
        j.rolling[2] = static_cast<uint8_t>(s.addressCount);
        j.rolling[3] = static_cast<uint8_t>(s.step);
        Put32(&j.rolling[4], s.initialValue);
        for (int i = 0; i < 4; ++i) {
            // Unused addresses are written as 0. Mode 2 halves, so an odd address 0x201 is stored
            // as 0x100 and reads back as 0x200.
            const uint32_t a = i < s.addressCount ? s.addresses[i] : 0;
            Put32(&j.rolling[8 + 4 * i], j.rolling[0] == 2 ? a / 2 : a);
        }
    });
}

int OsPinCountCode(int pinCount) {
    for (const auto& c : kPinCodes)
        if (c.pins == pinCount) return c.code;
    return 0;
}

int OsPinCountOfCode(int code) {
    for (const auto& c : kPinCodes)
        if (c.code == code) return c.pins;
    return 0;
}

OsPinSettings CurrentOsPins(const BurnJob& job) {
    return {job.osOn, OsPinCountOfCode(job.osPins[3]), Get32(&job.osPins[4])};
}

// Pin count 0 is allowed and limits pins to 28. When enabled, bit pin - 1 of the mask stands for
// that pin; with 20 pins, any set bit among 20..31 (pins 21..32) fails. osPins is zeroed first, so
// a disabled setting stores a mask of 0 but still stores the count code.
Status EditOsPins(BurnJob& job, const TranslatorDevice& dev, const OsPinSettings& s,
                  const BurnEnvironment& env) {
    if (s.pinCount != 0 && OsPinCountCode(s.pinCount) == 0)
        return Status::Fail(Text("tr.bad_pin_count"));
    const int limit = s.pinCount != 0 ? s.pinCount : 28;
    for (int pin = limit + 1; s.enabled && pin <= 32; ++pin)
        if (s.pins >> (pin - 1) & 1) return Status::Fail(TextF("tr.bad_pin", pin, limit));
    return EditJob(job, dev, KeyMode::NewKey, env, [&](BurnJob& j) {
        j.osPins.fill(0);
        j.osPins[3] = static_cast<uint8_t>(OsPinCountCode(s.pinCount));
        if (s.enabled) Put32(&j.osPins[4], s.pins);
        j.osOn = s.enabled;
    });
}

}  // namespace qx::burn
