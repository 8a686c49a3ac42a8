// LoadBurnFile's two layouts on arbitrary bytes. The first byte chooses the layout (bit 0:
// QXW), whether the input is XOR-ed over a valid file of that layout (bit 2) and whether the
// check values are repaired afterwards (bit 1), so that the fuzzer also reaches the section
// table, the sections and the QXW fields behind the checks.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/catalogue/translator_device.h"
#include "common/host/recording_host.h"
#include "common/ini/ini.h"
#include "translator/burnfile/qxw_file.h"
#include "translator/job/load_burn_file.h"

namespace {

// An INI device description with ROM, EEPROM, one option word, writer option sections and a
// rolling set; Bench reads it once as device "F6Z51X".
constexpr const char* kDevice = R"([General]
MemType=0x03
PassWDEn=1
PassWDSize=4
[ROM]
Size=64
BitWidth=14
ROM_Val1=0x01
[EEPROM]
Size=8
BitWidth=8
EEPROM_Val1=0 0 0 0 0xFF
[Option]
OptWords=1
OptStart=0x8000
Size=8
BitWidth=16
OptAddr0=0x8000
OptInitVal0=0x1C
[WriterOptionValue]
Section_Size=48
Section_Count=2
Section_Val2=0 0 0 0 0x34 0x12
[WO_Item0]
Name_ENU=Verify
Verify=1
addr=19
ItemCount=2
Item1_Val=1
[WO_Item1]
Name_ENU=Erase
Erase=1
addr=6
ItemCount=2
Item0_Val=0x11
Item1_Val=0x22
[ROLLING_SET]
Section_Size=24
ItemCount=1
Item0_Val=1
ROLLING_MODE_0=1
)";

// Built once per process through the static in the entry point; holds the catalogue, the
// environment, a fresh job and the two valid files that inputs with bit 2 set are XOR-ed over.
struct Bench {
    qx::TranslatorCatalogue catalogue;
    qx::burn::BurnEnvironment env;
    qx::burn::BurnJob current;
    qx::burn::Bytes validWriter, validQxw;
    Bench() {
        using namespace qx::burn;
        const qx::TranslatorDevice& dev = catalogue["F6Z51X"] =
            qx::ReadTranslatorDevice(qx::IniDocument::Parse(kDevice), "F6Z51X", false);
        // The clock and key functions return default-constructed values, so they give the same
        // result on every call.
        env.clock = [] { return LocalDateTime{}; };
        env.newKey = [] { return KeyBytes{}; };
        current = FreshJob(dev, env);
        BurnJob job = current;
        // The writer file is built from a copy with rolling and OS on and one ROM header range
        // whose data length is set to 16, while current stays the fresh job.
        job.rollingOn = job.osOn = true;
        job.ranges.push_back(dev.rom.header);
        Put32(&job.ranges[0][kHdrDataLength], 16);
        (void)BuildWriterFile(job, dev, KeyMode::NewKey, env);
        validWriter = job.output;
        // A blank image of header plus program size, filled with 0x3FFF, named by its first 7
        // bytes, then given its check values.
        validQxw = BlankWordImage(kQxwHeaderSize + current.program.size(), 0x3FFF);
        std::copy_n("F6Z51X ", 7, validQxw.begin());
        StoreQxwChecks(validQxw, 0x3FFF);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Bench bench;
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    qx::burn::Bytes file(data + 1, data + size);
    // Only the overlapping part is XOR-ed: a 3-byte input over a 100-byte base changes its first 3
    // bytes, and input bytes beyond the base are dropped.
    if (mode & 4) {
        qx::burn::Bytes base = (mode & 1) ? bench.validQxw : bench.validWriter;
        for (std::size_t i = 0; i < file.size() && i < base.size(); ++i) base[i] ^= file[i];
        file = std::move(base);
    }
    qx::RecordingHost host;
    bool asked = false;
    qx::burn::LoadContext ctx{bench.catalogue, bench.env, host,
                              [&]() -> std::optional<std::string> {
                                  if (asked) return std::nullopt;
                                  asked = true;
                                  return std::string("pw");
                              }};
    if (mode & 1) {
        // Repair needs at least 80 bytes for QXW; a writer file needs 32, its whole-file check
        // going at offset 16.
        if ((mode & 2) && file.size() >= 80) qx::burn::StoreQxwChecks(file, 0x3FFF);
        (void)qx::burn::LoadQxwFile(std::move(file), "f.qxw", bench.current, ctx);
    } else {
        if ((mode & 2) && file.size() >= 32)
            qx::burn::Put32(&file[16], qx::burn::WholeFileCheck(file));
        (void)qx::burn::LoadWriterFile(std::move(file), "f.QXP", ctx);
    }
    return 0;
}
