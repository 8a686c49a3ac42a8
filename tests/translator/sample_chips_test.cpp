// Burn files for every chip of the sample installation: built in-process and by qxcli burn,
// they load back with the same images, options and check values.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/host/recording_host.h"
#include "common/platform/process.h"
#include "common/device/option_rules.h"
#include "common/text/text.h"
#include "tests/common/temp_dir.h"
#include "translator/job/burn_editors.h"
#include "translator/job/burn_session.h"
#include "translator/job/load_burn_file.h"

namespace qx::burn {
namespace {

// The sample installation's location comes from the QX_SAMPLE_DIR macro.
const fs::path kSample = QX_SAMPLE_DIR;

class SampleBurnFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without the built Bin/CHIP.SYS every test here is skipped, not failed.
        if (!fs::exists(kSample / "Bin" / "CHIP.SYS"))
            GTEST_SKIP() << "sample installation not built in " << kSample;
        auto s = OpenBurnSession(kSample, false);
        ASSERT_TRUE(s.ok()) << s.message();
        session = std::move(*s);
        // The fixed clock makes every time the in-process editors read from env the same on each
        // run.
        session.env.clock = [] { return LocalDateTime{2026, 1, 2, 3, 4, 5, 600}; };
        // An empty catalogue would let the loops below pass without checking anything.
        ASSERT_FALSE(session.catalogue.empty());
    }
    // The trailing nullptr fills the last LoadContext member.
    LoadContext Ctx() { return {session.catalogue, session.env, host, nullptr}; }

    BurnSession session;
    RecordingHost host;
    test::TempDir dir;
};

TEST_F(SampleBurnFiles, EveryChipRoundTripsThroughAWriterFile) {
    for (const auto& [name, dev] : session.catalogue) {
        SCOPED_TRACE(name);
        BurnJob job;
        ASSERT_TRUE(SelectChip(job, session.catalogue, name, session.env).ok());
        // The fill is 6 bytes of 0x3C from address 2, inside any chip's program memory.
        ASSERT_TRUE(FillArea(job, dev, ImageKind::Program, 0x3C, 2, 6, session.env).ok());
        if (dev.HasEeprom()) {
            ASSERT_TRUE(FillArea(job, dev, ImageKind::Eeprom, 0x5A, 0, 2, session.env).ok());
        }
        // The rolling-code edit is made only on chips whose rolling block has items; it uses one
        // address, 0x10.
        if (!dev.rolling.items.empty()) {
            ASSERT_TRUE(EditRollingCode(job, dev, {true, 0, 1, {0x10}, 0x55, 1}, session.env).ok());
        }
        ASSERT_TRUE(EditOsPins(job, dev, {true, 8, 0x0F}, session.env).ok());
        const fs::path file = dir.path() / (name + "." + session.env.suffix);
        // job.output holds the whole burn file as the editors left it. It is written under the
        // session's suffix.
        ASSERT_TRUE(WriteFileAtomic(file, AsText(job.output)).ok());
        // An empty BurnJob is passed as the current job, so every compared field must come from
        // the file.
        auto loaded = LoadBurnFile(file, BurnJob{}, Ctx());
        ASSERT_TRUE(loaded.ok()) << loaded.message();
        EXPECT_EQ(loaded->program, job.program);
        EXPECT_EQ(loaded->eeprom, job.eeprom);
        EXPECT_EQ(loaded->option, job.option);
        EXPECT_EQ(loaded->writerOptions, job.writerOptions);
        EXPECT_EQ(loaded->rolling, job.rolling);
        EXPECT_EQ(loaded->osPins, job.osPins);
        // The loaded check values are read through the view functions and compared with those the
        // editors stored on job.
        EXPECT_EQ(ViewRomCrc(*loaded), job.romCheck);
        EXPECT_EQ(ViewFileCrc(*loaded), job.fileCheck);
        EXPECT_EQ(loaded->wholeCheck, job.wholeCheck);
    }
}

// Runs qxcli on the sample installation; returns its exit status and output.
std::pair<int, std::string> Qxcli(const fs::path& dir, std::vector<std::string> args) {
    // The executable path and --install are put in front, so each run uses the sample
    // installation.
    args.insert(args.begin(), {(kSample / "qxcli").string(), "--install", kSample.string()});
    ProcessSpec spec{args, dir, dir / "qxcli.out", false, 60000, true};
    ProcessResult r = RunProcess(spec);
    std::ifstream in(spec.outputFile);
    std::stringstream text;
    text << in.rdbuf();
    // A process that did not end reports -1, which never equals the 0 that the callers expect.
    return {r.ended() ? r.exitStatus : -1, text.str()};
}

std::string ChkSumLine(const std::string& output) {
    auto at = output.find("ChkSum");
    // The result runs from the first "ChkSum" to the end of its line; with no newline after it,
    // npos - at takes the rest of the text. It is "" when "ChkSum" is missing.
    return at == std::string::npos ? "" : output.substr(at, output.find('\n', at) - at);
}

TEST_F(SampleBurnFiles, QxcliBuildsFilesThatLoadBack) {
    if (!fs::exists(kSample / "qxcli")) GTEST_SKIP() << "qxcli not built";
    // A single record puts 12 34 56 78 at address 0.
    ASSERT_TRUE(WriteFileAtomic(dir.path() / "p.hex", ":0400000012345678E8\n:00000001FF\n").ok());
    for (const auto& [name, dev] : session.catalogue) {
        SCOPED_TRACE(name);
        const std::string file = (dir.path() / (name + ".QXP")).string();
        // One page (or 0x40 bytes) from 0, in display units.
        const uint32_t bytes = PageSize(dev) ? PageSize(dev) : 0x40;
        const std::string range =
            Format("0-%X", DisplayWidth(dev) == 2 ? bytes / 2 - 1 : bytes - 1);
        std::vector<std::string> args = {"burn",  "new",      name,        "-o",    file,
                                         "--hex", "p.hex",    "--comment", "lot 7", "--range",
                                         range,   "--verify", "off"};
        if (dev.passWDEn)
            args.insert(args.end(), {"--new-chip-password", std::string(dev.passWDSize, '7')});
        auto [status, made] = Qxcli(dir.path(), args);
        ASSERT_EQ(status, 0) << made;
        auto [showStatus, shown] = Qxcli(dir.path(), {"burn", "show", file});
        ASSERT_EQ(showStatus, 0) << shown;
        EXPECT_FALSE(ChkSumLine(made).empty());
        // The check-value line printed when the file is made must match the one `burn show`
        // prints.
        EXPECT_EQ(ChkSumLine(made), ChkSumLine(shown));
        EXPECT_NE(shown.find("comment: lot 7"), std::string::npos) << shown;

        auto loaded = LoadBurnFile(file, BurnJob{}, Ctx());
        ASSERT_TRUE(loaded.ok()) << loaded.message();
        EXPECT_EQ(Bytes(loaded->program.begin(), loaded->program.begin() + 4),
                  (Bytes{0x12, 0x34, 0x56, 0x78}));
        EXPECT_FALSE(loaded->verify);
        EXPECT_EQ(CurrentRangeRows(*loaded, dev).size(), 1u);
        // A second edit run without edits changes the time stamp only.
        const Bytes before = ToBytes(*ReadFileBytes(file));
        ASSERT_EQ(Qxcli(dir.path(), {"burn", "edit", file}).first, 0);
        const Bytes after = ToBytes(*ReadFileBytes(file));
        ASSERT_EQ(before.size(), after.size());
        // Bytes 23 to 27 may differ; every other byte must be equal.
        for (std::size_t i = 0; i < before.size(); ++i)
            if (i < 23 || i > 27) {
                ASSERT_EQ(before[i], after[i]) << "byte " << i;
            }
    }
    // Refusals name their reason and write nothing.
    auto [status, text] = Qxcli(dir.path(), {"burn", "new", "NOSUCH", "-o", "x.QXP"});
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("NOSUCH"), std::string::npos);
    // --fill with a zero count is refused, and y.QXP must not be created.
    std::tie(status, text) = Qxcli(dir.path(), {"burn", "new", session.catalogue.begin()->first,
                                                "-o", "y.QXP", "--fill", "FF,0,0"});
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("The number of fillings cannot be empty or zero"), std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(dir.path() / "y.QXP"));
}

// --config sets one configuration item by its name and choice text or value; `burn show` lists
// the choices; an unknown item or choice is refused and writes nothing.
TEST_F(SampleBurnFiles, QxcliSetsConfigurationItems) {
    if (!fs::exists(kSample / "qxcli")) GTEST_SKIP() << "qxcli not built";
    int checked = 0;
    for (const auto& [name, dev] : session.catalogue) {
        SCOPED_TRACE(name);
        BurnJob fresh;
        ASSERT_TRUE(SelectChip(fresh, session.catalogue, name, session.env).ok());
        // The word values of a freshly selected job give each item's current choice.
        const std::vector<uint16_t> initial = JobWordValues(fresh, dev);
        for (std::size_t w = 0; w < dev.words.size(); ++w) {
            for (const stru_ItemInfo& item : dev.words[w].items) {
                // Hidden items, and items with fewer than two choices, are skipped.
                if (!item.IsVisible() || item.details.size() < 2) continue;
                // The choice that is not the current one, by text; then back by value.
                const int current = ChoiceOfValue(item, FieldValue(initial[w], item));
                // A current choice of 0 picks choice 1; any other result, negative included, picks
                // choice 0.
                const auto& other = item.details[current == 0 ? 1 : 0];
                const std::string file = (dir.path() / (name + "-cfg.QXP")).string();
                auto [status, made] =
                    Qxcli(dir.path(), {"burn", "new", name, "-o", file, "--config", item.name + "=" + other.text});
                ASSERT_EQ(status, 0) << made;
                auto loaded = LoadBurnFile(file, BurnJob{}, Ctx());
                ASSERT_TRUE(loaded.ok()) << loaded.message();
                EXPECT_EQ(FieldValue(JobWordValues(*loaded, dev)[w], item), static_cast<int>(other.value));
                auto [showStatus, shown] = Qxcli(dir.path(), {"burn", "show", file});
                EXPECT_NE(shown.find(item.name + ": " + other.text), std::string::npos) << shown;
                const auto& back = item.details[current < 0 ? 0 : static_cast<std::size_t>(current)];
                // The value is written back as a decimal number, not as the choice text.
                ASSERT_EQ(Qxcli(dir.path(), {"burn", "edit", file, "--config", item.name + "=" + std::to_string(static_cast<int>(back.value))})
                              .first,
                          0);
                loaded = LoadBurnFile(file, BurnJob{}, Ctx());
                ASSERT_TRUE(loaded.ok());
                EXPECT_EQ(FieldValue(JobWordValues(*loaded, dev)[w], item), static_cast<int>(back.value));
                ++checked;
                // Only the first eligible item of a chip is tested, and the loop over words stops
                // once one has been.
                break;
            }
            if (checked) break;
        }
        // Unknown names are refused with the known ones listed.
        auto [status, text] = Qxcli(dir.path(), {"burn", "new", name, "-o", "z.QXP", "--config", "NoSuchItem=1"});
        EXPECT_NE(status, 0);
        EXPECT_NE(text.find("NoSuchItem"), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(dir.path() / "z.QXP"));
        // Chips before the first one with such an item also get the unknown-name check; after that
        // chip the loop stops.
        if (checked) break;
    }
    // The test fails if no sample chip has an item with two choices.
    EXPECT_GT(checked, 0) << "no sample chip has a configuration item with two choices";
}

}  // namespace
}  // namespace qx::burn
