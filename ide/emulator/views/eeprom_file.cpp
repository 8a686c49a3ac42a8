/*
 * Saves the EEPROM to a file and loads a file back into it. ReadEepromBytes reads the whole
 * EEPROM. SaveEepromFile turns those bytes into a file image with EepromFileImage and writes it
 * atomically. OpenEepromFile splits a file into little-endian words with EepromWordsOfFile and
 * writes each word at byte address 2 x (EEPROM Start + k). Each function reports its own failures
 * in a box through the host.
 */
#include "ide/emulator/views/eeprom_file.h"

#include "common/text/text.h"

namespace qx {
namespace {

void ErrorBox(Host& host, const std::string& text) { host.Error(text, Text("common.error_caption")); }

std::size_t EepromWords(const CDevice& device) {
    // A zero or negative EEPROM Size gives 0 words, which makes the read and the word list empty.
    return device.eeprom.size > 0 ? static_cast<std::size_t>(device.eeprom.size) : 0;
}

}  // namespace

std::string EepromFileImage(const std::vector<uint8_t>& eepromBytes) {
    std::string image(eepromBytes.begin(), eepromBytes.end());
    image.push_back('\0');
    return image;
}

std::vector<uint16_t> EepromWordsOfFile(std::string_view file, std::size_t words) {
    std::vector<uint16_t> out(words, 0);
    // The size > 1 test keeps size - 1 from wrapping. A 5-byte file (4 bytes plus the zero byte of
    // a saved image) gives words from bytes 0-1 and 2-3, and stops at k = 2 because 4 < 4 fails,
    // so the trailing zero is never read as data.
    for (std::size_t k = 0; k < words && file.size() > 1 && 2 * k < file.size() - 1; ++k)
        out[k] = static_cast<uint16_t>(static_cast<uint8_t>(file[2 * k]) | static_cast<uint8_t>(file[2 * k + 1]) << 8);
    return out;
}

// The same addressing as the memory view's EEPROM grid: byte address 2 x EEPROM Start, or the
// cell address for an EEPROM with 8-bit addresses.
int ReadEepromBytes(CEmulator& emulator, const CDevice& device, std::vector<uint8_t>& bytes) {
    bytes.assign(2 * EepromWords(device), 0);
    // With no cells nothing is read and the emulator is not opened.
    if (bytes.empty()) return 0;
    uint32_t address = 2 * static_cast<uint32_t>(device.eeprom.start);
    Addressing mode = Addressing::Bytes;
    // With EEPROM Start 0x10, the read starts at byte address 0x20, or at cell address 0x10 in
    // word mode for 8-bit addresses.
    if (device.eeprom.addressWidth == 8) {
        address /= 2;
        mode = Addressing::Words;
    }
    // The emulator is opened and closed here only when the caller has not already opened it, so an
    // open session stays open.
    bool mine = !emulator.IsOpen();
    if (mine && emulator.Open() != 0) return kEmuFailed;
    int rc = emulator.ReadMemory(address, bytes.data(), bytes.size(), mode);
    if (mine) emulator.Close();
    return rc == 0 ? 0 : kEmuFailed;
}

int SaveEepromFile(CEmulator& emulator, const CDevice& device, Host& host, const fs::path& path) {
    if (!device.HasEeprom()) {
        ErrorBox(host, Text("views.no_eeprom"));
        return kViewRefused;
    }
    std::vector<uint8_t> bytes;
    if (ReadEepromBytes(emulator, device, bytes) != 0) {
        ErrorBox(host, Text("views.read_eeprom_error"));
        return kEmuFailed;
    }
    // The image is written only after a successful read, so a failed read never touches the file.
    if (!WriteFileAtomic(path, EepromFileImage(bytes)).ok()) {
        ErrorBox(host, TextF("views.eeprom_file_write_error", path.string().c_str()));
        return kViewRefused;
    }
    return 0;
}

int OpenEepromFile(CEmulator& emulator, const CDevice& device, Host& host, const fs::path& path) {
    if (!device.HasEeprom()) {
        ErrorBox(host, Text("views.no_eeprom"));
        return kViewRefused;
    }
    auto file = ReadFileBytes(path);
    if (!file.ok()) {
        ErrorBox(host, TextF("views.eeprom_file_read_error", path.string().c_str()));
        return kViewRefused;
    }
    std::vector<uint16_t> words = EepromWordsOfFile(*file, EepromWords(device));
    uint32_t base = 2 * static_cast<uint32_t>(device.eeprom.start);
    // One opening for all words; when it fails, the first write shows the box.
    bool mine = !emulator.IsOpen() && emulator.Open() == 0;
    int rc = 0;
    // The loop stops at the first non-zero status, and that status is what the function returns.
    for (std::size_t k = 0; k < words.size() && rc == 0; ++k)
        rc = emulator.WriteRegisterValue(base + 2 * static_cast<uint32_t>(k), words[k], 2);
    if (mine) emulator.Close();
    return rc;
}

}  // namespace qx
