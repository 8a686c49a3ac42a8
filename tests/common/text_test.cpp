/*
 * Checks the text table behind the user interface and its helpers. Each key must appear once, with
 * both the English and the Chinese text filled. A language setting of 0 or 1 wins over the locale,
 * while -1 follows it: a zh locale picks Chinese and any other picks English. An unknown key comes
 * back wrapped as <?key?>.
 */
#include "common/text/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qx {
namespace {

TEST(Texts, EveryKeyOnceAndBothLanguagesFilled) {
    std::set<std::string> seen;
    for (const auto& e : AllTexts()) {
        EXPECT_TRUE(seen.insert(e.key).second) << "duplicate text key " << e.key;
        EXPECT_NE(std::string(e.en), "") << e.key;
        EXPECT_NE(std::string(e.zh), "") << e.key;
    }
}

TEST(Texts, LanguageChoice) {
    EXPECT_EQ(ChooseLanguage(0, "en_US.UTF-8"), Language::Chinese);
    EXPECT_EQ(ChooseLanguage(1, "zh_CN.UTF-8"), Language::English);
    EXPECT_EQ(ChooseLanguage(-1, "zh_CN.UTF-8"), Language::Chinese);
    EXPECT_EQ(ChooseLanguage(-1, "de_DE.UTF-8"), Language::English);
}

TEST(Texts, LookupAndFormat) {
    EXPECT_EQ(Text("common.error_caption", Language::English), "Error");
    EXPECT_EQ(Text("common.error_caption", Language::Chinese), "错误");
    EXPECT_EQ(Text("no.such.key"), "<?no.such.key?>");
    // Format follows printf conversions, so %04X pads 0x12 to four upper-case hex digits, 0012.
    EXPECT_EQ(Format("%s:%04X", "a", 0x12u), "a:0012");
}

}  // namespace
}  // namespace qx
