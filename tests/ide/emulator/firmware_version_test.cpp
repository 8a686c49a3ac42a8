/*
 * Checks FirmwareVersionLower, which says whether the first version is below the second, over a
 * table of pairs.
 */
#include "ide/emulator/firmware_version.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

struct VersionCase {
    const char* have;
    const char* need;
    bool lower;
};

TEST(FirmwareVersion, ComparesLevelByLevel) {
    // Levels compare as numbers, so V1.10 is above V1.9, and a missing level counts as lower.
    // Pairs with a lower-case v, and the trailing blank in "V3.0 ", give false.
    const VersionCase cases[] = {
        {"V1.2.3", "V1.2.4", true},     {"V1.2.4", "V1.2.3", false},  {"V1.10", "V1.9", false},
        {"V2.0", "V10.0", true},        {"v1.2.3", "V1.2.3", false},  {"V1.2.3", "v1.2.3", false},
        {"V1.2", "", false},            {"", "V1.0", true},           {"V1.2.10", "V1.2.9", false},
        {"V1.2.a", "V1.2.b", true},     {"1.2", "V1.3", true},        {"V1", "V1.1", true},
        {"V3.0 ", "V3.0", false},
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(FirmwareVersionLower(c.have, c.need), c.lower) << c.have << " vs " << c.need;
}

}  // namespace
}  // namespace qx
