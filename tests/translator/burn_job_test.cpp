// The burn job: fresh jobs, writer-file round trips, saves without edits, the loader's errors.
#include <gtest/gtest.h>

#include <functional>

#include "common/protect/protect.h"
#include "common/text/text.h"
#include "tests/translator/burn_fixture.h"

namespace qx::burn {
namespace {

using test::BurnBench;

// Adds nothing to BurnBench; it names the tests in this file.
class BurnJobTest : public BurnBench {};

TEST_F(BurnJobTest, FreshJobFollowsTheDevice) {
    BurnJob job = NewJob();
    const TranslatorDevice& dev = Dev();
    // BRN16's program area is 1024 bytes, and a fresh area is erased to 0xFF.
    ASSERT_EQ(job.program.size(), 1024u);
    EXPECT_EQ(job.program[0], 0xFF);
    EXPECT_EQ(job.program[1], 0xFF);
    EXPECT_EQ(job.eeprom, Bytes(32, 0xFF));
    ASSERT_EQ(job.option.size(), 16u);
    EXPECT_EQ(job.option[0], 0x1C);
    EXPECT_EQ(job.option[3], 0xF0);
    EXPECT_EQ(job.option[1], 0xFF);
    EXPECT_EQ(job.writerOptions.size(), 48u);
    EXPECT_TRUE(job.verify && job.programSwitch && job.blankCheck && job.buzzer);
    // Made from the chip name, the program's CRC16 as four hex digits and the date of now.
    EXPECT_EQ(job.comment, Format("BRN16-%04X-20260517", Crc16(job.program.data(), 1024)));
    // The program header is the device's, with this section's length and CRC.
    HeaderBlock header = dev.rom.header;
    // The device's header with the length set to 1024; the CRC is copied from the job, so only the
    // other header fields are checked.
    Put32(&header[kHdrDataLength], 1024);
    Put32(&header[kHdrCrc], Get32(&job.romHeader[kHdrCrc]));
    EXPECT_EQ(job.romHeader, header);
    // Switch bytes follow the options' second choices; X and R are in bytes 44-47.
    EXPECT_EQ(job.writerOptions[kWoVerify], 0xA5);
    EXPECT_EQ(ViewRomCrc(job), job.romCheck);
    EXPECT_EQ(ViewFileCrc(job), job.fileCheck);
    EXPECT_EQ(StatusBuildTimeText(job), "Latest time of burning file: 2026-05-17 10:20:31");
    EXPECT_EQ(StatusFileCrcText(job), Format("FileCRC:%04X", job.fileCheck));
    BurnJob other;
    // An unknown chip is refused and the job is left without a chip name.
    EXPECT_FALSE(SelectChip(other, catalogue, "NOPE", env).ok());
    EXPECT_TRUE(other.chipName.empty());
}

// Every field a burn file carries, set away from its default.
BurnJob EditedJob(BurnBench& b, BurnJob job, const TranslatorDevice& dev) {
    // Fills 0x20 program bytes from 0x10 with 0x5A, and 3 EEPROM bytes from 4 with 0x33.
    EXPECT_TRUE(FillArea(job, dev, ImageKind::Program, 0x5A, 0x10, 0x20, b.env).ok());
    EXPECT_TRUE(FillArea(job, dev, ImageKind::Eeprom, 0x33, 4, 3, b.env).ok());
    // One user range, 0x100-0x1FF, which the job stores as three ROM ranges.
    EXPECT_TRUE(EditRanges(job, dev, {{0x100, 0x1FF}}, false, b.env).ok());
    EXPECT_TRUE(EditRollingCode(job, dev, {true, 1, 2, {0x20, 0x22, 0, 0}, 0x1234, 3}, b.env).ok());
    EXPECT_TRUE(EditOsPins(job, dev, {true, 14, 0b1010'0000'0101}, b.env).ok());
    EXPECT_TRUE(EditWriterOptions(job, dev, {{{0, 3}}, 2}, b.env).ok());
    EXPECT_TRUE(EditBurnParameters(job, dev, {false, "", true, false, "1234", "abcd"}, b.env).ok());
    EXPECT_TRUE(ToggleSwitch(job, dev, BurnSwitch::Verify, b.env).ok());
    return job;
}

// Compares field by field. romHeader is compared only when there are no ranges, rolling only when
// it is on, and eeprom only when it is loaded.
void ExpectSameJob(const BurnJob& a, const BurnJob& b) {
    EXPECT_EQ(a.chipName, b.chipName);
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.option, b.option);
    if (a.ranges.empty()) {
        EXPECT_EQ(a.romHeader, b.romHeader);
    }
    EXPECT_EQ(a.optionHeader, b.optionHeader);
    EXPECT_EQ(a.writerOptions, b.writerOptions);
    EXPECT_EQ(a.rollingOn, b.rollingOn);
    if (a.rollingOn) {
        EXPECT_EQ(a.rolling, b.rolling);
    }
    EXPECT_EQ(a.osOn, b.osOn);
    EXPECT_EQ(a.osPins, b.osPins);
    EXPECT_EQ(a.ranges, b.ranges);
    EXPECT_EQ(a.loadEeprom, b.loadEeprom);
    if (a.loadEeprom) {
        EXPECT_EQ(a.eeprom, b.eeprom);
    }
    EXPECT_EQ(a.verify, b.verify);
    EXPECT_EQ(a.programSwitch, b.programSwitch);
    EXPECT_EQ(a.blankCheck, b.blankCheck);
    EXPECT_EQ(a.buzzer, b.buzzer);
    // A loaded job always has kFlagAlways set, so the saved job's flags are compared with that bit
    // added.
    EXPECT_EQ(a.headerFlags | kFlagAlways, b.headerFlags);
    EXPECT_EQ(a.filePassword, b.filePassword);
    EXPECT_EQ(a.oldChipPassword, b.oldChipPassword);
    EXPECT_EQ(a.newChipPassword, b.newChipPassword);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.output, b.output);
    EXPECT_EQ(a.romCheck, b.romCheck);
    EXPECT_EQ(a.fileCheck, b.fileCheck);
    EXPECT_EQ(a.wholeCheck, b.wholeCheck);
}

// Loading the file of an edited job gives the same job, marked as from a writer file and
// unmodified, and prints two lines to the burn output.
TEST_F(BurnJobTest, EditedJobLoadsBackIdentically) {
    BurnJob job = EditedJob(*this, NewJob(), Dev());
    auto loaded = Reload(job.output);
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    ExpectSameJob(job, *loaded);
    EXPECT_EQ(loaded->source, JobSource::WriterFile);
    EXPECT_FALSE(loaded->modified);
    EXPECT_EQ(host.LinesOf(kBurnOutput),
              (std::vector<std::string>{"Load Burn File:    job.QXP",
                                        "Burn File Comments:    " + job.comment}));
    // Ranges 0x100-0x1FF: the user range, then the gaps 0-0xFF and 0x200-0x3FF, one SECT_ROM each.
    ASSERT_EQ(loaded->ranges.size(), 3u);
    // Only the user range is shown as a row; the two gap ranges are not.
    EXPECT_EQ(CurrentRangeRows(*loaded, Dev()), (std::vector<RangeRow>{{0x100, 0x1FF}}));
    auto parsed = ParseWriterFile(job.output);
    int roms = 0;
    // The file has one SECT_ROM entry per stored range.
    for (const auto& e : parsed->entries) roms += e.type == SECT_ROM;
    EXPECT_EQ(roms, 3);
}

TEST_F(BurnJobTest, SavingTwiceWithoutEditsDiffersOnlyInTheTimeStamp) {
    BurnJob job = EditedJob(*this, NewJob(), Dev());
    auto loaded = Reload(job.output);
    ASSERT_TRUE(loaded.ok());
    BurnJob first = *loaded;
    ASSERT_TRUE(BuildWriterFile(first, Dev(), KeyMode::KeepKey, env).ok());
    // Moves the clock to 10:21:59.999 so the second save gets a different time stamp.
    now.second = 59, now.millisecond = 999, now.minute = 21;
    BurnJob second = first;
    ASSERT_TRUE(BuildWriterFile(second, Dev(), KeyMode::KeepKey, env).ok());
    ASSERT_EQ(first.output.size(), second.output.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < first.output.size(); ++i)
        if (first.output[i] != second.output[i]) differing.push_back(i);
    EXPECT_FALSE(differing.empty());
    // All differing bytes lie in 23-27, where the time stamp is stored; KeepKey keeps the key, so
    // nothing else changes.
    for (std::size_t i : differing) EXPECT_TRUE(i >= 23 && i <= 27) << i;
    // The loaded file itself was built with the same key and content.
    EXPECT_EQ(first.key, job.key);
    EXPECT_EQ(first.fileCheck, job.fileCheck);
}

// An empty new chip password is stored as 5 zero bytes in its section and as 0xFF in the last 4
// option bytes; a set password goes into those 4 bytes as text.
TEST_F(BurnJobTest, EmptyNewChipPasswordIsZerosInItsSectionAndErasedInTheOptionImage) {
    BurnJob job = NewJob();
    ASSERT_TRUE(EditBurnParameters(job, Dev(), {false, "", true, true, "", ""}, env).ok());
    EXPECT_EQ(Bytes(job.option.end() - 4, job.option.end()), Bytes(4, 0xFF));
    auto parsed = ParseWriterFile(job.output);
    const SectionEntry* e = parsed->Find(SECT_NEW_CHIP_PASSWORD);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Bytes(parsed->Data(*e), parsed->Data(*e) + e->size), Bytes(5, 0));
    ASSERT_TRUE(EditBurnParameters(job, Dev(), {false, "", true, true, "", "wxyz"}, env).ok());
    EXPECT_EQ(std::string(job.option.end() - 4, job.option.end()), "wxyz");
}

TEST_F(BurnJobTest, NewPasswordComesFromTheOptionImageWhenItsSectionIsMissing) {
    BurnJob job = NewJob();
    ASSERT_TRUE(EditBurnParameters(job, Dev(), {false, "", true, true, "", "wxyz"}, env).ok());
    // Dev() returns a reference into the catalogue, so the next build sees passWDEn 0; it is set
    // back before reloading so the loader expects the password.
    catalogue["BRN16"].passWDEn = 0;  // the writer now leaves both password sections out
    ASSERT_TRUE(BuildWriterFile(job, Dev(), KeyMode::KeepKey, env).ok());
    catalogue["BRN16"].passWDEn = 1;
    auto loaded = Reload(job.output);
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    // The loader took the password from the option image.
    EXPECT_EQ(loaded->newChipPassword, "wxyz");
}

TEST_F(BurnJobTest, FilePasswordIsAskedUntilRightOrCancelled) {
    BurnJob job = NewJob();
    ASSERT_TRUE(EditBurnParameters(job, Dev(), {true, "secret", true, true, "", ""}, env).ok());
    // The first answer is wrong and leads to one message box; the second is right.
    passwordAnswers = {"wrong", "secret"};
    auto loaded = Reload(job.output);
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    EXPECT_EQ(loaded->filePassword, "secret");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Please enter the correct file password!");
    // After the wrong answer, the list is empty and the callback cancels, so the load fails with
    // ErrCode:004, and that line is the last burn output.
    passwordAnswers = {"wrong"};
    auto refused = Reload(job.output);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "2026-05-17 10:20:31    File Open Error!    ErrCode:004");
    EXPECT_EQ(host.LinesOf(kBurnOutput).back(), refused.message());
}

TEST_F(BurnJobTest, NotModifiableJobRefusesEdits) {
    BurnJob job = NewJob();
    // The third flag off makes the saved file not modifiable.
    ASSERT_TRUE(EditBurnParameters(job, Dev(), {false, "", false, true, "", ""}, env).ok());
    auto loaded = Reload(job.output);
    ASSERT_TRUE(loaded.ok());
    EXPECT_TRUE(loaded->NotModifiable());
    BurnJob before = *loaded;
    Status s = FillArea(*loaded, Dev(), ImageKind::Program, 0, 0, 4, env);
    EXPECT_EQ(s.message(), "The burn file may not be modified.");
    // The refused edit leaves the built file as it was.
    EXPECT_EQ(loaded->output, before.output);
    EXPECT_FALSE(ToggleSwitch(*loaded, Dev(), BurnSwitch::Program, env).ok());
}

// Builds a writer file from a section list, the way a damaged or foreign writer would.
Bytes Build(std::vector<WriterSection> sections, uint8_t flags = kFlagAlways) {
    // The file's extension suffix, header flags, key and sections are set directly, so sections
    // may be missing, reordered or malformed.
    WriterFileLayout l;
    l.suffix = "QXP";
    // The default is only kFlagAlways; the 0x84 case below adds a flag that calls for a password
    // section.
    l.flags = flags;
    l.key[1] = 7;
    l.sections = std::move(sections);
    return AssembleWriterFile(l).bytes;
}

TEST_F(BurnJobTest, LoaderErrorTable) {
    BurnJob job = NewJob();
    auto parsed = ParseWriterFile(job.output);
    std::vector<WriterSection> good;
    // Takes the sections of a fresh job's file, skipping the first entry, so each case below
    // changes just one thing in an otherwise loadable file.
    for (std::size_t i = 1; i < parsed->entries.size(); ++i) {
        const SectionEntry& e = parsed->entries[i];
        good.push_back({e.type, Bytes(parsed->Data(e), parsed->Data(e) + e.size)});
    }
    // Copies the good sections without those of one type.
    auto without = [&](uint32_t type) {
        auto s = good;
        std::erase_if(s, [&](const WriterSection& w) { return w.type == type; });
        return s;
    };
    // Copies the good sections and runs f on the bytes of each section of one type.
    auto changed = [&](uint32_t type, std::function<void(Bytes&)> f) {
        auto s = good;
        for (auto& w : s)
            if (w.type == type) f(w.bytes);
        return s;
    };
    struct Case {
        const char* name;
        Bytes file;
        int code;
        std::string line;
    };
    // Every error line starts with the clock's time.
    const std::string t = "2026-05-17 10:20:31";
    auto swapped = good;
    // Swapping the first two sections moves the chip name out of third place, which the loader
    // reports as a missing comment.
    std::swap(swapped[0], swapped[1]);
    const Case cases[] = {
        {"password flag, no section", Build(good, 0x84), kErrNoPasswordSection,
         t + "    File Open Error!    ErrCode:003"},
        {"comment missing", Build(without(SECT_COMMENT)), kErrNoComment,
         t + "    File Open Error!    ErrCode:005"},
        {"chip name not third", Build(swapped), kErrNoComment,
         t + "    File Open Error!    ErrCode:005"},
        {"chip name missing", Build(without(SECT_CHIP_NAME)), kErrNoChipName,
         t + "    File Open Error!    ErrCode:006"},
        {"layout id differs", Build(changed(SECT_WRITER_OPTIONS, [](Bytes& b) { b[36] ^= 1; })),
         kErrLayoutId, t + "    File Open Error!    ErrCode:007"},
        {"writer options too short",
         Build(changed(SECT_WRITER_OPTIONS, [](Bytes& b) { b.resize(20); })), kErrLayoutId,
         t + "    File Open Error!    ErrCode:007"},
        {"unknown chip",
         Build(changed(SECT_CHIP_NAME,
                       [](Bytes& b) {
                           b = {'Z', 'Z', 0};
                       })),
         kErrUnknownChip, t + "    ZZ    have no this chip!"},
        {"no writer options", Build(without(SECT_WRITER_OPTIONS)), kErrMissingSection,
         t + "    File Open Error!    A mandatory section is missing: SECT_WRITER_OPTIONS"},
        {"no program", Build(without(SECT_ROM)), kErrMissingSection,
         t + "    File Open Error!    A mandatory section is missing: SECT_ROM"},
        {"no option", Build(without(SECT_OPTION)), kErrMissingSection,
         t + "    File Open Error!    A mandatory section is missing: SECT_OPTION"},
        {"program length lies",
         Build(changed(SECT_ROM, [](Bytes& b) { Put32(&b[8], 0xFFFFFFF0); })), kErrBadSection,
         t + "    File Open Error!    Section SECT_ROM does not fit the chip"},
        {"range past the image",
         Build(changed(SECT_ROM,
                       [](Bytes& b) {
                           // The ROM section is 72 bytes long, declares 8 data bytes, and gets a
                           // field at offset 32 far past the image.
                           b.resize(64 + 8);
                           Put32(&b[8], 8);
                           Put32(&b[32], 0x7FFFFFFF);
                       })),
         kErrBadSection, t + "    File Open Error!    Section SECT_ROM does not fit the chip"},
        {"short program header", Build(changed(SECT_ROM, [](Bytes& b) { b.resize(10); })),
         kErrBadSection, t + "    File Open Error!    Section SECT_ROM does not fit the chip"},
        {"option image size", Build(changed(SECT_OPTION, [](Bytes& b) { b.pop_back(); })),
         kErrBadSection, t + "    File Open Error!    Section SECT_OPTION does not fit the chip"},
        {"eeprom image size", Build(changed(SECT_EEPROM, [](Bytes& b) { b.push_back(0); })),
         kErrBadSection, t + "    File Open Error!    Section SECT_EEPROM does not fit the chip"},
    };
    for (const Case& c : cases) {
        // Cleared so that each case's output is checked alone.
        host.lines.clear();
        auto r = Reload(c.file);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().code, c.code) << c.name;
        EXPECT_EQ(r.message(), c.line) << c.name;
        // Each failure writes exactly its error line to the burn output.
        EXPECT_EQ(host.LinesOf(kBurnOutput), std::vector<std::string>{c.line}) << c.name;
    }
    // Reserved sections are passed over.
    auto extra = good;
    // An unknown reserved section inserted at index 3 does not stop the load.
    extra.insert(extra.begin() + 3, WriterSection{SECT_RESERVED_20, Bytes(24, 9)});
    EXPECT_TRUE(Reload(Build(extra)).ok());
}

// a.qxp loads even though its extension is lower case; .txt is refused as an unknown type, and a
// missing file as unreadable.
TEST_F(BurnJobTest, LoadBurnFileChoosesTheLayoutByExtension) {
    test::TempDir dir;
    BurnJob job = NewJob();
    ASSERT_TRUE(WriteFileAtomic(dir.path() / "a.qxp", AsText(job.output)).ok());
    ASSERT_TRUE(WriteFileAtomic(dir.path() / "a.txt", AsText(job.output)).ok());
    EXPECT_TRUE(LoadBurnFile(dir.path() / "a.qxp", job, Ctx()).ok());
    auto other = LoadBurnFile(dir.path() / "a.txt", job, Ctx());
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error().code, kErrUnknownType);
    auto missing = LoadBurnFile(dir.path() / "none.QXP", job, Ctx());
    EXPECT_EQ(missing.error().code, kErrUnreadable);
    // After the suffix changes to "ABCDEF", the same .qxp file is refused as an unknown type.
    env.suffix = "ABCDEF";  // the extension is compared with the whole suffix
    EXPECT_EQ(LoadBurnFile(dir.path() / "a.qxp", job, Ctx()).error().code, kErrUnknownType);
}

}  // namespace
}  // namespace qx::burn
