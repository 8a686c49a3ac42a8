// Area, BIN and HEX fills of the program or EEPROM image.
#include "common/hex/intel_hex.h"
#include "translator/job/burn_editors.h"
#include "translator/job/edit_job.h"

namespace qx::burn {

namespace {

// Returns a reference into the job passed in. Inside EditJob's change this is the copy, so the
// live job stays untouched until the rebuild succeeds.
Bytes& ImageOf(BurnJob& job, ImageKind kind) {
    return kind == ImageKind::Program ? job.program : job.eeprom;
}

// Only EEPROM fills can be refused here, when the chip has no EEPROM. This happens before any copy
// or rebuild.
Status CheckImage(const TranslatorDevice& dev, ImageKind kind) {
    if (kind == ImageKind::Eeprom && !dev.HasEeprom()) return Status::Fail(Text("tr.no_eeprom"));
    return {};
}

}  // namespace

Status FillArea(BurnJob& job, const TranslatorDevice& dev, ImageKind kind, uint8_t value,
                uint32_t start, uint32_t count, const BurnEnvironment& env) {
    if (Status s = CheckImage(dev, kind); !s) return s;
    // A zero count is refused outright instead of running an edit that would change nothing but
    // still rebuild with a new key.
    if (count == 0) return Status::Fail(Text("tr.102"));
    return EditJob(job, dev, KeyMode::NewKey, env, [&](BurnJob& j) {
        Bytes& image = ImageOf(j, kind);
        // The end is computed in 64 bits so start + count cannot wrap. Writing stops at the image
        // end: start 0xFFF0 with count 0x20 on a 0x10000-byte image fills 16 bytes.
        for (uint64_t a = start; a < uint64_t{start} + count && a < image.size(); ++a)
            image[a] = value;
    });
}

Status FillFromBin(BurnJob& job, const TranslatorDevice& dev, ImageKind kind, const fs::path& file,
                   uint32_t start, const BurnEnvironment& env) {
    if (Status s = CheckImage(dev, kind); !s) return s;
    // The file is read before EditJob, so an unreadable file returns its status with the job
    // unchanged.
    auto bytes = ReadFileBytes(file);
    if (!bytes) return bytes.status();
    return EditJob(job, dev, KeyMode::NewKey, env, [&](BurnJob& j) {
        CopyClipped(ImageOf(j, kind), start, reinterpret_cast<const uint8_t*>(bytes->data()),
                    bytes->size());
    });
}

Status FillFromHex(BurnJob& job, const TranslatorDevice& dev, ImageKind kind, const fs::path& file,
                   const BurnEnvironment& env) {
    if (Status s = CheckImage(dev, kind); !s) return s;
    auto hex = ReadIntelHexFile(file);
    if (!hex) return hex.status();
    return EditJob(job, dev, KeyMode::NewKey, env, [&](BurnJob& j) {
        // Each hex segment is placed at its own address in the chosen image, in the order the hex
        // reader gives them.
        for (const auto& [address, data] : hex->segments())
            CopyClipped(ImageOf(j, kind), address, data.data(), data.size());
    });
}

}  // namespace qx::burn
