/*
 * Tests the protected-text encoding and the readers built on it. EncodeProtectedText gives
 * upper-case hex of whole 8-byte blocks, and DecodeProtectedText reverses it under the same key,
 * cutting the text at a zero byte. OpenProtectedIni reads device and settings files into an ini in
 * memory, and LoadProtectionKeySetting picks the key from the installation folder. ProtectTest
 * supplies the temporary folder and the documents folder, which these tests check is never
 * written.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/protect/protect.h"
#include "common/protect/protect_keys.h"
#include "common/text/text.h"
#include "tests/common/protect/protect_test_util.h"

namespace qx {
namespace {

using test::ProtectTest;

TEST(ProtectedText, EncodedLengthIsWholeBlocksOfUpperCaseDigits) {
    struct Case {
        std::size_t textLength, digits;
    };
    // Each 8-byte block gives 16 digits, and a partial block is padded to a whole one. So 9 bytes
    // make two blocks, 32 digits, while empty text gives none.
    for (Case c : {Case{0, 0}, Case{1, 16}, Case{8, 16}, Case{9, 32}, Case{16, 32}, Case{17, 48}}) {
        std::string hex = EncodeProtectedText(std::string(c.textLength, 'x'));
        EXPECT_EQ(hex.size(), c.digits) << c.textLength;
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
}

TEST(ProtectedText, RoundTripCutsThePaddingAndTrailingZeroBytes) {
    std::string ini = "[CHIPCFG]\r\nName=QX8F100\r\n";
    EXPECT_EQ(DecodeProtectedText(EncodeProtectedText(ini)), ini);
    // A text whose last block ends in zero bytes decodes without them.
    EXPECT_EQ(DecodeProtectedText(EncodeProtectedText(std::string("abc\0\0\0\0\0", 8))), "abc");
    // Decoding stops at the first zero byte, not only at trailing ones, so the text after it is
    // lost.
    EXPECT_EQ(DecodeProtectedText(EncodeProtectedText(std::string("12345678\0more", 13))), "12345678");
}

TEST(ProtectedText, LowerCaseDigitsReadLikeUpperCase) {
    std::string hex = EncodeProtectedText("[General]\r\nlower=case\r\n");
    std::string lower = hex;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_NE(lower, hex);
    EXPECT_EQ(DecodeProtectedText(lower), DecodeProtectedText(hex));
}

TEST(ProtectedText, OddDigitAndPartialBlockAreIgnored) {
    std::string hex = EncodeProtectedText("sixteen bytes!!!");
    // One extra digit, or ten digits that make only a partial block, are dropped, since only whole
    // 16-digit blocks decode.
    EXPECT_EQ(DecodeProtectedText(hex + "A"), "sixteen bytes!!!");
    EXPECT_EQ(DecodeProtectedText(hex + "0123456789"), "sixteen bytes!!!");
    // Twenty digits hold one whole block, which is the first 8 bytes.
    EXPECT_EQ(DecodeProtectedText(hex.substr(0, 20)), "sixteen ");
}

TEST(ProtectedText, AnotherKeyGivesAnotherText) {
    std::string text = "[CHIPCFG]\r\nA=1\r\n";
    std::string mine = EncodeProtectedText(text, "Other#K1");
    EXPECT_NE(mine, EncodeProtectedText(text));
    EXPECT_EQ(DecodeProtectedText(mine, "Other#K1"), text);
    // Decoding under the default key yields a different string, not an error.
    EXPECT_NE(DecodeProtectedText(mine), text);
}

// Our digits, turned into bytes, decipher with OpenSSL's DES-ECB under the same key.
TEST_F(ProtectTest, OpenSslDeciphersOurText) {
    // DES is offered only through the legacy provider, so the test is skipped when that provider
    // is absent.
    if (std::system("openssl list -providers -provider legacy >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openssl with the legacy provider is not available";
    std::string text = "[CHIPCFG]\r\nVersion=1.00\r\n[USB]\r\nCount=2\r\n";  // 43 bytes: padded block
    std::string hex = EncodeProtectedText(text);
    std::string binary;
    // Turns each pair of hex digits into one byte, so OpenSSL gets the raw ciphertext.
    for (std::size_t i = 0; i < hex.size(); i += 2)
        binary.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    fs::path in = Write("cipher.bin", binary), out = tmp_.path() / "plain.bin";
    std::string keyHex;
    // The key's eight characters become the 16 hex digits that -K expects.
    for (char c : kBuiltInDataKey) keyHex += Format("%02X", static_cast<unsigned char>(c));
    std::string cmd = "openssl enc -d -des-ecb -nopad -K " + keyHex + " -provider legacy -provider default -in '" +
                      in.string() + "' -out '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // -nopad keeps the padding, so the output is the 43 text bytes followed by five zeros, up to
    // 48.
    std::string padded = text + std::string(48 - text.size(), '\0');
    EXPECT_EQ(Read(out), padded);
}

TEST_F(ProtectTest, PlainDeviceFileIsReadInPlace) {
    fs::path dev = Write("Device/QX1.dev", "[General]\r\nName=QX1\r\n");
    auto ini = OpenProtectedIni(dev, ProtectedKind::DeviceFile);
    ASSERT_TRUE(ini.ok()) << ini.message();
    // decoded false means the text was used as it stands.
    EXPECT_FALSE(ini->decoded);
    EXPECT_EQ(ini->ini.GetString("General", "Name"), "QX1");
    EXPECT_FALSE(fs::exists(docs_));  // no plain copy anywhere
}

TEST_F(ProtectTest, EncipheredFilesAreDecodedInMemory) {
    std::string text = "[General]\r\nName=QX2\r\n";
    fs::path dev = Write("Device/QX2.dev", EncodeProtectedText(text));
    auto ini = OpenProtectedIni(dev, ProtectedKind::DeviceFile);
    ASSERT_TRUE(ini.ok());
    EXPECT_TRUE(ini->decoded);
    EXPECT_EQ(ini->plainText, text);
    // Section and key names match without regard to case.
    EXPECT_EQ(ini->ini.GetString("general", "NAME"), "QX2");
    // CHIP.SYS is always deciphered, even when it looks plain: the lookups then find nothing.
    fs::path sys = Write("Bin/CHIP.SYS", text);
    auto settings = OpenProtectedIni(sys, ProtectedKind::SettingsFile);
    ASSERT_TRUE(settings.ok());
    EXPECT_TRUE(settings->decoded);
    EXPECT_EQ(settings->ini.GetString("General", "Name", "none"), "none");
    EXPECT_FALSE(fs::exists(docs_));
}

TEST_F(ProtectTest, MissingOrOversizedFilesFail) {
    EXPECT_FALSE(OpenProtectedIni(tmp_.path() / "nope.dev", ProtectedKind::DeviceFile).ok());
    // Twice the capacity plus 16 digits is more than the capacity in text bytes could need, so the
    // file is refused with a message naming 2 MiB.
    fs::path big = Write("big.SYS", std::string(2 * kProtectedTextCapacity + 16, 'A'));
    auto ini = OpenProtectedIni(big, ProtectedKind::SettingsFile);
    ASSERT_FALSE(ini.ok());
    EXPECT_NE(ini.message().find("2 MiB"), std::string::npos);
}

TEST_F(ProtectTest, KeySettingIsReadFromTheInstallation) {
    EXPECT_TRUE(LoadProtectionKeySetting(tmp_.path()).ok());  // no Bin/QXTOOLS.INI
    EXPECT_EQ(ProtectionKey(), kBuiltInDataKey);

    // An eight-character DataKey replaces the built-in key, and encoding then uses it by default.
    Write("Bin/qxtools.ini", "[Protect]\r\nDataKey=My8Chars\r\n");
    EXPECT_TRUE(LoadProtectionKeySetting(tmp_.path()).ok());
    EXPECT_EQ(ProtectionKey(), "My8Chars");
    EXPECT_EQ(DecodeProtectedText(EncodeProtectedText("abc"), "My8Chars"), "abc");

    // A five-character key is rejected, and the key falls back to the built-in one instead of
    // staying My8Chars.
    Write("Bin/qxtools.ini", "[Protect]\r\nDataKey=short\r\n");
    EXPECT_FALSE(LoadProtectionKeySetting(tmp_.path()).ok());
    EXPECT_EQ(ProtectionKey(), kBuiltInDataKey);
}

}  // namespace
}  // namespace qx
