// A firmware image for the boot loader: the whole file, its kind from the file name, and the
// check value the upgrade writes into the last word of the flash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/platform/files.h"
#include "common/platform/result.h"

namespace qx::reflash {

using Bytes = std::vector<uint8_t>;

// The first seven characters of the file name, upper-cased: "QX-LINK" an emulator image,
// "QX-WRIT" a writer image, anything else an image of unknown kind (not checked).
enum class ImageKind { Emulator, Writer, Unknown };
ImageKind ImageKindOf(const fs::path& file);
// The device kind a boot loader reports for an image kind (0 for Unknown).
uint32_t DeviceKindFor(ImageKind kind);

struct FirmwareImage {
    fs::path path;
    ImageKind kind = ImageKind::Unknown;
    Bytes bytes;
};
// Reads the whole file; fails with "打开Bin错误" when it cannot be read.
Result<FirmwareImage> LoadFirmwareImage(const fs::path& file);

// The check word for an application area of `areaLength` bytes: CRC-32/MPEG-2 of the image as
// little-endian words (the last one padded with 0xFF, erased flash), continued over erased words
// up to the word before the last of the area; 0 when the image has no fewer words than that.
uint32_t ApplicationCheckWord(const Bytes& image, uint32_t areaLength);

}  // namespace qx::reflash
