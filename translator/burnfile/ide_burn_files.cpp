/*
 * Builds the IDE's burn files after a build: WriteQxwFiles reads the project's Intel HEX output,
 * lays it into a QXW image with BuildQxwImage and writes .qxw and .BW, then WriteIdeWriterFile
 * wraps that returned image into a writer file through BuildIdeWriterFile and AssembleWriterFile.
 * The QXW image is the only state passed between the two steps. Configuration bytes come from the
 * device's option words, and a check line is printed only after its file was written.
 */
#include "translator/burnfile/ide_burn_files.h"

#include <algorithm>

#include "common/device/device_values.h"
#include "common/device/option_rules.h"
#include "common/text/text.h"
#include "translator/burnfile/qxw_file.h"

namespace qx::burn {

namespace {

constexpr uint16_t kResetWordAddress = 0x8003;

// The value an ItemType 1 item takes: the second part of its first choice's value text.
int FirstChoiceSecondValue(const stru_ItemInfo& item) {
    // Callers must pass an item with at least one detail; IdeConfigurationBytes skips items whose
    // details are empty.
    const stru_ItemDetailInfo& c = item.details.front();
    // Without a second part the choice's plain value is used; an unparsable second part gives 0.
    if (!HasSecondPart(c.valueText)) return c.value;
    return static_cast<int>(ParseProfileNumber(PairPart(c.valueText, 1)).value_or(0));
}

// The IDE's blank word: low byte 0xFF, high byte that of the chip's blank word.
Bytes BlankWords(std::size_t size, uint16_t blank) {
    // OR with 0xFF forces the low byte to 0xFF and keeps the high byte, e.g. 0x3F00 becomes
    // 0x3FFF.
    return BlankWordImage(size, static_cast<uint16_t>(blank | 0xFF));
}

fs::path OutputFile(const IdeBurnRequest& r, const std::string& extension) {
    return r.outputFolder / (r.projectName + "." + extension);
}

// The build's products: replaced atomically, without waiting for the disk (every build, the
// up-to-date one included, writes them again from the HEX image); a file that already holds
// these bytes is left as it is.
Status WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::string_view text = AsText(bytes);
    // A file already holding these bytes is not rewritten; a missing or unreadable old file just
    // leads to a write.
    if (auto old = ReadFileBytes(path); old && *old == text) return Status::Ok();
    return WriteFileAtomic(path, text, Durability::NoSync);
}

}  // namespace

std::array<uint8_t, 16> IdeConfigurationBytes(const CDevice& device) {
    std::array<uint8_t, 16> cfg{};
    std::copy_n(device.chipHeader.begin() + kQxwConfigBytes, 16, cfg.begin());
    const OptionConfig& opt = device.option;
    for (std::size_t w = 0; w < opt.words.size() && w < kMaxOptionWords; ++w) {
        const stru_OptInfo& word = opt.words[w];
        const int d = word.address - opt.optStart;
        // Words map by their distance from optStart, e.g. optStart 0x8000 and address 0x8003 give
        // byte 3; words 16 or more away are skipped.
        if (d < 0 || d >= 16) continue;
        uint8_t v = opt.values[w];
        for (const stru_ItemInfo& item : word.items) {
            if (item.itemType != 1 || item.details.empty()) continue;
            const uint8_t mask = ItemMask(item);
            // The item's mask bits are cleared and refilled with the shifted first-choice value,
            // e.g. mask 0x0C, bitStart 2, value 3 sets bits 2 and 3; value bits outside the mask
            // are dropped.
            v = static_cast<uint8_t>((v & ~mask) |
                                     ((FirstChoiceSecondValue(item) << item.bitStart) & mask));
        }
        // memType is masked with 0xC3 first; for types 1 and 4 the word at 0x8003 loses bit 7.
        const int memType = device.id.memType & 0xC3;
        if (word.address == kResetWordAddress && (memType == 1 || memType == 4)) v &= 0x7F;
        cfg[static_cast<std::size_t>(d)] = v;
    }
    return cfg;
}

QxwImage BuildQxwImage(const CDevice& device, const HexImage& program) {
    const auto p = static_cast<std::size_t>(std::max(device.rom.size, 0)) * 2;
    QxwImage q;
    // Starts as blank words so addresses the HEX image leaves out read as blank; the chip header
    // then overwrites the start.
    q.bytes = BlankWords(kQxwHeaderSize + p, device.BlankWord());
    std::copy(device.chipHeader.begin(), device.chipHeader.end(), q.bytes.begin());
    const auto cfg = IdeConfigurationBytes(device);
    std::copy(cfg.begin(), cfg.end(), q.bytes.begin() + kQxwConfigBytes);
    // Writes stop at the program size and at 65536, e.g. rom.size 4096 gives p = 8192 and accepts
    // addresses 0 to 8191; bytes beyond are dropped.
    const uint64_t limit = std::min<uint64_t>(65536, p);
    for (const auto& [address, data] : program.segments())
        for (std::size_t i = 0; i < data.size() && address + uint64_t{i} < limit; ++i)
            q.bytes[kQxwHeaderSize + address + i] = data[i];
    StoreQxwChecks(q.bytes, device.BlankWord());
    q.romCheck = Get16(&q.bytes[28]);
    q.fileCheck = Get16(&q.bytes[30]);
    return q;
}

Result<QxwImage> WriteQxwFiles(const CDevice& device, const IdeBurnRequest& request, Host& host) {
    auto hex = ReadIntelHexFile(OutputFile(request, "hex"));
    if (!hex) return hex.error();
    QxwImage q = BuildQxwImage(device, *hex);
    // The .BW file below is written in every case; a failed write returns at once, before its own
    // check line is printed.
    if (request.createQxw && device.catalogueName.size() < 8) {
        if (Status s = WriteBytes(OutputFile(request, "qxw"), q.bytes); !s) return s.error();
        host.Output(OutputList::Build,
                    Format("ChkSumQXWRom:%04X,ChkSumQXWFile:%04X", q.romCheck, q.fileCheck));
    }
    if (Status s = WriteBytes(OutputFile(request, "BW"), q.bytes); !s) return s.error();
    return q;
}

namespace {

Bytes IdeWriterOptions(const CDevice& device, bool showChipName) {
    Bytes options(static_cast<std::size_t>(std::clamp(device.writer.sectionSize, 0, 64)), 0);
    std::copy_n(device.writer.bytes.begin(), std::min(options.size(), device.writer.bytes.size()),
                options.begin());
    // Bit 6 of the buzzer byte carries Show Chip Name; the byte's other bits are kept.
    if (options.size() > kWoBuzzer)
        options[kWoBuzzer] =
            static_cast<uint8_t>((options[kWoBuzzer] & ~0x40) | (showChipName ? 0x40 : 0));
    for (std::size_t i = kWoReserved; i < kWoReserved + 2 && i < options.size(); ++i)
        options[i] = 0;
    return options;
}

void AddImageSections(const CDevice& device, const QxwImage& qxw, std::vector<WriterSection>& s) {
    // The ROM section carries the program bytes without the 80-byte header, and its header's data
    // length is set to that count.
    const std::size_t p = qxw.bytes.size() - kQxwHeaderSize;
    HeaderBlock romHeader = device.rom.header;
    Put32(&romHeader[kHdrDataLength], static_cast<uint32_t>(p));
    s.push_back(HeaderSection(SECT_ROM, romHeader, qxw.bytes.data() + kQxwHeaderSize, p));
    if (device.HasEeprom()) {
        // The EEPROM byte count is size times bit width over 8, e.g. 256 and 8 give 256, and every
        // byte is set to the header's fill byte.
        const Bytes eeprom(
            static_cast<std::size_t>(std::max(device.eeprom.size * device.eeprom.bitWidth / 8, 0)),
            device.eeprom.header[kHdrEepromFill]);
        s.push_back(HeaderSection(SECT_EEPROM, device.eeprom.header, eeprom.data(), eeprom.size()));
    }
    Bytes option = BlankWords(
        static_cast<std::size_t>(std::max(device.option.size * device.option.bitWidth / 8, 0)),
        device.BlankWord());
    CopyClipped(option, 0, qxw.bytes.data() + kQxwConfigBytes, 16);
    s.push_back(HeaderSection(SECT_OPTION, device.option.header, option.data(), option.size()));
}

}  // namespace

WriterFileImage BuildIdeWriterFile(const CDevice& device, const QxwImage& qxw,
                                   const IdeBurnRequest& request, const BurnEnvironment& env) {
    WriterFileLayout layout;
    layout.suffix = request.suffix;
    layout.flags = static_cast<uint8_t>(
        kFlagAlways | (request.readOnly || !request.fileModifiable ? kFlagNotModifiable : 0));
    layout.created = env.clock();
    const KeyBytes key = env.newKey();
    // The new key fills layout.key from index 1; the writer file scrambles with the key from that
    // index on.
    std::copy(key.begin(), key.end(), layout.key.begin() + 1);

    auto& s = layout.sections;
    s.push_back(TextSection(SECT_COMMENT, request.projectName));
    s.push_back(TextSection(SECT_CHIP_NAME, device.catalogueName));
    s.push_back({SECT_WRITER_OPTIONS, IdeWriterOptions(device, request.showChipName)});
    AddImageSections(device, qxw, s);
    if (device.password.passWDEn) {
        s.push_back(ChipPasswordSection(SECT_OLD_CHIP_PASSWORD, device.password.passOld,
                                        device.password.passWDSize));
        s.push_back(ChipPasswordSection(SECT_NEW_CHIP_PASSWORD, device.password.passNew,
                                        device.password.passWDSize));
    }
    return AssembleWriterFile(layout);
}

Result<IdeWriterFile> WriteIdeWriterFile(const CDevice& device, const QxwImage& qxw,
                                         const IdeBurnRequest& request, const BurnEnvironment& env,
                                         Host& host) {
    WriterFileImage image = BuildIdeWriterFile(device, qxw, request, env);
    IdeWriterFile out{OutputFile(request, request.suffix), image.romCheck, image.fileCheck};
    if (Status s = WriteBytes(out.path, image.bytes); !s) return s.error();
    const char* sfx = request.suffix.c_str();
    host.Output(OutputList::Build, Format("ChkSum%sRom:%04X,ChkSum%sFile:%04X", sfx, out.romCheck,
                                          sfx, out.fileCheck));
    return out;
}

}  // namespace qx::burn
