// The seal of the tool-chain archive: the ZIP bytes masked with ((length mod 256) XOR key byte),
// followed by the four-letter seal word and a zero byte, both masked with the key byte.
#include <cstring>

#include "common/protect/protect.h"
#include "common/protect/protect_keys.h"
#include "common/text/text.h"

namespace qx {
namespace {

constexpr std::size_t kSealSize = 5;

void MaskBytes(std::string& bytes, std::size_t count, uint8_t mask) {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ mask);
}

}  // namespace

uint8_t ArchiveKeyByte(std::string_view key) {
    std::string text = key.empty() ? ProtectionKey() : std::string(key);
    uint32_t value = kSealSeed;
    for (std::size_t i = 0; i < 8 && i < text.size(); ++i) {
        // Each character as a signed byte widened to 32 bits, with bit 7 set.
        auto widened = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
        value ^= widened | 0x80u;
    }
    return static_cast<uint8_t>(value);
}

std::string SealBytes(std::string_view zip, std::string_view key) {
    uint8_t keyByte = ArchiveKeyByte(key);
    std::string out(zip);
    MaskBytes(out, out.size(), static_cast<uint8_t>(zip.size() % 256) ^ keyByte);
    for (char c : kSealWord) out.push_back(static_cast<char>(static_cast<uint8_t>(c) ^ keyByte));
    out.push_back(static_cast<char>(keyByte));
    return out;
}

Result<std::string> UnsealBytes(std::string_view sealed, std::string_view key) {
    uint8_t keyByte = ArchiveKeyByte(key);
    if (sealed.size() < kSealSize) return Error{Text("protect.bad_seal")};
    std::string seal(sealed.substr(sealed.size() - kSealSize));
    MaskBytes(seal, kSealSize, keyByte);
    // Compared as a zero-terminated text: the word, then the terminating zero.
    if (std::memcmp(seal.c_str(), kSealWord.data(), kSealWord.size()) != 0 || seal[4] != '\0')
        return Error{Text("protect.bad_seal")};
    std::size_t length = sealed.size() - kSealSize;
    std::string zip(sealed.substr(0, length));
    MaskBytes(zip, length, static_cast<uint8_t>(length % 256) ^ keyByte);
    return zip;
}

bool UnsealArchive(const fs::path& path, std::string_view key) {
    auto sealed = ReadFileBytes(path);
    if (!sealed) return false;
    auto zip = UnsealBytes(*sealed, key);
    return zip && WriteFileAtomic(path, *zip).ok();
}

Status SealArchive(const fs::path& zipPath, const fs::path& sealedPath, std::string_view key) {
    auto zip = ReadFileBytes(zipPath);
    if (!zip) return zip.status();
    return WriteFileAtomic(sealedPath, SealBytes(*zip, key));
}

}  // namespace qx
