// qxcli chips [--translator] | settings | chip NAME: the chip catalogue, the decoded CHIP.SYS
// values and the device model of one chip.
#include <cstdio>
#include <iostream>

#include "cli/cli.h"
#include "common/catalogue/catalogue.h"
#include "common/device/cdevice.h"
#include "common/protect/protect.h"
#include "common/settings/settings.h"
#include "common/text/text.h"

namespace qx::cli {
namespace {

// Two uppercase hex digits per byte, separated by single spaces: {0x0A, 0xFF} gives "0A FF".
std::string Hex(const uint8_t* data, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += Format(i ? " %02X" : "%02X", data[i]);
    return out;
}

// One line per chip: its sizes, the number of option words, writer options and rolling-code items,
// and the three password fields as raw numbers.
void PrintTranslatorChip(const TranslatorDevice& t) {
    std::cout << Format("%-10s device=%s rom=%d words x %d bits (display %d) eeprom=%d option words=%d "
                        "writer options=%zu rolling items=%zu password=%d/%d hidden=%d\n",
                        t.catalogueName.c_str(), t.deviceName.c_str(), t.rom.size, t.rom.bitWidth, t.romBitWide,
                        t.eeprom.size, t.optWords, t.writerItems.size(), t.rolling.items.size(), t.passWDEn,
                        t.passWDSize, t.passHidden);
}

// Prints the title with the entry count, then each entry under its zero-based index with VID and
// PID as four hex digits.
void PrintDeviceTable(const char* title, const std::vector<UsbDeviceEntry>& table) {
    std::cout << title << " (" << table.size() << ")\n";
    for (std::size_t i = 0; i < table.size(); ++i)
        std::cout << Format("  %zu: VID=0x%04X PID=0x%04X Name=\"%s\" Notice=\"%s\"\n", i, table[i].vid,
                            table[i].pid, table[i].name.c_str(), table[i].notice.c_str());
}

// For each option word, prints its address, its initial value and the value the device currently
// holds. For each item in the word, prints its bit range, its number of choices and the text of
// the current choice, or "-" when CurrentChoice gives a negative index.
void PrintOptions(const CDevice& d) {
    std::cout << Format("option: %d words from 0x%04X, stored %d x %d bits, visible items %d\n", d.option.optWords,
                        d.option.optStart, d.option.size, d.option.bitWidth, d.option.visibleItems);
    for (std::size_t w = 0; w < d.option.words.size(); ++w) {
        const stru_OptInfo& word = d.option.words[w];
        std::cout << Format("  word %zu @0x%04X init 0x%02X current 0x%02X\n", w, word.address, word.initValue,
                            d.WordValue(static_cast<int>(w)));
        for (std::size_t i = 0; i < word.items.size(); ++i) {
            const stru_ItemInfo& it = word.items[i];
            int cur = d.CurrentChoice(static_cast<int>(w), static_cast<int>(i));
            std::cout << Format("    item %zu \"%s\" bits %d-%d choices %zu current %s\n", i, it.name.c_str(),
                                it.bitStart, it.bitEnd, it.details.size(),
                                cur < 0 ? "-" : it.details[static_cast<std::size_t>(cur)].text.c_str());
        }
    }
}

// Prints the loaded device model section by section in a fixed order, ending with a hex dump of
// the chip header record.
void PrintDevice(const CDevice& d) {
    std::cout << Format("chip %s (device %s)\n", d.catalogueName.c_str(), d.deviceName.c_str());
    std::cout << Format("rom: %d words at 0x%X, %d bits, space \"%s\"\n", d.rom.size, d.rom.start, d.rom.bitWidth,
                        d.rom.space.c_str());
    std::cout << Format("ram: %d bytes at 0x%X, banks %d/%d, XC8 %d, map pairs %zu\n", d.ram.size, d.ram.start,
                        d.ram.bankL, d.ram.bankR, d.ram.newCCompilerSupport, d.ram.map.size());
    std::cout << Format("stack: %d at 0x%X\n", d.stack.size, d.stack.start);
    std::cout << Format("eeprom: %d cells at 0x%X, %d bits, address width %d\n", d.eeprom.size, d.eeprom.start,
                        d.eeprom.bitWidth, d.eeprom.addressWidth);
    std::cout << Format("id: ChipType=0x%02X ChipNo=0x%02X MemType=0x%02X series=%d C_Type=%d Version=%d\n",
                        d.id.chipType, d.id.chipNo, d.id.memType, d.id.chipSeries, d.id.cType, d.id.version);
    std::cout << Format("password: enabled %d, %d characters, hidden %d\n", d.password.passWDEn,
                        d.password.passWDSize, d.password.passHidden);
    PrintOptions(d);
    std::cout << Format("writer block: id %d, %d bytes, %d items\n", d.writer.sectionId, d.writer.sectionSize,
                        d.writer.sectionCount);
    for (const RegisterGroup& g : d.registerGroups)
        std::cout << Format("register group \"%s\": %zu of %d registers\n", g.name.c_str(), g.registers.size(), g.count);
    std::cout << Format("pattern: %d bytes declared, %zu loaded\n", d.patSize, d.pattern.size());
    std::cout << "chip header record:\n";
    // Sixteen bytes per row, each row prefixed with its offset as two hex digits, so the second
    // row begins "  10: ".
    for (std::size_t row = 0; row < kChipHeaderSize; row += 16)
        std::cout << Format("  %02zX: ", row) << Hex(d.chipHeader.data() + row, 16) << '\n';
}

}  // namespace

// Without --translator this only lists the catalogue names. With it, CHIP.SYS is opened with the
// key; if it cannot be opened the translator catalogue is still scanned with no settings and no
// error. The chip that would be selected is printed last.
int CmdChips(Context& ctx, std::vector<std::string>& args) {
    bool translator = TakeFlag(args, "--translator");
    std::string key = TakeOption(args, "--key").value_or("");
    if (!args.empty()) return Usage("qxcli chips [--translator] [--key KEY]");
    fs::path deviceDir = DeviceFolder(ctx.install);
    // Both forms read the Device folder of the installation, so its absence fails before any scan.
    if (!fs::is_directory(deviceDir)) return Fail("no Device folder in " + ctx.install.string());
    if (!translator) {
        for (const std::string& name : ScanCatalogue(deviceDir, key)) std::cout << name << '\n';
        return 0;
    }
    auto chipSys = OpenProtectedIni(ChipSysPath(ctx.install), ProtectedKind::SettingsFile, key);
    TranslatorCatalogue catalogue = ScanTranslatorCatalogue(deviceDir, CurrentLanguage() == Language::Chinese,
                                                            chipSys ? &chipSys->ini : nullptr, key);
    for (const auto& [name, record] : catalogue) PrintTranslatorChip(record);
    std::cout << "selected: " << SelectLastChip(ctx.install, catalogue) << '\n';
    return 0;
}

// Prints the decoded settings values and both USB device tables. For the password file it shows
// only whether one is set, never its value.
int CmdSettings(Context& ctx, std::vector<std::string>& args) {
    std::string key = TakeOption(args, "--key").value_or("");
    if (!args.empty()) return Usage("qxcli settings [--key KEY]");
    auto settings = ReadSettings(ctx.install, key);
    if (!settings) return Fail(settings.message());
    const ChipCfg& c = settings->cfg;
    // Flags are printed as numbers and the writer file suffix as text.
    std::cout << Format("CreateQXW=%d\nLoadQXW=%d\nPassCFGFile=%s\nWriterFileSuffix=%s\nReadOnly=%d\nFWUPDATANOTICE=%d\n",
                        c.createQXW, c.loadQXW, c.passCFGFile.empty() ? "(none)" : "(set)", c.writerFileSuffix.c_str(),
                        c.readOnly, c.fwUpdateNotice);
    PrintDeviceTable("IDE devices", settings->ideDevices);
    PrintDeviceTable("PM devices", settings->pmDevices);
    return 0;
}

// The catalogue check runs only with the default key. Load is then given the key, and a failed
// load returns an error before anything is printed.
int CmdChip(Context& ctx, std::vector<std::string>& args) {
    std::string key = TakeOption(args, "--key").value_or("");
    if (args.size() != 1) return Usage("qxcli chip NAME [--key KEY]");
    if (key.empty())  // with another key the catalogue would be read with the wrong one
        if (int rc = CheckCatalogueChip(ctx, args[0])) return rc;
    CDevice device;
    if (!device.Load(ctx.install, args[0], ctx.host, key)) return Fail("cannot load chip " + args[0]);
    PrintDevice(device);
    return 0;
}

}  // namespace qx::cli
