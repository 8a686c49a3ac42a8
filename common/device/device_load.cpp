// LoadDeviceDescription: one Device/<NAME>.dev into the device model.
#include <algorithm>

#include "common/catalogue/catalogue.h"
#include "common/device/device_reader.h"
#include "common/device/device_values.h"
#include "common/protect/protect.h"
#include "common/settings/settings.h"
#include "common/text/text.h"

namespace qx {
namespace {

// Keeps the low 8 bits of an INI integer, so 0x1A5 becomes 0xA5 and -1 becomes 0xFF.
uint8_t Byte(int v) { return static_cast<uint8_t>(v & 0xFF); }

// A catalogue name names a file inside the Device folder, never a path.
bool IsPlainName(std::string_view name) {
    // Rejects empty names, "." and "..", any slash or backslash and embedded NUL, so the joined
    // path stays inside the Device folder.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// For a plain name `path` is set before opening, so the caller can report it even when opening
// fails; a case-insensitive match wins over the exact-case path.
Result<ProtectedIni> OpenDescription(const fs::path& deviceDir, std::string_view name, std::string_view key,
                                     fs::path& path) {
    if (!IsPlainName(name)) return Result<ProtectedIni>::Fail("bad catalogue name");
    std::string file = std::string(name) + ".dev";
    path = FindCaseInsensitive(deviceDir, file).value_or(deviceDir / file);
    return OpenProtectedIni(path, ProtectedKind::DeviceFile, key);
}

void ReadPattern(const fs::path& install, CDevice& device) {
    if (device.patSize <= 0) return;  // no pattern (the previous one was dropped by Clear)
    // Looked up by catalogueName, which here is still the stem of the description file actually
    // found, not the requested name.
    auto path = FindCaseInsensitive(PatternFolder(install), device.catalogueName + ".NPAT");
    // A missing or unreadable pattern file leaves the pattern empty, so HasPattern reports false.
    if (!path) return;
    auto bytes = ReadFileBytes(*path);
    if (!bytes) return;
    // A short file leaves the rest of the pattern zero; absurd sizes are capped.
    std::size_t size = static_cast<std::size_t>(std::min(device.patSize, kMaxPatternSize));
    // PATSIZE 512 with a 300-byte file gives 512 bytes whose last 212 are zero; a 600-byte file
    // gives its first 512.
    device.pattern.assign(size, 0);
    std::copy_n(bytes->begin(), std::min(size, bytes->size()), device.pattern.begin());
}

}  // namespace

// Missing keys read as the GetInt defaults (0 for RAM and STACK starts and sizes), not as the
// struct initialisers.
void ReadGeneralAndMemory(const IniDocument& ini, CDevice& d) {
    const std::string_view g = "General";
    d.deviceName = ini.GetString(g, "Device");
    ChipIdentity& id = d.id;
    id.chipType = Byte(ini.GetInt(g, "ChipType", 2));
    id.chipNo = Byte(ini.GetInt(g, "ChipNo", 2));
    id.memType = Byte(ini.GetInt(g, "MemType", 2));
    id.cType = Byte(ini.GetInt(g, "C_Type", 0));
    d.patSize = ini.GetInt(g, "PATSIZE", 0);
    id.haveVersionCheck2 = Byte(ini.GetInt(g, "HaveVersionCheck2", 0));
    id.versionCheck2 = ini.GetString(g, "VersionCheck2");
    id.version = Byte(ini.GetInt(g, "Version", 0));
    id.resetType = Byte(ini.GetInt(g, "ResetType", 0));
    // Reset to defaults (passHidden 1, empty passwords) so a previous chip's CHIP.SYS values do
    // not survive when PassWDEn is 0.
    d.password = PasswordInfo{};
    d.password.passWDEn = Byte(ini.GetInt(g, "PassWDEn", 0));
    d.password.passWDSize = Byte(ini.GetInt(g, "PassWDSize", 0));
    id.programSet = Byte(ini.GetInt(g, "Program_set", 0));
    id.chipId = static_cast<uint16_t>(ini.GetInt(g, "ChipID", 0) & 0xFFFF);
    id.chipSeries = static_cast<uint8_t>(id.chipId & 0xFF);
    id.memId = static_cast<uint16_t>(ini.GetInt(g, "MemID", 0) & 0xFFFF);

    ReadRomSection(ini, d.rom);

    d.ram.start = ini.GetInt("RAM", "Start", 0);
    d.ram.size = ini.GetInt("RAM", "Size", 0);
    d.ram.bankL = Byte(ini.GetInt("RAM", "RAMBankL", 0));
    d.ram.bankR = Byte(ini.GetInt("RAM", "RAMBankR", 0));
    d.ram.newCCompilerSupport = Byte(ini.GetInt("RAM", "NewCCompilerSupport", 0));
    d.ram.map.clear();
    // Clamped to 0..256 lines; each line pairs token k of its PIC list with token k of its QX
    // list, so "10 11 12" against "80 81" maps 0x10 to 0x80 and 0x11 to 0x81.
    int lines = std::clamp(ini.GetInt("RAM", "RAMMatch_Count", 0), 0, kMaxRamMapLines);
    for (int l = 0; l < lines; ++l) {
        const std::string picText = ini.GetString("RAM", Format("PIC_Va1%d", l));
        const std::string qxText = ini.GetString("RAM", Format("QX_Va1%d", l));
        auto pic = SplitValueList(picText);
        auto qx = SplitValueList(qxText);
        std::size_t n = std::min({pic.size(), qx.size(), kMaxRamMapValues});
        for (std::size_t k = 0; k < n; ++k)  // a later pair replaces an earlier one
            d.ram.map[static_cast<uint16_t>(ParseHexText(pic[k]))] = static_cast<uint16_t>(ParseHexText(qx[k]));
    }

    d.stack.start = ini.GetInt("STACK", "Start", 0);
    d.stack.size = ini.GetInt("STACK", "Size", 0);

    ReadEepromSection(ini, d.eeprom);
}

void ReadRomSection(const IniDocument& ini, RomSpace& rom) {
    rom.start = ini.GetInt("ROM", "Start", 0);
    rom.size = ini.GetInt("ROM", "Size", 0);
    rom.bitWidth = ini.GetInt("ROM", "BitWidth", 0);
    rom.space = ini.GetString("ROM", "Space");
    // Zeroed first so a short list leaves the rest of the header zero; ROM_Val0..ROM_Val3 fill it
    // with one running position.
    rom.header.fill(0);
    ReadByteList(ini, "ROM", "ROM_Val", rom.header);
}

void ReadEepromSection(const IniDocument& ini, EepromSpace& e) {
    e.start = ini.GetInt("EEPROM", "Start", 0);
    e.size = ini.GetInt("EEPROM", "Size", 0);
    e.bitWidth = ini.GetInt("EEPROM", "BitWidth", 0);
    e.addressWidth = ini.GetInt("EEPROM", "AddressWidth", 16);
    e.header.fill(0);
    ReadByteList(ini, "EEPROM", "EEPROM_Val", e.header);
}

WriterBlock ReadWriterOptionBlock(const IniDocument& ini) {
    WriterBlock w;
    w.sectionId = ini.GetInt("WriterOptionValue", "Section_ID", 0);
    // Section_Size is clamped to 0..64 and fixes the byte count: unlisted bytes stay 0, extra
    // tokens are dropped, and Section_Size 100 yields 64 bytes.
    w.sectionSize = std::clamp(ini.GetInt("WriterOptionValue", "Section_Size", 0), 0, static_cast<int>(kWriterBlockMax));
    w.sectionCount = ini.GetInt("WriterOptionValue", "Section_Count", 0);
    w.bytes.assign(static_cast<std::size_t>(w.sectionSize), 0);
    ReadByteList(ini, "WriterOptionValue", "Section_Val", w.bytes);
    return w;
}

void ReadInitAndWriterBlock(const IniDocument& ini, CDevice& d) {
    d.initValue.fill(0);
    d.initValueCount = ReadByteListKey(ini, "InitValue", "Section_Val", d.initValue);
    d.writer = ReadWriterOptionBlock(ini);
}

bool LoadDeviceDescription(CDevice& device, const fs::path& install, std::string_view name, Host& host,
                           std::string_view key) {
    const fs::path deviceDir = DeviceFolder(install);
    fs::path path;
    auto file = OpenDescription(deviceDir, name, key, path);
    if (!file) {
        host.MessageBox({TextF("device.not_found", std::string(name).c_str()), Text("common.error_caption"),
                         MsgIcon::Error, MsgButtons::Ok});
        // After the message the NoDev description is tried; if that fails too, the function
        // returns false with the model untouched.
        file = OpenDescription(deviceDir, "NoDev", key, path);
    }
    if (!file) return false;
    const IniDocument& ini = file->ini;
    if (ini.GetString("General", "Flag") != "IDE") return false;  // the model stays as it was

    // Cleared only after the Flag check; every later step writes into the cleared model.
    device.Clear();
    std::string fileName = path.filename().string();
    // Strips the four-character extension from the name of the file actually found, so the
    // CHIP.SYS lookup and ReadPattern use that stem.
    device.catalogueName = fileName.substr(0, fileName.size() - 4);
    ReadGeneralAndMemory(ini, device);
    // CHIP.SYS is consulted only when PassWDEn is set; otherwise the defaults set in
    // ReadGeneralAndMemory remain.
    if (device.password.passWDEn != 0) {
        ChipPasswordSettings pw = ReadChipPasswords(install, device.catalogueName, key);
        device.password.passHidden = Byte(pw.passHidden);
        device.password.passOld = pw.passOld;
        device.password.passNew = pw.passNew;
    }
    ReadRegisterGroupTable(ini, device);
    const bool chinese = CurrentLanguage() == Language::Chinese;
    ReadOptionWords(ini, chinese, device.option);
    ReadInitAndWriterBlock(ini, device);
    // Built before the register pass, so the header is current even when that pass fails below.
    device.BuildChipHeader();

    // Register blocks come from the plain text of the description, not the INI view; without it
    // the function reports failure with all INI values already in place.
    if (file->plainText.empty()) {
        host.MessageBox({TextF("device.read_error", path.string().c_str()), Text("common.error_caption"),
                         MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    ReadRegisterBlocks(file->plainText, device.registerGroups);
    ReadPattern(install, device);
    // On success the requested name replaces the found file's stem.
    device.catalogueName = std::string(name);
    return true;
}

}  // namespace qx
