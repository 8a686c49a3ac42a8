// Loading a QXW file (or the IDE's .BW copy of it) into the job of the selected chip.
#include <algorithm>

#include "common/text/text.h"
#include "translator/burnfile/qxw_file.h"
#include "translator/job/load_lines.h"

namespace qx::burn {

namespace {

// Writes only when the writer-option block is long enough. On a shorter block the byte is skipped
// without error.
void SetWriterByte(BurnJob& job, std::size_t index, uint8_t value) {
    if (index < job.writerOptions.size()) job.writerOptions[index] = value;
}

// Header offset 28 holds a 16-bit program check and offset 30 a whole-file check. The whole-file
// check must match exactly, while the program check may match either blank word.
bool ChecksMatch(const Bytes& file, const TranslatorDevice& dev) {
    const uint16_t rom = Get16(&file[28]), whole = Get16(&file[30]);
    if (QxwFileCheck(file) != whole) return false;
    // The chip's own blank word (what the IDE computes with), or the name rule of readers
    // that have no word width at hand.
    return QxwProgramCheck(file, BlankWordOf(dev.rom.bitWidth)) == rom ||
           QxwProgramCheck(file, QxwNameRuleBlankWord(file)) == rom;
}

// Bytes 64-69: the complemented 40-bit pin field and pin-count code. False when a bit that
// stands for no chip pin is set.
bool ReadOsPins(const Bytes& file, BurnJob& job) {
    job.osPins.fill(0);
    job.osOn = false;
    // Bit 4 of byte 69 set means the file has no OS pin data. Pins stay cleared and osOn false,
    // and this still counts as success.
    if (file[69] & 0x10) return true;
    uint64_t field = 0;
    for (int i = 0; i < 5; ++i)
        field |= static_cast<uint64_t>(static_cast<uint8_t>(~file[64 + i])) << (8 * i);
    // Bits 0-11 stand for no pin, so any of them set rejects the whole field. The pins stay
    // cleared from the fill above.
    if (field & 0xFFF) return false;
    for (int k = 0; k < 28; ++k) {
        if (!(field >> (12 + k) & 1)) continue;
        // Even k counts up from pin 1 and odd k counts down from pin 28. So k=0 gives pin 1, k=1
        // pin 28, k=2 pin 2 and k=3 pin 27. Pin 28 then lands in osPins[7], bit 3.
        const int pin = k % 2 == 0 ? k / 2 + 1 : 28 - (k - 1) / 2;
        job.osPins[4 + (pin - 1) / 8] |= static_cast<uint8_t>(1u << ((pin - 1) % 8));
    }
    // The low nibble of complemented byte 69 is the pin-count code.
    job.osPins[3] = static_cast<uint8_t>(~file[69] & 0x0F);
    job.osOn = true;
    return true;
}

void ReadRollingCode(const Bytes& file, BurnJob& job) {
    job.rolling[2] = file[11];
    job.rolling[3] = file[24];
    std::copy_n(file.begin() + 20, 4, job.rolling.begin() + 4);
    // Four 16-bit words from bytes 12-19 are widened into four 32-bit slots at rolling[8..23].
    for (int i = 0; i < 4; ++i) Put32(&job.rolling[8 + 4 * i], Get16(&file[12 + 2 * i]));
    job.rollingOn = true;
}

void ReadSwitches(const Bytes& file, const TranslatorDevice& dev, BurnJob& job) {
    const uint8_t flags = file[7];
    if (flags & kQxwRolling) ReadRollingCode(file, job);
    job.verify = flags & kQxwVerify;
    job.programSwitch = flags & kQxwProgram;
    job.blankCheck = flags & kQxwBlank;
    // Bit 5 of the flag byte goes into bit 0 of the QXW option byte, and the other seven bits are
    // kept.
    if (kWoQxwBit < job.writerOptions.size())
        job.writerOptions[kWoQxwBit] =
            static_cast<uint8_t>((job.writerOptions[kWoQxwBit] & 0xFE) | ((flags >> 5) & 1));
    // Only when the low five bits of byte 79 equal 0x1D are the erase-related option bytes
    // overridden from the chip's items. A later matching item overwrites an earlier one.
    if ((file[79] & 0x1F) != 0x1D) return;
    for (const WriterOptionItem& item : dev.writerItems) {
        if (!job.programSwitch && (item.erase == 1 || item.erase == 2) && !item.choices.empty())
            SetWriterByte(job, kWoVerify, static_cast<uint8_t>(item.choices[0].value));
        if (job.programSwitch && item.erase == 1 && item.choices.size() > 1)
            SetWriterByte(job, kWoQxwErase, static_cast<uint8_t>(item.choices[1].value));
    }
}

}  // namespace

Result<BurnJob> LoadQxwFile(Bytes file, const std::string& displayPath, const BurnJob& current,
                            const LoadContext& ctx) {
    const TranslatorDevice* dev = FindChip(ctx.catalogue, current.chipName);
    if (!dev)
        return LoadFailureLine(ctx, "    " + current.chipName + Text("tr.no_chip"),
                               kErrUnknownChip);
    BurnJob job = current;
    // The current chip's program size sets the minimum file length: header plus the whole program
    // image.
    const std::size_t p = job.program.size();
    if (file.size() < p + kQxwHeaderSize)
        return LoadFailureLine(ctx, Text("tr.qxw_format"), kErrQxwFormat);
    // Descrambling runs before the checks, so both checks are computed over the descrambled bytes.
    if (file[7] & kQxwScrambled) DescrambleQxw(file);
    if (!ChecksMatch(file, *dev)) return LoadFailureLine(ctx, Text("tr.qxw_format"), kErrQxwFormat);

    std::copy_n(file.begin() + kQxwHeaderSize, p, job.program.begin());
    CopyClipped(job.option, 0, &file[kQxwConfigBytes], 16);
    // The low nibble of the header flags is cleared and the high nibble kept from the current job.
    job.headerFlags &= 0xF0;
    job.source = JobSource::QxwFile;
    // The four check bytes 28-31 are stored in the writer options starting at kWoRomCheck.
    for (std::size_t i = 0; i < 4; ++i) SetWriterByte(job, kWoRomCheck + i, file[28 + i]);
    // A pin field with a stray bit does not fail the load. It logs a reset line and the job keeps
    // no OS pins.
    if (!ReadOsPins(file, job))
        ctx.host.Output(kBurnOutput, FormatLogTime(ctx.env.clock()) + Text("tr.os_reset"));
    ReadSwitches(file, *dev, job);
    // The buzzer is read from bit 7 of its option byte after ReadSwitches. An option block too
    // short for it gives false.
    job.buzzer = job.writerOptions.size() > kWoBuzzer && (job.writerOptions[kWoBuzzer] & 0x80);
    // The writer file is built with the fixed key. A build failure is reported with the QXW format
    // error code.
    if (Status s = BuildWriterFile(job, *dev, KeyMode::FixedKey, ctx.env); !s)
        return LoadFailureLine(ctx, "    " + s.message(), kErrQxwFormat);
    ReadPatternData(job, ctx.env);
    // Cleared after the build and pattern read, so a freshly loaded job counts as unchanged.
    job.modified = false;
    LoadSucceeded(ctx, displayPath, job);
    return job;
}

}  // namespace qx::burn
