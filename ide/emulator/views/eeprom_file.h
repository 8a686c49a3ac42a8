// EEPROM data files ("*.BIN"): the EEPROM read from the emulator saved as raw bytes in address
// order plus one zero byte, and a file's words written back into the EEPROM.
//
// SaveEepromFile returns 0, -2 when the device cannot be opened or the read fails (box "Read
// EEPROM Error!"; no file is written), or kViewRefused when the device has no EEPROM or the file
// cannot be written (box with the path; an existing file is left as it was). OpenEepromFile
// returns 0, kViewRefused when the device has no EEPROM or the file cannot be read (box with the
// path; nothing is written), -2 when the device is absent (box "Download code error5!") or the
// emulator's non-zero status byte; it stops at the first word that fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/device/cdevice.h"
#include "common/host/host.h"
#include "common/platform/files.h"
#include "ide/emulator/cemulator.h"
#include "ide/emulator/views/register_view.h"

namespace qx {

// The file dialogs' filter and default extension.
inline constexpr const char* kEepromFileFilter = "EEPRom Data (*.BIN)|*.BIN||";
inline constexpr const char* kEepromFileExtension = "*.BIN";

// The file image of the EEPROM bytes: the bytes followed by one zero byte.
std::string EepromFileImage(const std::vector<uint8_t>& eepromBytes);
// The words of a file for an EEPROM of `words` words: word k = bytes 2k (low) and 2k + 1 (high)
// when 2k is below the file length - 1, else 0.
std::vector<uint16_t> EepromWordsOfFile(std::string_view file, std::size_t words);

// Reads 2 x EEPROM Size bytes from the EEPROM (as the memory view addresses it).
int ReadEepromBytes(CEmulator& emulator, const CDevice& device, std::vector<uint8_t>& bytes);

int SaveEepromFile(CEmulator& emulator, const CDevice& device, Host& host, const fs::path& path);
int OpenEepromFile(CEmulator& emulator, const CDevice& device, Host& host, const fs::path& path);

}  // namespace qx
