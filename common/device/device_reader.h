// The pieces of reading one device description into a CDevice, used by LoadDeviceDescription
// and by tests. Limits the file format leaves open are clamped here:
//  - byte lists stop at their block size (64, 16 for InitValue, Section_Size for the writer
//    block); extra tokens are ignored;
//  - at most 16 configuration words, 255 items per word, 256 choices per item;
//  - a RAM-map line pairs at most 16 values, and only as many as both lists hold;
//  - at most 256 register groups; a block keeps at most Count%d registers (later lines are
//    ignored); a register line with fewer than seven fields is skipped; names are cut to
//    15 (register) and 31 (group) characters.
#pragma once

#include <string_view>

#include "common/device/cdevice.h"
#include "common/ini/ini.h"

namespace qx {

inline constexpr int kMaxOptionItems = 255;
inline constexpr int kMaxItemChoices = 256;
inline constexpr int kMaxRamMapLines = 256;
inline constexpr std::size_t kMaxRamMapValues = 16;
inline constexpr int kMaxRegisterGroups = 256;
inline constexpr int kMaxGroupRegisters = 4096;
inline constexpr int kMaxPatternSize = 1 << 20;

// Sections General (without the CHIP.SYS passwords), ROM, RAM with its map, STACK, EEPROM.
void ReadGeneralAndMemory(const IniDocument& ini, CDevice& device);
// Sections ROM (with Space) and EEPROM (with AddressWidth); shared with the burn-file manager.
void ReadRomSection(const IniDocument& ini, RomSpace& rom);
void ReadEepromSection(const IniDocument& ini, EepromSpace& eeprom);
// Section WriterOptionValue: the block of Section_Size (at most 64) bytes.
WriterBlock ReadWriterOptionBlock(const IniDocument& ini);
// Section RegisterGroups: the groups with their names and declared counts (no registers yet).
void ReadRegisterGroupTable(const IniDocument& ini, CDevice& device);
// Section Option with every Option%d_Item%d; IDE reading (OptAddr/OptInitVal hexadecimal).
void ReadOptionWords(const IniDocument& ini, bool chinese, OptionConfig& option);
// Sections InitValue and WriterOptionValue.
void ReadInitAndWriterBlock(const IniDocument& ini, CDevice& device);

// The register-group blocks of the plain text, in group order.
void ReadRegisterBlocks(std::string_view plainText, std::vector<RegisterGroup>& groups);
// One register line; false when a field is missing.
bool ParseRegisterLine(std::string_view line, _GUI_REGISTER& reg);

// One option item (section Option<w>_Item<i>). The IDE takes the first part of every pair
// text; with `translatorParts` a non-zero ItemType selects the second part (choice texts and
// values only where one exists). Shared with the burn-file manager's records.
stru_ItemInfo ReadOptionItem(const IniDocument& ini, int word, int item, bool chinese, bool translatorParts);

}  // namespace qx
