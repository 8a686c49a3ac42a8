// The IDE's burn files and the Translator loading them: QXW/BW and writer files from a build's
// HEX image, their check-value lines, and the QXW rules of the loader.
#include "translator/burnfile/ide_burn_files.h"

#include <gtest/gtest.h>

#include "common/device/cdevice.h"
#include "common/text/text.h"
#include "tests/translator/burn_fixture.h"
#include "translator/burnfile/qxw_file.h"

namespace qx::burn {
namespace {

class IdeBurnFilesTest : public test::BurnBench {
  public:
    void SetUp() override {
        ASSERT_TRUE(device.Load(install.root(), "BRN16", host));
        fs::create_directories(out.path());
        request.outputFolder = out.path();
        request.projectName = "demo";
        // Words 0x12 0x34 at 0, and 0x0200 bytes in (inside the 1024-byte program memory).
        ASSERT_TRUE(WriteFileAtomic(out.path() / "demo.hex",
                                    ":0400000012345678E8\n:02020000AA55FD\n:00000001FF\n")
                        .ok());
    }
    CDevice device;
    test::TempDir out;
    IdeBurnRequest request;
};

TEST_F(IdeBurnFilesTest, QxwAndWriterFilesLoadInTheTranslator) {
    auto qxw = WriteQxwFiles(device, request, host);
    ASSERT_TRUE(qxw.ok()) << qxw.message();
    auto writer = WriteIdeWriterFile(device, *qxw, request, env, host);
    ASSERT_TRUE(writer.ok()) << writer.message();
    EXPECT_EQ(
        host.LinesOf(OutputList::Build),
        (std::vector<std::string>{
            Format("ChkSumQXWRom:%04X,ChkSumQXWFile:%04X", qxw->romCheck, qxw->fileCheck),
            Format("ChkSumQXPRom:%04X,ChkSumQXPFile:%04X", writer->romCheck, writer->fileCheck)}));
    const Bytes& q = qxw->bytes;
    ASSERT_EQ(q.size(), 80u + 1024u);
    EXPECT_EQ(std::string(q.begin(), q.begin() + 7), "BRN16  ");
    EXPECT_EQ(q[80], 0x12);
    EXPECT_EQ(q[80 + 0x200], 0xAA);
    EXPECT_EQ(q[80 + 0x202], 0xFF);
    // The ItemType 1 item takes the second part of its first choice's value (3).
    EXPECT_EQ(q[48], (0x1C & ~0x03) | 3);

    for (const char* ext : {"qxw", "BW"}) {
        host.lines.clear();
        auto job = LoadBurnFile(out.path() / (std::string("demo.") + ext), NewJob(), Ctx());
        ASSERT_TRUE(job.ok()) << job.message();
        EXPECT_EQ(job->source, JobSource::QxwFile);
        EXPECT_EQ(Bytes(job->program.begin(), job->program.begin() + 4),
                  (Bytes{0x12, 0x34, 0x56, 0x78}));
        EXPECT_EQ(ViewRomCrc(*job), qxw->romCheck);
        EXPECT_EQ(ViewFileCrc(*job), qxw->fileCheck);
        EXPECT_EQ(job->option[0], q[48]);
        EXPECT_EQ(job->verify, true);  // Program_set 0x03: verify and program on, blank check off
        EXPECT_EQ(job->blankCheck, false);
    }
    auto loaded = LoadBurnFile(writer->path, BurnJob{}, Ctx());
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    EXPECT_EQ(loaded->comment, "demo");
    EXPECT_EQ(ViewRomCrc(*loaded), writer->romCheck);
    EXPECT_EQ(ViewFileCrc(*loaded), writer->fileCheck);
    EXPECT_EQ(Bytes(loaded->program.begin(), loaded->program.end()),
              Bytes(q.begin() + 80, q.end()));
    EXPECT_EQ(loaded->option[0], q[48]);
    EXPECT_EQ(loaded->writerOptions[38], 0);
}

TEST_F(IdeBurnFilesTest, SettingsShapeTheFiles) {
    request.createQxw = false;
    request.readOnly = true;
    request.suffix = "abcdef";  // named in its own case, upper case in the header
    request.showChipName = true;
    auto qxw = WriteQxwFiles(device, request, host);
    ASSERT_TRUE(qxw.ok());
    EXPECT_FALSE(fs::exists(out.path() / "demo.qxw"));
    EXPECT_TRUE(fs::exists(out.path() / "demo.BW"));
    WriterFileImage img = BuildIdeWriterFile(device, *qxw, request, env);
    EXPECT_EQ(std::string(img.bytes.begin() + 4, img.bytes.begin() + 8), "ABCD");
    ASSERT_TRUE(WriteIdeWriterFile(device, *qxw, request, env, host).ok());
    EXPECT_TRUE(fs::exists(out.path() / "demo.abcdef"));
    EXPECT_EQ(img.bytes[20], 0x81);
    auto parsed = ParseWriterFile(img.bytes);
    const SectionEntry* wo = parsed->Find(SECT_WRITER_OPTIONS);
    EXPECT_EQ(parsed->Data(*wo)[kWoBuzzer] & 0x40, 0x40);
    // Both chip-password sections (PassWDEn) and the EEPROM section of fill bytes.
    EXPECT_NE(parsed->Find(SECT_OLD_CHIP_PASSWORD), nullptr);
    const SectionEntry* ee = parsed->Find(SECT_EEPROM);
    ASSERT_NE(ee, nullptr);
    EXPECT_EQ(Bytes(parsed->Data(*ee) + 64, parsed->Data(*ee) + ee->size), Bytes(32, 0xFF));
}

TEST_F(IdeBurnFilesTest, MalformedHexIsReported) {
    ASSERT_TRUE(
        WriteFileAtomic(out.path() / "demo.hex", ":0400000012345678E9\n:00000001FF\n").ok());
    auto qxw = WriteQxwFiles(device, request, host);
    ASSERT_FALSE(qxw.ok());
    EXPECT_FALSE(fs::exists(out.path() / "demo.BW"));
    EXPECT_TRUE(host.LinesOf(OutputList::Build).empty());
}

// A QXW image for the loader's rules, with valid check values.
Bytes QxwFor(const CDevice& device, std::function<void(Bytes&)> edit) {
    QxwImage q = BuildQxwImage(device, HexImage{});
    edit(q.bytes);
    StoreQxwChecks(q.bytes, device.BlankWord());
    return q.bytes;
}

TEST_F(IdeBurnFilesTest, QxwLoaderRules) {
    const BurnJob current = NewJob();
    auto load = [&](const Bytes& f) {
        host.lines.clear();
        return LoadQxwFile(f, "x.qxw", current, Ctx());
    };
    // Rolling code, switches, byte-24 bit, erase rule with the program switch off.
    auto job = load(QxwFor(device, [](Bytes& f) {
        f[7] = 0x08 | 0x01 | 0x20;
        f[11] = 2, f[12] = 0x34, f[13] = 0x12, f[14] = 0x36, f[15] = 0x12;
        Put32(&f[20], 0xCAFEBABE);
        f[24] = 9;
        f[79] = 0xFD;
    }));
    ASSERT_TRUE(job.ok()) << job.message();
    EXPECT_TRUE(job->rollingOn);
    EXPECT_EQ(job->rolling[2], 2);
    EXPECT_EQ(job->rolling[3], 9);
    EXPECT_EQ(Get32(&job->rolling[4]), 0xCAFEBABEu);
    EXPECT_EQ(Get32(&job->rolling[12]), 0x1236u);
    EXPECT_TRUE(job->verify);
    EXPECT_FALSE(job->programSwitch);
    EXPECT_EQ(job->writerOptions[kWoQxwBit] & 1, 1);
    // Byte 19 took the Erase option's first choice (0x11), then the Verify option's second
    // choice at the FixedKey rebuild.
    EXPECT_EQ(job->writerOptions[kWoVerify], 0xA5);
    // Program switch on: the Erase option's second choice goes to byte 16.
    job = load(QxwFor(device, [](Bytes& f) { f[7] = 0x02, f[79] = 0x1D; }));
    ASSERT_TRUE(job.ok());
    EXPECT_EQ(job->writerOptions[kWoQxwErase], 0x22);

    // OS pins: bit 12 + 0 -> pin 1, bit 12 + 1 -> pin 28, count code 8 (14 pins).
    job = load(QxwFor(device, [](Bytes& f) {
        uint64_t field = (1ull << 12) | (1ull << 13);
        for (int i = 0; i < 5; ++i) f[64 + i] = static_cast<uint8_t>(~(field >> (8 * i)));
        f[69] = static_cast<uint8_t>(~0x08 & ~0x10);
    }));
    ASSERT_TRUE(job.ok());
    EXPECT_TRUE(job->osOn);
    EXPECT_EQ(Get32(&job->osPins[4]), (1u << 0) | (1u << 27));
    EXPECT_EQ(job->osPins[3], 8);
    // A bit that stands for no chip pin: the "OS" line, OS testing off.
    job = load(QxwFor(device, [](Bytes& f) {
        f[64] = static_cast<uint8_t>(~0x01);
        f[69] = static_cast<uint8_t>(~0x10);
    }));
    ASSERT_TRUE(job.ok());
    EXPECT_FALSE(job->osOn);
    EXPECT_EQ(host.LinesOf(kBurnOutput).front(), "2026-05-17 10:20:31" + Text("tr.os_reset"));

    // Scrambled files are read after descrambling.
    Bytes scrambled = QxwFor(device, [](Bytes& f) {
        f[7] |= 0x80;
        Put32(&f[32], 0x13572468);
        f[80] = 0x42;
    });
    ScrambleQxw(scrambled);
    job = load(scrambled);
    ASSERT_TRUE(job.ok()) << job.message();
    EXPECT_EQ(job->program[0], 0x42);

    // Short or damaged files: the format line, the job untouched.
    const std::string formatLine = "2026-05-17 10:20:31" + Text("tr.qxw_format");
    Bytes good = QxwFor(device, [](Bytes&) {});
    Bytes shortFile(good.begin(), good.end() - 1);
    Bytes damaged = good;
    damaged[100] ^= 1;
    for (const Bytes& f : {shortFile, damaged}) {
        auto r = load(f);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.message(), formatLine);
        EXPECT_EQ(host.LinesOf(kBurnOutput), std::vector<std::string>{formatLine});
    }
    // A 14-bit chip whose name misses the 6/5/1 rule: its own blank word still checks.
    catalogue["BRN16"].rom.bitWidth = 14;
    Bytes narrow = good;
    StoreQxwChecks(narrow, 0x3FFF);
    EXPECT_TRUE(load(narrow).ok());
    catalogue["BRN16"].rom.bitWidth = 16;
    EXPECT_FALSE(load(narrow).ok());
    // QXW loading off: the extension is refused.
    env.loadQxw = false;
    test::TempDir dir;
    ASSERT_TRUE(WriteFileAtomic(dir.path() / "a.qxw", AsText(good)).ok());
    EXPECT_EQ(LoadBurnFile(dir.path() / "a.qxw", current, Ctx()).error().code, kErrUnknownType);
}

}  // namespace
}  // namespace qx::burn
