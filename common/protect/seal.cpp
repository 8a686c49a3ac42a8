// The seal of the tool-chain archive: the ZIP bytes masked with ((length mod 256) XOR key byte),
// followed by the four-letter seal word and a zero byte, both masked with the key byte.
#include <cstring>

#include "common/protect/protect.h"
#include "common/protect/protect_keys.h"
#include "common/text/text.h"

namespace qx {

// Eight bytes at a time: archives are megabytes long.
void MaskArchiveBytes(char* data, std::size_t count, uint8_t mask) {
    const uint64_t wide = 0x0101010101010101ull * mask;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        word ^= wide;
        std::memcpy(data + i, &word, 8);
    }
    for (; i < count; ++i) data[i] = static_cast<char>(static_cast<uint8_t>(data[i]) ^ mask);
}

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
    MaskArchiveBytes(out.data(), out.size(), static_cast<uint8_t>(zip.size() % 256) ^ keyByte);
    for (char c : kSealWord) out.push_back(static_cast<char>(static_cast<uint8_t>(c) ^ keyByte));
    out.push_back(static_cast<char>(keyByte));
    return out;
}

Result<uint8_t> SealedZipMask(std::string_view tail, uint64_t sealedSize, std::string_view key) {
    uint8_t keyByte = ArchiveKeyByte(key);
    if (sealedSize < kArchiveSealSize || tail.size() < kArchiveSealSize) return Error{Text("protect.bad_seal")};
    std::string seal(tail.substr(tail.size() - kArchiveSealSize));
    MaskArchiveBytes(seal.data(), kArchiveSealSize, keyByte);
    // Compared as a zero-terminated text: the word, then the terminating zero.
    if (std::memcmp(seal.c_str(), kSealWord.data(), kSealWord.size()) != 0 || seal[4] != '\0')
        return Error{Text("protect.bad_seal")};
    return static_cast<uint8_t>(((sealedSize - kArchiveSealSize) % 256) ^ keyByte);
}

Status UnsealInPlace(std::string& bytes, std::string_view key) {
    auto mask = SealedZipMask(bytes, bytes.size(), key);
    if (!mask) return mask.status();
    std::size_t length = bytes.size() - kArchiveSealSize;
    bytes.resize(length);
    MaskArchiveBytes(bytes.data(), length, *mask);
    return Status::Ok();
}

Result<std::string> UnsealBytes(std::string_view sealed, std::string_view key) {
    std::string zip(sealed);
    if (Status s = UnsealInPlace(zip, key); !s) return s.error();
    return zip;
}

bool UnsealArchive(const fs::path& path, std::string_view key) {
    auto bytes = ReadFileBytes(path);
    return bytes && UnsealInPlace(*bytes, key) && WriteFileAtomic(path, *bytes).ok();
}

Status SealArchive(const fs::path& zipPath, const fs::path& sealedPath, std::string_view key) {
    auto zip = ReadFileBytes(zipPath);
    if (!zip) return zip.status();
    return WriteFileAtomic(sealedPath, SealBytes(*zip, key));
}

}  // namespace qx
