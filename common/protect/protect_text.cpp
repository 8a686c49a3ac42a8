// Enciphered INI texts: hexadecimal digits of the DES-ECB encipherment of a zero-padded text,
// and the data key in force.
#include <mutex>

#include "common/protect/des.h"
#include "common/protect/protect.h"
#include "common/protect/protect_keys.h"
#include "common/text/text.h"

namespace qx {
namespace {

std::mutex g_keyMutex;
std::string g_key(kBuiltInDataKey);

std::string KeyOrDefault(std::string_view key) { return key.empty() ? ProtectionKey() : std::string(key); }

// A digit's value: the low four bits of (code - 48) up to '@', of (code - 55) above it, so that
// lower-case digits read like upper-case ones and any other character still gives a value.
inline uint8_t DigitValue(unsigned char c) { return static_cast<uint8_t>((c <= 64 ? c - 48 : c - 55) & 0x0F); }

constexpr char kUpperDigits[] = "0123456789ABCDEF";

// Device files that start with "[General]" are plain; other device files and CHIP.SYS are not.
bool IsPlainText(std::string_view fileBytes, ProtectedKind kind) {
    return kind == ProtectedKind::DeviceFile && fileBytes.substr(0, 9) == "[General]";
}

}  // namespace

std::string ProtectionKey() {
    std::lock_guard lock(g_keyMutex);
    return g_key;
}

Status CheckProtectionKey(std::string_view key) {
    if (key.size() != 8) return Status::Fail(TextF("protect.bad_key", static_cast<int>(key.size())));
    return Status::Ok();
}

Status LoadProtectionKeySetting(const fs::path& installDir) {
    std::string key(kBuiltInDataKey);
    Status status;
    auto bin = FindCaseInsensitive(installDir, "Bin");
    auto file = bin ? FindCaseInsensitive(*bin, "QXTOOLS.INI") : std::nullopt;
    if (file) {
        auto ini = IniDocument::Load(file->string());
        if (!ini) {
            status = ini.status();
        } else if (auto value = ini->GetRaw("Protect", "DataKey")) {
            Status check = CheckProtectionKey(*value);
            if (check)
                key = *value;
            else
                status = Status::Fail(TextF("protect.key_setting", file->c_str(), check.message().c_str()));
        }
    }
    std::lock_guard lock(g_keyMutex);
    g_key = key;
    return status;
}

std::string DecodeProtectedText(std::string_view hexText, std::string_view key) {
    std::size_t size = (hexText.size() / 2) & ~std::size_t{7};  // whole blocks only
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        auto hi = static_cast<unsigned char>(hexText[2 * i]);
        auto lo = static_cast<unsigned char>(hexText[2 * i + 1]);
        bytes[i] = static_cast<char>((DigitValue(hi) << 4) | DigitValue(lo));
    }
    DesCipher::FromKeyText(KeyOrDefault(key)).DecryptEcb(reinterpret_cast<uint8_t*>(bytes.data()), size);
    std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    return bytes;
}

std::string EncodeProtectedText(std::string_view text, std::string_view key) {
    std::string bytes(text);
    bytes.resize((bytes.size() + 7) & ~std::size_t{7}, '\0');
    DesCipher::FromKeyText(KeyOrDefault(key)).EncryptEcb(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    std::string hex(2 * bytes.size(), '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        hex[2 * i] = kUpperDigits[b >> 4];
        hex[2 * i + 1] = kUpperDigits[b & 0x0F];
    }
    return hex;
}

ProtectedIni ParseProtectedIni(std::string_view fileBytes, ProtectedKind kind, std::string_view key) {
    ProtectedIni out;
    if (IsPlainText(fileBytes, kind)) {
        out.plainText = std::string(fileBytes);
    } else {
        out.plainText = DecodeProtectedText(fileBytes, key);
        out.decoded = true;
    }
    out.ini = IniDocument::Parse(out.plainText);
    return out;
}

Result<ProtectedIni> OpenProtectedIni(const fs::path& path, ProtectedKind kind, std::string_view key) {
    auto bytes = ReadFileBytes(path);
    if (!bytes) return bytes.error();
    // The decoded text and its terminating zero must fit the 2 MiB work buffer.
    Error tooLarge{TextF("protect.too_large", path.c_str())};
    if (!IsPlainText(*bytes, kind) && bytes->size() / 2 > kProtectedTextCapacity) return tooLarge;
    ProtectedIni out = ParseProtectedIni(*bytes, kind, key);
    if (out.decoded && out.plainText.size() >= kProtectedTextCapacity) return tooLarge;
    return out;
}

}  // namespace qx
