// The chip operations as the menus start them: no chip selected, the build outputs loaded into
// the program image, state texts, progress bar and the failure boxes of each operation.
#include <stdlib.h>

#include "common/text/text.h"
#include "ide/emulator/chip_operation_runner.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/emulator/cemulator_fixture.h"

namespace qx::test {
namespace {

// ":LLAAAATT<data>CC" with its checksum.
std::string HexRecord(uint16_t address, uint8_t type, const std::vector<uint8_t>& data) {
    // The sum starts with the byte count, both address bytes and the record type. The data bytes
    // are then added, and the checksum is the two's complement of its low byte. For the end record
    // HexRecord(0, 1, {}) the sum is 1, giving ":00000001FF".
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::string line = Format(":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    for (uint8_t b : data) {
        line += Format("%02X", b);
        sum += b;
    }
    return line + Format("%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
}

class ChipRunnerTest : public CEmulatorTest {
protected:
    // Documents and configuration are pointed into the temp directory, so the user's own files are
    // untouched. The QX8K16 project gets a 4-byte HEX file and an empty demo.cofv as its build
    // outputs.
    void SetUp() override {
        CEmulatorTest::SetUp();
        // When the fixture skips, nothing else is set up.
        if (IsSkipped()) return;
        ::setenv("QX_DOCUMENTS_DIR", (tmp.path() / "documents").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (tmp.path() / "config").c_str(), 1);
        project = std::make_unique<CProject>(host, QX_SAMPLE_DIR);
        project->SetRememberRecent(false);
        fs::create_directories(tmp.path() / "demo");
        ASSERT_TRUE(project->Create(tmp.path() / "demo" / "demo.prj", 1, "QX8K16").ok());
        fs::create_directories(project->OutputDir());
        std::string hex = HexRecord(0x0000, 0, {0x34, 0x12, 0x78, 0x56}) + HexRecord(0, 1, {});
        ASSERT_TRUE(WriteFileAtomic(project->OutputDir() / "demo.hex", hex).ok());
        ASSERT_TRUE(WriteFileAtomic(project->OutputDir() / "demo.cofv", "").ok());
        Serve("reply_us=0");
        // The emulator works on the project's device model, as in the IDE.
        emu = std::make_unique<CEmulator>(HidDeviceTable{EmuTableEntry()}, project->Device(), host);
        emu->SetTimeoutMs(300);
        runner = std::make_unique<ChipOperationRunner>(*project, *emu, debugInfo, host);
        // The pause hook becomes a no-op so waits inside the runner cost no time.
        runner->hooks.pause = [](int) {};
    }

    TempDir tmp;
    std::unique_ptr<CProject> project;
    CDebuggerFormat debugInfo{host};
    std::unique_ptr<ChipOperationRunner> runner;
};

// A project without a chip yields only the information box, with no output lines and no state
// texts.
TEST_F(ChipRunnerTest, WithoutAChipOnlyTheNoticeIsShown) {
    CProject none(host, QX_SAMPLE_DIR);
    ChipOperationRunner idle(none, *emu, debugInfo, host);
    host.boxes.clear();
    EXPECT_FALSE(idle.Run(ChipOperation::Program));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Please select the device");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Information);
    EXPECT_TRUE(host.lines.empty());
    EXPECT_TRUE(host.statusTexts.empty());
}

TEST_F(ChipRunnerTest, ProgramsTheBuiltImageAndReportsEachFailureWithItsBox) {
    int busy = 0;
    // Each busy(true) must be matched by a busy(false), so the count returns to 0.
    runner->hooks.busy = [&](bool on) { busy += on ? 1 : -1; };
    host.boxes.clear();
    ASSERT_TRUE(runner->Run(ChipOperation::Program)) << host.LinesOf(OutputList::Build).back();
    EXPECT_TRUE(runner->Run(ChipOperation::Verify));
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"Programing...", "Edit", "Verifying...", "Edit"}));
    // After the operations, the progress range is reset to {0, 0}.
    EXPECT_EQ(host.progressRange, (std::pair<int, int>{0, 0}));  // hidden
    EXPECT_TRUE(host.boxes.empty());
    // The image: the HEX bytes, 0xFF elsewhere, ROM Size x 2 bytes.
    auto image = ProgramImageOf(debugInfo, project->Device());
    // For QX8K16 the image is 2*16384 bytes; the bytes the HEX file does not set are 0xFF.
    ASSERT_EQ(image.size(), 2u * 16384);
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 6),
              (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56, 0xFF, 0xFF}));

    ASSERT_EQ(sim.Control("emu", "bad_status_chunk=0"), "ok");
    struct Case {
        ChipOperation op;
        std::vector<std::string> boxes;
    } cases[] = {
        {ChipOperation::Program, {"Chip programming failed!"}},
        {ChipOperation::BlankCheck, {"Chip empty check failed!"}},  // the check's own box, nothing more
        {ChipOperation::Download, {"Download project failed!"}},
    };
    // A build returning 0 counts as success, so Download goes on past its build step.
    runner->hooks.build = [] { return 0; };
    for (const Case& c : cases) {
        host.boxes.clear();
        host.statusTexts.clear();
        // Starting from Debug shows that each failed operation still returns the emulator to Edit.
        emu->SetState(DebugState::Debug);
        EXPECT_FALSE(runner->Run(c.op));
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(host.statusTexts.back(), "Edit");
        EXPECT_EQ(emu->State(), DebugState::Edit);
    }
    ASSERT_EQ(sim.Control("emu", "bad_status_chunk=-1"), "ok");
    // After programming a password, the erase shows the password box and then the erase box.
    project->Device().password.passNew = "abcd";
    ASSERT_TRUE(runner->Run(ChipOperation::Program));
    host.boxes.clear();
    EXPECT_FALSE(runner->Run(ChipOperation::Erase));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Chip Password Error!", "Chip erase failed!"}));
}

TEST_F(ChipRunnerTest, ImagesThatDoNotFitTheChipAreRefusedBeforeAnythingIsSent) {
    // Puts the original image on the chip, so the verify at the end compares against it.
    ASSERT_TRUE(runner->Run(ChipOperation::Program));
    const std::string end = HexRecord(0, 1, {});
    // The type-4 record sets the upper address half to 0x0001, so the data record lands at
    // 0x010000. It is accepted, as the final verify shows.
    const std::string optionArea = HexRecord(0, 4, {0x00, 0x01}) + HexRecord(0x0000, 0, {0xAA, 0x00});
    struct Case {
        const char* what;
        std::string hex;
        std::string box;  // a part of the box text
    } cases[] = {
        {"data beyond program memory", HexRecord(0, 0, {1, 2}) + HexRecord(0x8000, 0, {1, 2, 3}) + HexRecord(0x9000, 0, {4}) + end,
         "outside the memories of QX8K16 (HEX addresses 008000-008002, 009000)"},
        {"data past every area", HexRecord(0, 4, {0x00, 0x02}) + HexRecord(0x0010, 0, {1}) + end, "(HEX addresses 020010)"},
        {"conflicting overlap", HexRecord(0, 0, {0x34, 0x12}) + HexRecord(1, 0, {0x13}) + end,
         "Line 2: address 00000001 was set to 12 by an earlier record; this one sets 13."},
    };
    runner->hooks.build = [] { return 0; };
    for (const Case& c : cases) {
        for (ChipOperation op : {ChipOperation::Program, ChipOperation::Verify, ChipOperation::Download}) {
            ASSERT_TRUE(WriteFileAtomic(project->OutputDir() / "demo.hex", c.hex).ok());
            host.boxes.clear();
            host.statusTexts.clear();
            EXPECT_FALSE(runner->Run(op)) << c.what;
            ASSERT_EQ(host.boxes.size(), 1u) << c.what;
            EXPECT_NE(host.boxes[0].text.find(c.box), std::string::npos) << host.boxes[0].text;
            // An empty state-text list shows the refusal came before any operation started.
            EXPECT_TRUE(host.statusTexts.empty()) << c.what;  // the operation never started
        }
    }
    // The chip still holds the first image; the same byte given twice and the option area pass.
    ASSERT_TRUE(WriteFileAtomic(project->OutputDir() / "demo.hex",
                                HexRecord(0, 0, {0x34, 0x12}) + HexRecord(0, 0, {0x34, 0x12, 0x78, 0x56}) + optionArea + end)
                    .ok());
    // Giving the same bytes twice is accepted, and so is data in the option area.
    EXPECT_TRUE(runner->Run(ChipOperation::Verify)) << (host.boxes.empty() ? "" : host.boxes[0].text);
}

TEST_F(ChipRunnerTest, DownloadBuildsFirstAndStopsWhenTheBuildFails) {
    int saved = 0, shown = 0, updateChecks = 0;
    runner->hooks.saveAll = [&] { ++saved; };
    runner->hooks.showOutput = [&] { ++shown; };
    runner->hooks.updateCheck = [&] { ++updateChecks; };
    // A build returning 1 stops Download before it starts, with no box.
    runner->hooks.build = [] { return 1; };
    host.boxes.clear();
    EXPECT_FALSE(runner->Run(ChipOperation::Download));
    EXPECT_TRUE(host.statusTexts.empty());  // never started
    EXPECT_TRUE(host.boxes.empty());
    runner->hooks.build = [] { return 0; };
    ASSERT_TRUE(runner->Run(ChipOperation::Download, {{0x10, 1}}));
    EXPECT_EQ(emu->State(), DebugState::Debug);
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"Downloading...", "Debug"}));
    // saveAll and showOutput ran for both downloads, the failed build included; updateCheck ran
    // only for the download that proceeded.
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(updateChecks, 1);
    // Without its build outputs nothing starts (the debug tables show their box).
    fs::remove(project->OutputDir() / "demo.cofv");
    host.statusTexts.clear();
    EXPECT_FALSE(runner->Run(ChipOperation::Verify));
    EXPECT_TRUE(host.statusTexts.empty());
}

}  // namespace
}  // namespace qx::test
