// Protected data files: enciphered INI texts (DES-ECB as hexadecimal text), the sealed
// tool-chain archive, CRC-16 and the keyed byte scrambler.
// Failures: decoding never fails (bad digits read as their low four bits, a trailing odd digit
// or partial block is ignored); OpenProtectedIni, UnsealArchive and ExtractProtectedArchive
// return a failed Result/false with nothing left behind.
// The `key` parameters default to ProtectionKey(); a key is used by its first eight characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini/ini.h"
#include "common/platform/files.h"
#include "common/platform/result.h"

namespace qx {

// Decoded texts hold at most this many bytes including their terminating zero.
inline constexpr std::size_t kProtectedTextCapacity = 2097152;

// The fixed values of the protection scheme (key string, seed, seal word) live in
// protect_keys.h; the key can be replaced by a setting (see ProtectionKey()).
// The 8-character DES key currently in force.
std::string ProtectionKey();
// Reads [Protect] DataKey from <installDir>/Bin/QXTOOLS.INI and puts it in force; a missing
// file or key keeps the built-in key. A key that is not 8 characters is refused (failed
// Status; the built-in key stays in force). Programs call this once at start-up.
Status LoadProtectionKeySetting(const fs::path& installDir);
// Checks a key given by the user (a setting or a command-line option): exactly 8 characters.
Status CheckProtectionKey(std::string_view key);

std::string DecodeProtectedText(std::string_view hexText, std::string_view key = {});
std::string EncodeProtectedText(std::string_view text, std::string_view key = {});

enum class ProtectedKind { DeviceFile, SettingsFile };
struct ProtectedIni {
    IniDocument ini;
    std::string plainText;  // the decoded (or plain) INI text, for callers that read raw lines
    bool decoded = false;   // true when the file was enciphered
};
// Reads a file that may be enciphered: a device file starting with "[General]" is plain, any
// other device file and CHIP.SYS are enciphered. The decoded text is parsed in memory; nothing
// is written to disk. An enciphered file whose decoded text would exceed the capacity fails.
Result<ProtectedIni> OpenProtectedIni(const fs::path& path, ProtectedKind kind, std::string_view key = {});
// The same rule applied to file content already in memory (never fails).
ProtectedIni ParseProtectedIni(std::string_view fileBytes, ProtectedKind kind, std::string_view key = {});

// The one-byte mask of sealed archives, derived from the key and the fixed seed.
uint8_t ArchiveKeyByte(std::string_view key = {});
// Sealed archive bytes <-> ZIP bytes. UnsealBytes fails when the seal does not match.
std::string SealBytes(std::string_view zip, std::string_view key = {});
Result<std::string> UnsealBytes(std::string_view sealed, std::string_view key = {});
// The same in place: `bytes` becomes the ZIP bytes; a bad seal leaves them unchanged.
Status UnsealInPlace(std::string& bytes, std::string_view key = {});
// The byte every ZIP byte of a sealed archive of `sealedSize` bytes is masked with, from the
// archive's last bytes (`tail` ends where the archive ends); fails when the seal does not match.
Result<uint8_t> SealedZipMask(std::string_view tail, uint64_t sealedSize, std::string_view key = {});
// XORs `count` bytes with `mask` (sealing and unsealing).
void MaskArchiveBytes(char* data, std::size_t count, uint8_t mask);
// The size of the seal that follows the ZIP bytes.
inline constexpr std::size_t kArchiveSealSize = 5;

// Checks and removes the seal of a file in place; a file whose seal does not match is left
// byte for byte unchanged.
bool UnsealArchive(const fs::path& path, std::string_view key = {});
Status SealArchive(const fs::path& zipPath, const fs::path& sealedPath, std::string_view key = {});
// Zips the contents of `dir` (entry names relative to `dir`, '/' separated, sorted, executable
// bits kept, stored without compression) and writes the sealed archive to `sealedPath`
// atomically.
Status PackSealedArchive(const fs::path& dir, const fs::path& sealedPath, std::string_view key = {});
// Bounds of one extraction: an entry or the whole archive unpacking to more bytes, or more
// entries than this, fails (a crafted archive can inflate a few kilobytes into gigabytes).
struct ArchiveLimits {
    uint64_t entryBytes = 64ull << 20;
    uint64_t totalBytes = 256ull << 20;
    uint64_t entries = 16384;
};
// Unseals the archive in memory and extracts every entry into `target` (default: the
// documents folder); nothing else is written there. Entries whose names are absolute or climb
// out with ".." fail the whole extraction before anything is written; an entry that cannot
// be extracted leaves no file of its own behind. Nothing is written through a symbolic link
// below `target`: an entry whose path meets one fails.
bool ExtractProtectedArchive(const fs::path& archive, const fs::path& target = {});
// The entries an extraction leaves out: those whose name inside the archive starts with one of
// `skippedPrefixes` (compared with '/' for either separator and without regard to case, as
// archive names are; "mcu/sdcc/" leaves out that folder and everything below it). Every
// entry's name is still checked; the limits apply to what is written.
struct ArchiveEntryFilter {
    std::vector<std::string> skippedPrefixes;
    bool Takes(std::string_view entryName) const;
};
// The same, with the reason of a failure, a key of the caller's and the entries to leave out.
Status ExtractProtectedArchiveStatus(const fs::path& archive, const fs::path& target = {},
                                     std::string_view key = {}, const ArchiveLimits& limits = {},
                                     const ArchiveEntryFilter& filter = {});

uint16_t Crc16(const uint8_t* data, long length);
uint16_t Crc16Update(uint16_t crc, const uint8_t* data, long length);

void ScrambleBytes(const uint8_t* src, uint8_t* dst, const uint8_t key[16], uint32_t counter, std::size_t count);
void UnscrambleBytes(const uint8_t* src, uint8_t* dst, const uint8_t key[16], uint32_t counter, std::size_t count);

}  // namespace qx
