// The chip operations against the simulated emulator: program / verify / blank check / erase on
// the chip, download into the emulator with its breakpoints, clear memory, the option area and
// password, the firmware gate, and every injected fault ending with its message.
#include <thread>

#include "common/platform/text_lines.h"
#include "common/text/text.h"

#include "ide/emulator/chip_operations.h"
#include "tests/ide/emulator/cemulator_fixture.h"

namespace qx::test {
namespace {

// Format fills the %d with the ROM size in words, as the round-trip test shows.
const char* const kProgramOk = "-------------------- Programming Successful (%d)-------------------------";
const char* const kVerifyFailed = "--------------------VERIFICATION FAILED-------------------------";
const char* const kEmptyFailed = "--------------------Empty check failed-------------------------";

// Selects which ChipOperations entry point Run calls; Download is the only one that also takes
// breakpoints.
enum class Op { Program, Verify, Blank, Erase, Download };

class ChipOperationsTest : public CEmulatorTest {
protected:
    // Every simulator in this file starts with reply_us=0, placed ahead of the caller's settings.
    void Serve(const std::string& settings = "") { CEmulatorTest::Serve("reply_us=0;" + settings); }
    // Each call builds a new ChipOperations and replaces the previous one, so any hook set on an
    // earlier instance is lost. To add a hook, set it on the instance this returns or through ops
    // afterwards. The pause hook becomes a no-op so the operations' waits cost no time.
    ChipOperations& Ops() {
        ops = std::make_unique<ChipOperations>(*emu, device, host);
        ops->pause = [](int) {};
        return *ops;
    }
    // Every word different; the first `blankWords` words erased.
    std::vector<uint8_t> Image(uint8_t seed, std::size_t blankWords = 0) const {
        // The image holds two bytes per ROM word and starts as 0xFF throughout, so words left
        // untouched read as erased.
        std::vector<uint8_t> image(2 * static_cast<std::size_t>(device.rom.size), 0xFF);
        // Each byte is i*7 + seed + i/256, truncated to 8 bits. The i/256 term shifts each
        // 256-byte page, so pages do not repeat one another. With seed 0x21, byte 0 is 0x21, byte
        // 1 is 0x28 and byte 256 is 0x22. Starting at 2*blankWords keeps the first blankWords
        // words at 0xFF.
        for (std::size_t i = 2 * blankWords; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + seed + i / 256);
        return image;
    }
    // Recorded lines and boxes are cleared first, so the assertions after a call see only that
    // operation's output.
    bool Run(Op op, const std::vector<uint8_t>& image, const std::vector<_BREAKPOINT>& bps = {}) {
        host.lines.clear();
        host.boxes.clear();
        switch (op) {
            case Op::Program: return Ops().Program(image);
            case Op::Verify: return Ops().Verify(image);
            case Op::Blank: return Ops().BlankCheck(image);
            case Op::Erase: return Ops().Erase(image);
            case Op::Download: return Ops().Download(image, bps);
        }
        // Reached only for a value outside the enum.
        return false;
    }
    std::vector<std::string> Lines() const { return host.LinesOf(OutputList::Build); }
    // An empty output list gives "" rather than reading past the end.
    std::string LastLine() const { return Lines().empty() ? "" : Lines().back(); }
    bool HasLine(const std::string& line) const {
        auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Opens the emulator for the read and closes it again. The checks are EXPECT rather than
    // ASSERT because the function returns a value, so a failed read hands back the zero-filled
    // vector.
    std::vector<uint8_t> Read(uint32_t at, std::size_t n) {
        std::vector<uint8_t> v(n);
        EXPECT_EQ(emu->Open(), 0);
        EXPECT_EQ(emu->ReadMemory(at, v.data(), n), 0);
        emu->Close();
        return v;
    }

    // Kept as a member so the instance outlives Ops() and tests can set hooks on it through ops
    // before calling it.
    std::unique_ptr<ChipOperations> ops;
};

// BlankCheckWord is checked against a table of memType values, each paired with the blank word it
// must give: 0xFFFF or 0x0000.
TEST(ChipOperationRules, BlankWordsAndEmulatorAddresses) {
    struct Case {
        uint8_t memType;
        uint16_t blank;
    } cases[] = {{0x02, 0xFFFF}, {0x01, 0xFFFF}, {0x03, 0x0000}, {0x43, 0xFFFF},
                 {0x83, 0x0000}, {0xC3, 0x0000}, {0x13, 0x0000}, {0x42, 0xFFFF}};
    for (const Case& c : cases) {
        CDevice device;
        device.id.memType = c.memType;
        EXPECT_EQ(BlankCheckWord(device), c.blank) << std::hex << int(c.memType);
    }
    // Going by the 32k - 1 rule stated further down, chunk 9 gives 9*32 - 1 = 0x011F, and chunk 0
    // wraps to 0xFFFF.
    EXPECT_EQ(UnsentChunkAddress(0), 0xFFFF);  // the first chunk
    EXPECT_EQ(UnsentChunkAddress(9), 0x011F);
    // Only the first address is moved; 0x9000 and 0x8003 come back unchanged.
    EXPECT_EQ(ProgrammingOptionAddress(0x9120), 0x8020u);
    EXPECT_EQ(ProgrammingOptionAddress(0x9000), 0x9000u);
    EXPECT_EQ(ProgrammingOptionAddress(0x8003), 0x8003u);
}

TEST_F(ChipOperationsTest, ProgramVerifyBlankCheckAndEraseRoundTrip) {
    for (const char* chip : {"QX8K16", "Q6F514", "QX2E16", "QX1A14"}) {
        SCOPED_TRACE(chip);
        Load(chip);
        // The simulator started on the first pass is reused for every later chip.
        if (!emu) Serve();
        const auto image = Image(0x21);
        const int words = device.rom.size;
        // On failure, the last Build line is printed to show where the operation stopped.
        ASSERT_TRUE(Run(Op::Program, image)) << LastLine();
        EXPECT_EQ(Lines().front(), "-------------------- Programming start-------------------------");
        EXPECT_TRUE(HasLine("-------------------- Download Start -------------------------"));
        EXPECT_EQ(LastLine(), Format(kProgramOk, words));
        EXPECT_TRUE(host.boxes.empty());
        // Programming leaves the emulator in Edit state.
        EXPECT_EQ(emu->State(), DebugState::Edit);

        // A chip just programmed verifies: each configuration word against what programming wrote.
        ASSERT_TRUE(Run(Op::Verify, image)) << LastLine();
        auto verified = Lines();
        EXPECT_TRUE(std::any_of(verified.begin(), verified.end(),
                                [](const std::string& l) { return l.rfind("    ConfigBit0 : 0x", 0) == 0; }));
        EXPECT_EQ(LastLine(), Format("---------Chip verification successful(%d Words)--------------", words));

        // A programmed chip fails the blank check at its first word. The data is printed high byte
        // first, so with seed 0x21 the line ends "DATA = 2821".
        EXPECT_FALSE(Run(Op::Blank, image));
        EXPECT_TRUE(HasLine(Format("    Blank Check Error : ADDRESS = 0000    DATA = %02X%02X", image[1], image[0])));
        EXPECT_EQ(LastLine(), kEmptyFailed);
        // Exactly one box, with an error icon, accompanies the failed check.
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, "Chip empty check failed!");
        EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);

        ASSERT_TRUE(Run(Op::Erase, image)) << LastLine();
        // Erase reports 12 words more than the ROM size.
        EXPECT_EQ(Lines(), (std::vector<std::string>{"-------------------- Erasing start-------------------------",
                                                     Format("----------------Erase Successful(%d Words)------------", words + 12),
                                                     "Ensure the code is correct with 'BlankCheck Chip'"}));
        // The progress range counts 32-byte chunks of those words+12 words, rounded up. For 16384
        // words that is (32768+24+31)/32 = 1025.
        EXPECT_EQ(host.progressRange, (std::pair<int, int>{0, (2 * words + 24 + 31) / 32}));

        // After the erase, the blank check passes and the progress bar ends back at 0.
        ASSERT_TRUE(Run(Op::Blank, image)) << LastLine();
        EXPECT_EQ(LastLine(), Format("---------Chip empty check successful(%d Words)---------", words));
        EXPECT_EQ(host.progress.back(), 0);

        // An erased chip no longer verifies against the image, and the failure also shows a box.
        EXPECT_FALSE(Run(Op::Verify, image));
        EXPECT_EQ(LastLine(), kVerifyFailed);
        EXPECT_EQ(host.boxes.back().text, "Chip verification failed!");
    }
}

TEST_F(ChipOperationsTest, DownloadLoadsTheEmulatorSetsBreakpointsAndEntersDebug) {
    Serve();
    int updateChecks = 0;
    // The first 64 words stay 0xFF, so the program starts with erased words.
    auto image = Image(0x5A, 64);  // erased words run on one by one
    Ops();
    ops->updateCheck = [&] { ++updateChecks; };
    host.lines.clear();
    // Sets one breakpoint at address 8; the run below must stop there.
    ASSERT_TRUE(ops->Download(image, {{8, 1}})) << LastLine();
    // Download calls the updateCheck hook exactly once.
    EXPECT_EQ(updateChecks, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"-------------------- Download Start -------------------------"}));
    EXPECT_EQ(emu->State(), DebugState::Debug);
    EXPECT_TRUE(host.boxes.empty());
    // The target was reset and stops at the breakpoint the download set again.
    ASSERT_EQ(emu->Run(), 0);
    uint32_t pc = 0;
    // Polls for up to 200 rounds of 5 ms while the run bit is still set. pc keeps the last value
    // the query reported.
    for (int i = 0; i < 200 && (emu->QueryTarget(pc) & kEmuRunBit); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(pc, 8u);
    Connect();  // program bytes are readable again until the next reset
    EXPECT_EQ(Read(0, image.size()), image);
}

TEST_F(ChipOperationsTest, ClearMemoryFillsTheDataMemoryAndRefreshesTheViews) {
    Serve();
    ASSERT_TRUE(Run(Op::Download, Image(1)));
    const uint8_t junk[4] = {1, 2, 3, 4};
    const uint32_t ram = static_cast<uint32_t>(device.ram.start);
    // Four non-0xFF bytes at ram+0x40 prove the clear really writes the data memory.
    ASSERT_EQ(emu->WriteRegisterBytes(ram + 0x40, ram + 0x43, junk), 0);
    int refreshed = 0;
    Ops().refreshViews = [&] { ++refreshed; };
    ASSERT_TRUE(ops->ClearMemory());
    EXPECT_EQ(refreshed, 1);
    // The progress range counts the RAM in 32-byte chunks.
    EXPECT_EQ(host.progressRange, (std::pair<int, int>{0, device.ram.size / 32}));
    // Reads from ram+0x20 to the end of the RAM; every byte there must be 0xFF.
    auto bytes = Read(ram + 0x20, static_cast<std::size_t>(device.ram.size) - 0x20);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; }));
    const auto image = Image(1);
    EXPECT_EQ(Read(0, 64), std::vector<uint8_t>(image.begin(), image.begin() + 64)) << "the program is untouched";

    // With the emulator absent, the clear fails.
    ASSERT_EQ(sim.Control("emu", "absent=1"), "ok");
    EXPECT_FALSE(ops->ClearMemory());
    // With a bad status on chunk 2 after a reset, the clear fails with the download error box
    // followed by the clear-memory box.
    ASSERT_EQ(sim.Control("emu", "absent=0;bad_status_chunk=2"), "ok");
    Connect();  // counts writes from here
    ASSERT_EQ(emu->Reset(), 0);
    EXPECT_FALSE(ops->ClearMemory());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Download code error10!", "Clear memory error!"}));
    // Still 1: neither failed clear calls refreshViews.
    EXPECT_EQ(refreshed, 1);
}

// The option area: bit 7 of the word at 0x8003 (class 1) set for download and cleared for
// programming; verification compares at most three words.
TEST_F(ChipOperationsTest, OptionWordsAreWrittenAndVerifiedAsTheChipTakesThem) {
    // On QX1A14, the second byte read at 0x8001 is the word at 0x8003. Programming writes 0xC5 as
    // 0x45, with bit 7 cleared. Downloading 0x45 writes it as 0xC5, with bit 7 set.
    Load("QX1A14");
    Serve();
    device.option.values[3] = 0xC5;
    ASSERT_TRUE(Run(Op::Program, Image(3)));
    EXPECT_EQ(Read(0x8001, 2), (std::vector<uint8_t>{device.option.values[2], 0x45}));
    device.option.values[3] = 0x45;
    ASSERT_TRUE(Run(Op::Download, Image(3)));
    Connect();
    EXPECT_EQ(Read(0x8001, 2), (std::vector<uint8_t>{device.option.values[2], 0xC5}));

    // QX8K16 is given eight option words at 0x8000 to 0x8007 with values 0x10 to 0x17.
    Load("QX8K16");
    device.option.optWords = 8;
    for (int i = 0; i < 8; ++i) {
        device.option.addresses[i] = static_cast<uint16_t>(0x8000 + i);
        device.option.values[i] = static_cast<uint8_t>(0x10 + i);
    }
    ASSERT_TRUE(Run(Op::Program, Image(4)));
    ASSERT_TRUE(Run(Op::Verify, Image(4)));
    std::vector<std::string> configLines;
    for (const auto& line : Lines())
        if (line.find("ConfigBit") != std::string::npos) configLines.push_back(line);
    // Only three ConfigBit lines appear, each pairing two values with the higher index as the high
    // byte. For example, values[1]=0x11 and values[0]=0x10 give 0x1110.
    EXPECT_EQ(configLines, (std::vector<std::string>{"    ConfigBit0 : 0x1110", "    ConfigBit1 : 0x1312",
                                                     "    ConfigBit2 : 0x1514"}));
    // Changing values[2] breaks ConfigBit1, which is reported at 8001. The chip still holds 1312
    // while the buffer has 1377.
    device.option.values[2] = 0x77;
    EXPECT_FALSE(Run(Op::Verify, Image(4)));
    EXPECT_TRUE(HasLine("    Verify Error : ADDRESS = 8001    CHIPDATA = 1312    BUFDATA = 1377"));
}

TEST_F(ChipOperationsTest, PasswordIsWrittenCheckedAndStopsAnErase) {
    Serve();
    // The default device has its password enabled; the rest of this test relies on that.
    ASSERT_EQ(device.password.passWDEn, 1);
    const auto image = Image(9);
    device.password.passNew = "";
    // An empty new password leaves the four password bytes at 0xFF.
    ASSERT_TRUE(Run(Op::Program, image));
    EXPECT_EQ(Read(kEmuPasswordBase, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    device.password.passNew = "abcd";
    // A set password is stored as its characters' bytes.
    ASSERT_TRUE(Run(Op::Program, image));
    EXPECT_EQ(Read(kEmuPasswordBase, 4), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));

    device.password.passOld = "wxyz";  // not what the chip holds
    // Each of these four operations refuses with the same single box when the old password does
    // not match.
    for (Op op : {Op::Verify, Op::Blank, Op::Erase, Op::Download}) {
        EXPECT_FALSE(Run(op, image));
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Chip Password Error!"}));
    }
    device.password.passOld = "abcd";  // known, yet erase refuses while any password is set
    EXPECT_FALSE(Run(Op::Erase, image));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Chip Has Password, Erase Error!"}));
    EXPECT_TRUE(Run(Op::Verify, image));
    device.password.passNew = "";
    ASSERT_TRUE(Run(Op::Program, image));  // clears the password again
    // Once the password is cleared by programming, erase succeeds again.
    EXPECT_TRUE(Run(Op::Erase, image));
}

// The gate asks for the firmware version only when the device says so.
TEST_F(ChipOperationsTest, FirmwareGateRefusesOldOrSilentEmulators) {
    // Each case names a chip, simulator settings, whether Download and Program succeed, and the
    // box text expected on refusal (nullptr for no box).
    struct Case {
        const char* chip;
        const char* settings;
        bool ok;
        const char* box;
    } cases[] = {
        {"QX8K16", "firmware=V1.29", false, "The firmware version of the simulator is too low, please upgrade!"},
        {"QX8K16", "firmware=V1.30", true, nullptr},
        {"QX8K16", "noreply_cmd=0xD0", false, "The simulator is not connected!!!"},
        {"QX2E16", "firmware=V0.1;noreply_cmd=0xD0", true, nullptr},  // no HaveVersionCheck2: never asked
    };
    // One simulator serves all cases.
    Serve();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.settings);
        Load(c.chip);
        // Before each case's own settings, noreply_cmd and firmware are reset, so an earlier
        // case's settings cannot carry over.
        ASSERT_EQ(sim.Control("emu", std::string("noreply_cmd=-1;firmware=V2.1.0;") + c.settings), "ok");
        for (Op op : {Op::Download, Op::Program}) {
            EXPECT_EQ(Run(op, Image(5)), c.ok);
            ASSERT_EQ(host.boxes.size(), c.box ? 1u : 0u);
            if (c.box) {
                EXPECT_EQ(host.boxes[0].text, c.box);
                // Gate refusals show a box without an icon.
                EXPECT_EQ(host.boxes[0].icon, MsgIcon::None);
            }
        }
    }
}

// A failed write shows the emulator's 7-byte reply; with 1-byte replies the rest of the buffer
// still holds the request (address - 1, length, first data bytes).
TEST_F(ChipOperationsTest, FailedWritesShowTheReplyAndTheFailureText) {
    // Chunk 0 fails. The line before the last shows address 0, whatever the chip returned, and the
    // buffer's first word, high byte first.
    Serve();
    const auto image = Image(0x31);
    ASSERT_EQ(sim.Control("emu", "bad_status_chunk=0"), "ok");
    EXPECT_FALSE(Run(Op::Download, image));
    auto lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].rfind(Format("ADDR = 0X0000  ChipData = 0X"), 0), 0u) << lines[lines.size() - 2];
    EXPECT_NE(lines[lines.size() - 2].find(Format("BufferData = 0X%02X%02X", image[1], image[0])), std::string::npos);
    EXPECT_EQ(LastLine(), "-------------------- Download Failed -------------------------");

    // Chunk 20 starts at byte 640 = 0x280. With 1-byte replies, the ChipData low byte is 0x20, the
    // 32-byte length, and BufferData 027F is that address minus 1. ADDR and the ChipData high byte
    // come from image[642], image[641] and image[640], which still sit in the buffer.
    ASSERT_EQ(sim.Control("emu", "bad_status_chunk=20;long_reply=0"), "ok");
    EXPECT_FALSE(Run(Op::Program, image));
    EXPECT_TRUE(HasLine(Format("ADDR = 0X%02X%02X  ChipData = 0X%02X20  BufferData = 0X027F", image[642], image[641],
                               image[640])));
    EXPECT_EQ(LastLine(), "-------------------- Programming Failure -------------------------");
}

// A chunk that cannot be sent shows 32k - 1: the emulator drops off the bus at chunk 8 (once the
// first status is back), so chunk 9 is the first that cannot leave the host.
TEST_F(ChipOperationsTest, AChunkThatCannotBeSentShowsTheAddressBeforeIt) {
    // Unplugs the emulator from inside the progress callback. At position 0 the simulator is told
    // to disconnect after one more report (only once). At position 1 it sleeps 100 ms, so the next
    // write finds the link gone.
    class UnplugHost : public RecordingHost {
    public:
        explicit UnplugHost(SimTestServer& sim) : sim_(sim) {}
        void ProgressPos(int pos) override {
            if (pos == 0 && !unplugged_) unplugged_ = sim_.Control("emu", "disconnect_after=1") == "ok";
            if (pos == 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the link is gone
            RecordingHost::ProgressPos(pos);
        }

    private:
        SimTestServer& sim_;
        bool unplugged_ = false;
    };
    // With link_us=0 the reports arrive at once, so the disconnect happens while the download is
    // still writing.
    Serve("link_us=0");  // every report is taken at once, so the unplugging meets a write
    UnplugHost unplug(sim);
    // A local ChipOperations is used so the unplugging host receives the progress calls.
    ChipOperations local(*emu, device, unplug);
    EXPECT_FALSE(local.Download(Image(2), {}));
    auto lines = unplug.LinesOf(OutputList::Build);
    // The empty line stands between the start line and the unsent chunk's address, 0x011F for
    // chunk 9.
    EXPECT_EQ(lines, (std::vector<std::string>{"-------------------- Download Start -------------------------", "",
                                               "ADDR = 0X011F",
                                               "-------------------- Download Failed -------------------------"}));
}

// Every fault ends the operation with its message, within the time-outs.
TEST_F(ChipOperationsTest, EveryFaultEndsWithItsMessage) {
    const char* kNoEmulator = "No emulator answered: check that the emulator is connected by USB and powered.";
    const char* kEraseFailed = "---------------------Erase Failed-------------------------";
    // The mismatch text is looked up with the device's catalogue name, as the operation reports
    // it.
    const std::string mismatch = TextF("chipops.chip_mismatch", device.catalogueName.c_str());
    // set holds simulator controls separated by "|", sent in order; reset undoes them after the
    // case. A null lastLine means Download prints nothing and the others print only their start
    // line.
    struct Case {
        const char* set;
        const char* reset;
        Op op;
        const char* lastLine;  // nullptr: the start line is the last
        std::vector<std::string> boxes;
    } cases[] = {
        {"absent=1", "absent=0", Op::Program, nullptr, {"The simulator is not connected!!!"}},
        {"absent=1", "absent=0", Op::Verify, "-------------------- VERIFICATION FAILED -------------------------", {kNoEmulator}},
        {"absent=1", "absent=0", Op::Blank, "-------------------- Empty check failed -------------------------", {kNoEmulator}},
        {"absent=1", "absent=0", Op::Erase, kEraseFailed, {kNoEmulator}},
        {"noreply=1", "noreply=0", Op::Download, nullptr, {"The simulator is not connected!!!"}},
        {"noreply=1", "noreply=0", Op::Verify, "-------------------- VERIFICATION FAILED -------------------------", {kNoEmulator}},
        {"delay_ms=600", "delay_ms=0", Op::Blank, "-------------------- Empty check failed -------------------------", {kNoEmulator}},
        {"delay_ms=600", "delay_ms=0", Op::Erase, kEraseFailed, {kNoEmulator}},
        // Each cause is named, in the user's language (no Chinese line in English).
        {"no_chip=1", "no_chip=0", Op::Download, "-------------------- Download Failed -------------------------",
         {"Chip Unconnected or Chip Connected Error!"}},
        {"no_chip=1", "no_chip=0", Op::Program, "-------------------- Programming Failed -------------------------",
         {"Chip Unconnected or Chip Connected Error!"}},
        {"chip=Q6F514", "chip=auto", Op::Download, "-------------------- Download Failed -------------------------",
         {mismatch}},
        {"chip=Q6F514", "chip=auto", Op::Blank, "-------------------- Empty check failed -------------------------", {mismatch}},
        // Reports are counted from the moment the emulator is attached again.
        {"absent=1|absent=0;disconnect_after=12", "disconnect_after=-1;absent=0", Op::Program,
         "-------------------- Programming Failure -------------------------", {}},
        {"absent=1|absent=0;disconnect_after=6", "disconnect_after=-1;absent=0", Op::Verify, kVerifyFailed,
         {"Chip verification failed!"}},
        {"absent=1|absent=0;disconnect_after=5", "disconnect_after=-1;absent=0", Op::Erase, nullptr,
         {"Usb No Connect!.............."}},
        {"bad_status_chunk=0", "bad_status_chunk=-1", Op::Program,
         "-------------------- Programming Failure -------------------------", {}},
    };
    Serve();
    // A 200 ms time-out keeps each fault within the 10-second bound checked below.
    emu->SetTimeoutMs(200);
    const auto image = Image(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        for (const std::string_view part : SplitTokens(c.set, "|")) ASSERT_EQ(sim.Control("emu", std::string(part)), "ok");
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Run(c.op, image));
        // Every fault must end the operation in under ten seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        auto lines = Lines();
        if (c.lastLine) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), c.lastLine);
        } else {
            EXPECT_EQ(lines.size(), c.op == Op::Download ? 0u : 1u);  // nothing beyond the start line
        }
        EXPECT_EQ(BoxTexts(), c.boxes);
        ASSERT_EQ(sim.Control("emu", c.reset), "ok");
        // Delay cases answer 600 ms late, so the loop waits 700 ms for those replies to drain
        // before the next case starts.
        if (std::string(c.set).find("delay") != std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(700));  // late replies drain
    }
}

}  // namespace
}  // namespace qx::test
