/*
 * Reads a firmware file whole, classifies it by the start of its file name, and computes the check
 * word written after the upgrade.
 */
#include "reflash/core/firmware_image.h"

#include "common/protect/crc32.h"
#include "common/text/text.h"

namespace qx::reflash {

ImageKind ImageKindOf(const fs::path& file) {
    // Names shorter than seven characters are taken whole and never match.
    std::string head = ToUpperAscii(file.filename().string().substr(0, 7));
    if (head == "QX-LINK") return ImageKind::Emulator;
    if (head == "QX-WRIT") return ImageKind::Writer;
    return ImageKind::Unknown;
}

uint32_t DeviceKindFor(ImageKind kind) {
    switch (kind) {
        case ImageKind::Emulator: return 1;
        case ImageKind::Writer: return 0x10000;
        default: return 0;
    }
}

Result<FirmwareImage> LoadFirmwareImage(const fs::path& file) {
    auto bytes = ReadFileBytes(file);
    if (!bytes) return Result<FirmwareImage>::Fail(Text("reflash.open_failed"));
    FirmwareImage image;
    image.path = file;
    image.kind = ImageKindOf(file);
    image.bytes.assign(bytes->begin(), bytes->end());
    return image;
}

uint32_t ApplicationCheckWord(const Bytes& image, uint32_t areaLength) {
    const std::size_t words = (image.size() + 3) / 4;
    // The last word of the area is left out, since it holds the check word. With an areaLength of
    // 4096 there are 1023 words; a 10-byte image is padded to 3 words with 0xFF, and the CRC then
    // continues over 1020 erased words.
    const std::size_t areaWords = areaLength >= 4 ? (areaLength - 4) / 4 : 0;
    if (words >= areaWords) return 0;
    Bytes padded = image;
    padded.resize(words * 4, 0xFF);
    uint32_t crc = Crc32Mpeg2Words(kCrc32Mpeg2Init, padded.data(), words);
    return Crc32Mpeg2Repeat(crc, 0xFFFFFFFF, areaWords - words);
}

}  // namespace qx::reflash
