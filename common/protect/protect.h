// Protected data files: enciphered INI texts (DES-ECB as hexadecimal text), the sealed
// tool-chain archive, CRC-16 and the keyed byte scrambler.
// Failures: decoding never fails (bad digits read as their low four bits, a trailing odd digit
// or partial block is ignored); OpenProtectedIni, UnsealArchive and ExtractProtectedArchive
// return a failed Result/false with nothing left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ini/ini.h"
#include "common/platform/files.h"
#include "common/platform/result.h"

namespace qx {

// The fixed values of the protection scheme (key string, seed, seal word) live in
// protect_keys.h; the key can be replaced by a setting (see ProtectionKey()).
// The 8-character DES key currently in force.
std::string ProtectionKey();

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
// is written to disk.
Result<ProtectedIni> OpenProtectedIni(const fs::path& path, ProtectedKind kind, std::string_view key = {});

bool UnsealArchive(const fs::path& path);
Status SealArchive(const fs::path& zipPath, const fs::path& sealedPath);
// Copies, unseals and extracts the archive into `target` (default: the documents folder).
bool ExtractProtectedArchive(const fs::path& archive, const fs::path& target = {});

uint16_t Crc16(const uint8_t* data, long length);
uint16_t Crc16Update(uint16_t crc, const uint8_t* data, long length);

void ScrambleBytes(const uint8_t* src, uint8_t* dst, const uint8_t key[16], uint32_t counter, std::size_t count);
void UnscrambleBytes(const uint8_t* src, uint8_t* dst, const uint8_t key[16], uint32_t counter, std::size_t count);

}  // namespace qx
