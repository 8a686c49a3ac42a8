/*
 * Checks IniDocument on one shared sample with CRLF line ends: text lookups, integer conversion,
 * the 255-character value limit, in-place edits that keep the rest of the text, section and key
 * listing, and a save-then-load round trip. Section and key names match without regard to case,
 * and the first section or key of a name wins.
 */
#include "common/ini/ini.h"

#include <gtest/gtest.h>

#include "tests/common/temp_dir.h"

namespace qx {
namespace {

// The lower-case "[general]" repeats a section and "flag=second" repeats a key, so both are
// lookup-order cases. The lines from "$REGISTER_GROUP0" on hold no '=' and are not keys, but they
// still belong to ROM, so a key added to ROM lands after them.
const char* kSample =
    "; comment\r\n"
    "[General]\r\n"
    "Flag=IDE\r\n"
    "Device = QX101 \r\n"
    "flag=second\r\n"
    "Quoted=\"a b\"\r\n"
    "[general]\r\n"
    "Other=hidden\r\n"
    "[ROM]\r\n"
    "Size=0x400\r\n"
    "Neg=-12\r\n"
    "Junk=abc\r\n"
    "Empty=\r\n"
    "$REGISTER_GROUP0\r\n"
    "A 1 2 8 0x10 0 0\r\n"
    "#REGISTER_GROUP0\r\n";

TEST(IniDocument, LookupsFollowPrivateProfileRules) {
    IniDocument ini = IniDocument::Parse(kSample);
    EXPECT_EQ(ini.GetString("GENERAL", "FLAG"), "IDE");            // case-insensitive, first wins
    EXPECT_EQ(ini.GetString("general", "device"), "QX101");        // trimmed
    EXPECT_EQ(ini.GetString("General", "Quoted"), "a b");          // quotes removed
    EXPECT_EQ(ini.GetString("General", "Other", "def"), "def");    // duplicate section ignored
    EXPECT_EQ(ini.GetString("General", "Missing", "def"), "def");
    EXPECT_EQ(ini.GetString("Nope", "Flag", "d"), "d");
}

TEST(IniDocument, Integers) {
    IniDocument ini = IniDocument::Parse(kSample);
    struct Case {
        const char* key;
        int def;
        int want;
    } cases[] = {{"Size", 7, 0x400}, {"Neg", 7, -12}, {"Junk", 7, 0}, {"Empty", 7, 7}, {"Missing", 9, 9}};
    // "0x400" is read as hex and gives 1024, and "Junk" gives 0 rather than the default. Only an
    // empty value or a missing key falls back to the default.
    for (const auto& c : cases) EXPECT_EQ(ini.GetInt("ROM", c.key, c.def), c.want) << c.key;
}

TEST(IniDocument, ValuesAreCutAt255Characters) {
    std::string longValue(400, 'x');
    // The stored value keeps all 400 characters, while GetString returns only the first 255 and
    // GetRaw returns everything.
    IniDocument ini = IniDocument::Parse("[S]\nK=" + longValue + "\n");
    EXPECT_EQ(ini.GetString("S", "K").size(), 255u);
    EXPECT_EQ(ini.GetRaw("S", "K")->size(), 400u);
}

TEST(IniDocument, WritesTouchOnlyTheirLineAndKeepLineEnds) {
    IniDocument ini = IniDocument::Parse(kSample);
    ini.SetString("general", "flag", "XYZ");  // replaces the first match, keeps the key's spelling
    ini.SetString("ROM", "New", "1");         // appended to the end of its section
    ini.SetString("Fresh", "K", "v");         // new section at the end
    std::string text = ini.ToText();
    EXPECT_NE(text.find("Flag=XYZ\r\n"), std::string::npos);
    EXPECT_NE(text.find("flag=second\r\n"), std::string::npos);
    EXPECT_NE(text.find("#REGISTER_GROUP0\r\nNew=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Fresh]\r\nK=v\r\n"), std::string::npos);
    // Parsing the written text again finds the new section through a lower-case key.
    EXPECT_EQ(IniDocument::Parse(text).GetString("Fresh", "k"), "v");

    ini.DeleteKey("General", "Flag");
    // DeleteKey removes only the first "Flag" line, so the later duplicate "flag=second" now
    // answers.
    EXPECT_EQ(ini.GetString("General", "Flag"), "second");
    ini.DeleteSection("ROM");
    EXPECT_FALSE(ini.HasKey("ROM", "Size"));
    EXPECT_TRUE(ini.HasSection("Fresh"));
}

TEST(IniDocument, SectionAndKeyListsKeepFileOrder) {
    IniDocument ini = IniDocument::Parse(kSample);
    // The repeated "[general]" section is not listed again.
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"General", "ROM"}));
    EXPECT_EQ(ini.KeysOf("rom"), (std::vector<std::string>{"Size", "Neg", "Junk", "Empty"}));
}

TEST(IniDocument, SaveAndLoadRoundTrip) {
    test::TempDir dir;
    IniDocument ini;
    ini.SetString("A", "B", "c");
    ASSERT_TRUE(ini.Save((dir.path() / "x.ini").string()).ok());
    auto back = IniDocument::Load((dir.path() / "x.ini").string());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->GetString("a", "b"), "c");
    // Loading a missing file fails instead of giving an empty document.
    EXPECT_FALSE(IniDocument::Load((dir.path() / "missing.ini").string()).ok());
}

}  // namespace
}  // namespace qx
