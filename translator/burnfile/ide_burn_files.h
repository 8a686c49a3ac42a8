// The IDE's burn files, written after a successful program build into the project's output
// folder: <project>.qxw (when CreateQXW is 1 and the catalogue name has fewer than eight
// characters) and <project>.BW with the same bytes, then the writer file <project>.<suffix>.
// Each file is written atomically (temporary file + rename) and its check values are printed
// into the build list ("ChkSumQXWRom:%04X,ChkSumQXWFile:%04X",
// "ChkSum%sRom:%04X,ChkSum%sFile:%04X"). Failures (unreadable or malformed HEX image, a file that
// cannot be written) come back as a failed Result whose message names the file; nothing is printed
// then.
#pragma once

#include <string>

#include "common/device/cdevice.h"
#include "common/hex/intel_hex.h"
#include "common/host/host.h"
#include "translator/burnfile/burn_environment.h"
#include "translator/burnfile/writer_file.h"

namespace qx::burn {

struct IdeBurnRequest {
    fs::path outputFolder;       // <project folder>/output
    std::string projectName;     // the project name as stored: names the files, is the comment
    bool createQxw = true;       // CHIPCFG CreateQXW = 1
    std::string suffix = "QXP";  // CHIPCFG WriterFileSuffix
    bool readOnly = false;       // CHIPCFG ReadOnly = 1
    bool fileModifiable = true;  // the project's "The file can be modified"
    bool showChipName = false;   // the project's "Show Chip Name"
};

struct QxwImage {
    Bytes bytes;  // 80 + program bytes
    uint16_t romCheck = 0, fileCheck = 0;
};

struct IdeWriterFile {
    fs::path path;
    uint16_t romCheck = 0;   // X
    uint16_t fileCheck = 0;  // R
};

// The 16 configuration bytes of the chip header record (bytes 48-63) from the device's current
// word values, with ItemType 1 items set from their first choice and the 0x8003 rule.
std::array<uint8_t, 16> IdeConfigurationBytes(const CDevice& device);
// The QXW image of a program image (bytes at addresses past the program memory are dropped).
QxwImage BuildQxwImage(const CDevice& device, const HexImage& program);
// Reads <output>/<project>.hex, writes the .qxw and .BW files; returns the image.
Result<QxwImage> WriteQxwFiles(const CDevice& device, const IdeBurnRequest& request, Host& host);
// The writer file's bytes for a QXW image (clock and key from `env`).
WriterFileImage BuildIdeWriterFile(const CDevice& device, const QxwImage& qxw,
                                   const IdeBurnRequest& request, const BurnEnvironment& env);
// Writes <output>/<project>.<suffix>.
Result<IdeWriterFile> WriteIdeWriterFile(const CDevice& device, const QxwImage& qxw,
                                         const IdeBurnRequest& request, const BurnEnvironment& env,
                                         Host& host);

}  // namespace qx::burn
