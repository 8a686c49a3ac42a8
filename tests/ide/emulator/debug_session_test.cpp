// The debug session on the Counter16 sample in the simulated emulator: breakpoints, the four
// stepping commands, halt, run to cursor, the breakpoint list's limit, re-synchronisation of
// stored breakpoints and markers, the command rules, and leaving debugging when the target is
// lost.
#include <gmock/gmock.h>

#include "common/platform/profile.h"
#include "common/text/text.h"
#include "tests/ide/emulator/debug_session_fixture.h"

namespace qx::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

TEST_F(DebugSessionTest, DownloadShowsTheResetLineAndBreakpointsStopTheRun) {
    ui.OpenAllProjectFiles(project);
    Serve();
    Download();
    EXPECT_EQ(session->State(), DebugState::Debug);
    EXPECT_EQ(Current(), At("main.asm", "GOTO    main"));
    EXPECT_THAT(ui.appliedLayouts, ElementsAre("DEBUG"));

    EditorLine call = At("main.asm", "CALL    digit_of");
    ASSERT_TRUE(session->ToggleBreakpointAt(call));
    EXPECT_EQ(ui.MarkersAt(call.path, call.line), kMarkBreakpoint);
    ASSERT_EQ(session->EmulatorBreakpoints().size(), 1u);
    session->Run();
    EXPECT_EQ(session->State(), DebugState::Running);
    EXPECT_EQ(ui.TimerPeriod(kPollTimer), kPollAfterRunMs);
    Poll();
    EXPECT_EQ(session->State(), DebugState::Debug);
    EXPECT_EQ(Current(), call);
    EXPECT_EQ(session->PcText(), Format("PC: %04X", static_cast<unsigned>(session->EmulatorBreakpoints()[0].address)));

    // Timer 2 refreshes every view once, then stops itself.
    ASSERT_EQ(ui.TimerPeriod(kRefreshTimer), kRefreshDelayMs);
    ui.refreshes.clear();
    session->OnTimer(kRefreshTimer);
    EXPECT_THAT(ui.refreshes, ElementsAre(kRefreshAllViews));
    EXPECT_FALSE(ui.TimerPeriod(kRefreshTimer));

    // Toggling again removes marker and breakpoint: the next run passes the line.
    EXPECT_TRUE(session->ToggleBreakpointAt(call));
    EXPECT_EQ(ui.MarkersAt(call.path, call.line), kMarkCurrent);
    EXPECT_TRUE(session->EmulatorBreakpoints().empty());
    EXPECT_TRUE(host.boxes.empty()) << BoxTexts()[0];
}

TEST_F(DebugSessionTest, StepsOverIntoAndOutOfCalls) {
    ui.OpenAllProjectFiles(project);
    Serve();
    Download();
    EditorLine call = At("main.asm", "CALL    digit_of");
    EditorLine after = At("main.asm", "MOVAR   DISPLAY");
    ASSERT_TRUE(session->ToggleBreakpointAt(call));
    session->Run();
    Poll();
    ASSERT_EQ(Current(), call);

    session->StepOver();
    EXPECT_EQ(session->State(), DebugState::Running);
    EXPECT_EQ(ui.TimerPeriod(kPollTimer), kPollAfterStepMs);
    Poll();
    EXPECT_EQ(Current(), after);
    EXPECT_EQ(session->LastStepKind(), StepKind::Over);

    // Round the loop to the call again, then into it and out.
    session->Run();
    Poll();
    ASSERT_EQ(Current(), call);
    session->StepInto();
    Poll();
    EXPECT_EQ(Current(), At("table.asm", "ADDIA   low(segments)"));
    session->StepInto();
    Poll();
    EXPECT_EQ(Current(), At("table.asm", "MOVAR   FSR0"));
    session->StepOut();
    Poll();
    EXPECT_EQ(Current(), after);
    EXPECT_EQ(session->LastStepKind(), StepKind::Out);

    // A library routine has no source lines: Step Into goes on stepping until a line is reached.
    EditorLine mul = At("main.asm", "CALL    mul8");
    session->ToggleBreakpointAt(call);  // off
    session->ToggleBreakpointAt(mul);
    session->Run();
    Poll();
    ASSERT_EQ(Current(), mul);
    session->StepInto();
    Poll();
    EXPECT_EQ(Current(), At("main.asm", "MOVR    mul_lo,0"));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(DebugSessionTest, HaltStopsOnASourceLine) {
    ui.OpenAllProjectFiles(project);
    Serve();
    Download();
    session->Run();
    ASSERT_EQ(session->State(), DebugState::Running);
    session->OnTimer(kPollTimer);  // still running: the poll goes on
    EXPECT_EQ(ui.TimerPeriod(kPollTimer), kPollAfterRunMs);
    session->Halt();
    EXPECT_EQ(session->State(), DebugState::Debug);
    EXPECT_EQ(session->LastStepKind(), StepKind::Halt);
    EXPECT_EQ(ui.TimerPeriod(kPollTimer), kPollAfterStepMs);
    ASSERT_TRUE(Current());
    EXPECT_GE(tables.FindAddress(Current()->line + 1, *project.Files().Find(Current()->path)), 0);
    EXPECT_THAT(ui.refreshes, Contains(kRefreshAllViews));
}

TEST_F(DebugSessionTest, RunToCursorRunsToAValidLineOnly) {
    ui.OpenAllProjectFiles(project);
    Serve();
    Download();
    EditorLine target = At("main.asm", "MOVAR   result");
    ui.Activate(File("main.asm"), LineOf("main.asm", "; main.asm"));  // a comment: no code
    EXPECT_FALSE(session->IsEnabled(DebugCommand::RunToCursor));
    session->RunToCursor();
    EXPECT_EQ(session->State(), DebugState::Debug);
    EXPECT_FALSE(session->TemporaryBreakpoint());

    ui.Activate(target.path, target.line);
    EXPECT_TRUE(session->IsEnabled(DebugCommand::RunToCursor));
    session->RunToCursor();
    EXPECT_EQ(session->State(), DebugState::Running);
    EXPECT_EQ(ui.TimerPeriod(kPollTimer), kPollAfterRunToMs);
    EXPECT_TRUE(session->TemporaryBreakpoint());
    Poll();
    EXPECT_EQ(Current(), target);
    EXPECT_FALSE(session->TemporaryBreakpoint());
    // The temporary breakpoint is gone from the emulator: the next run does not stop there.
    session->Run();
    for (int i = 0; i < 20; ++i) session->OnTimer(kPollTimer);
    EXPECT_EQ(session->State(), DebugState::Running);
}

TEST_F(DebugSessionTest, ToggleInEditShowsTheDownloadNotice) {
    ui.OpenAllProjectFiles(project);
    EditorLine call = At("main.asm", "CALL    digit_of");
    EXPECT_FALSE(session->ToggleBreakpointAt(call));
    EXPECT_THAT(BoxTexts(), ElementsAre(Text("ide.10016")));
    EXPECT_EQ(ui.MarkersAt(call.path, call.line), 0);
    // A file outside the project is refused without a word.
    EXPECT_FALSE(session->ToggleBreakpointAt({"/elsewhere/other.asm", 3}));
    EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(DebugSessionTest, The33rdBreakpointReplacesThe32nd) {
    ui.OpenAllProjectFiles(project);
    Serve();
    Download();
    std::vector<_LINEINFO> lines;
    for (const _LINEINFO& l : tables.LineTable())
        if (tables.FindAddress(l.line, l.file) == static_cast<int64_t>(l.address)) lines.push_back(l);
    ASSERT_GE(lines.size(), 33u);
    for (std::size_t i = 0; i < 33; ++i) {
        ASSERT_TRUE(session->ToggleBreakpointAt({project.Files()[lines[i].file], lines[i].line - 1})) << i;
    }
    ASSERT_EQ(session->EmulatorBreakpoints().size(), kMaxEmulatorBreakpoints);
    EXPECT_EQ(session->EmulatorBreakpoints()[30].address, lines[30].address);
    EXPECT_EQ(session->EmulatorBreakpoints()[31].address, lines[32].address);
}

TEST_F(DebugSessionTest, TheEmulatorsLimitRemovesTheMarkerAgain) {
    ui.OpenAllProjectFiles(project);
    Serve("breakpoints=1");
    Download();
    EditorLine a = At("main.asm", "CALL    digit_of"), b = At("main.asm", "CALL    mul8");
    ASSERT_TRUE(session->ToggleBreakpointAt(a));
    EXPECT_FALSE(session->ToggleBreakpointAt(b));
    EXPECT_THAT(BoxTexts(), Contains(Text("ide.10009")));
    EXPECT_EQ(ui.MarkersAt(b.path, b.line), 0);
    EXPECT_EQ(session->EmulatorBreakpoints().size(), 1u);
}

TEST_F(DebugSessionTest, ResynchronisationMovesBreakpointsToValidLinesWithOneBox) {
    // Stored (file closed): "ORG 0x0008" has no code, RETIE after it has; the last line of a
    // file ("END") has no valid line after it and is dropped. Markers (file open) likewise.
    int main = FileIndex("main.asm");
    int table = FileIndex("table.asm");
    project.Breakpoints() = {{LineOf("main.asm", "ORG     0x0008"), main, kBreakpointEnabled},
                             {LineOf("main.asm", "        END"), main, kBreakpointEnabled},
                             {LineOf("main.asm", "CALL    mul8"), main, kBreakpointDisabled}};
    ui.OpenProjectFile(project, static_cast<std::size_t>(table));
    int comment = LineOf("table.asm", "; digit_of:");
    ui.AddMarker(File("table.asm"), comment, kMarkBreakpoint);
    Serve();
    Download();
    host.boxes.clear();
    session->ResynchroniseBreakpoints();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, Text("session.breakpoints_moved"));
    EXPECT_EQ(host.boxes[0].caption, "Information");

    std::vector<_LINEFLAG> expected = {{LineOf("main.asm", "RETIE"), main, kBreakpointEnabled},
                                       {LineOf("main.asm", "CALL    mul8"), main, kBreakpointDisabled}};
    EXPECT_EQ(project.Breakpoints(), expected);
    int moved = LineOf("table.asm", "ADDIA   low(segments)");
    EXPECT_THAT(ui.MarkedLines(File("table.asm"), kMarkBreakpoints), ElementsAre(moved));
    std::vector<_BREAKPOINT> list = {
        {static_cast<uint32_t>(tables.FindAddress(expected[0].line + 1, main)), 1},
        {static_cast<uint32_t>(tables.FindAddress(expected[1].line + 1, main)), 0},
        {static_cast<uint32_t>(tables.FindAddress(moved + 1, table)), 1}};
    EXPECT_EQ(session->EmulatorBreakpoints(), list);

    // Nothing left to move: no box. The disabled breakpoint does not stop the program.
    session->ResynchroniseBreakpoints();
    EXPECT_EQ(host.boxes.size(), 1u);
    session->Run();
    Poll();
    EXPECT_EQ(Current(), (EditorLine{File("table.asm"), moved}));
}

TEST_F(DebugSessionTest, BreakpointDialogListsAndReplacesEveryBreakpoint) {
    int main = FileIndex("main.asm");
    project.Breakpoints() = {{LineOf("main.asm", "CALL    mul8"), main, kBreakpointDisabled}};
    ui.OpenProjectFile(project, static_cast<std::size_t>(FileIndex("table.asm")));
    EditorLine rdt = At("table.asm", "RDT");
    ui.AddMarker(rdt.path, rdt.line, kMarkBreakpoint);
    std::vector<BreakpointEntry> entries = session->BreakpointDialogEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "'" + File("main.asm") + "'. " + std::to_string(LineOf("main.asm", "CALL    mul8") + 1));
    EXPECT_FALSE(entries[0].enabled);
    EXPECT_TRUE(entries[1].enabled);
    EXPECT_EQ(entries[1].line, rdt.line + 1);

    // "Remove" the first; OK: the open file keeps its marker, the stored list is emptied.
    entries.erase(entries.begin());
    entries[0].enabled = false;
    session->ApplyBreakpointDialog(entries);
    EXPECT_TRUE(project.Breakpoints().empty());
    EXPECT_EQ(ui.MarkersAt(rdt.path, rdt.line), kMarkDisabled);
    EXPECT_TRUE(session->IsEnabled(DebugCommand::ClearAllBreakpoints));
    session->ClearAllBreakpoints();
    EXPECT_EQ(ui.MarkersAt(rdt.path, rdt.line), 0);
    EXPECT_FALSE(session->IsEnabled(DebugCommand::ClearAllBreakpoints));
}

TEST_F(DebugSessionTest, ALostTargetLeavesDebugging) {
    struct Case {
        const char* name;
        const char* fault;
        void (DebugSession::*command)();
        bool box;   // text 10011 as a box (poll) or as an output line (stepping)
        bool text;  // 10011 shown at all (an absent emulator leaves silently)
    } cases[] = {
        {"runaway while running", "runaway=1", &DebugSession::Run, true, true},
        {"runaway while stepping", "runaway=1", &DebugSession::StepInto, false, true},
        {"runaway on halt", "runaway=1", &DebugSession::Halt, false, true},
        {"emulator gone on a step", "absent=1", &DebugSession::StepOver, false, false},
        {"emulator gone on a run", "absent=1", &DebugSession::Run, false, false},
    };
    ui.OpenAllProjectFiles(project);
    Serve();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sim.Control("emu", "runaway=0;absent=0"), "ok");
        Download();
        ASSERT_EQ(session->State(), DebugState::Debug);
        host.boxes.clear();
        host.lines.clear();
        ASSERT_EQ(sim.Control("emu", c.fault), "ok");
        (session.get()->*c.command)();
        Poll();
        EXPECT_EQ(session->State(), DebugState::Edit);
        EXPECT_FALSE(Current());
        EXPECT_FALSE(ui.TimerPeriod(kPollTimer));
        bool boxed = !host.boxes.empty() && host.boxes.back().text == Text("ide.10011");
        bool printed = !host.lines.empty() && host.lines.back().text == Text("ide.10011");
        EXPECT_EQ(boxed, c.box && c.text);
        EXPECT_EQ(printed, !c.box && c.text);
    }
}

TEST_F(DebugSessionTest, LeavingSavesTheViewsAndEnteringRestoresThem) {
    ui.OpenAllProjectFiles(project);
    Serve();
    session->SetProfileKey(std::string(kIdeProfileKey));
    Download();
    EXPECT_EQ(ui.DebugViewsShown(), DebugViewSet{});  // nothing saved yet: all hidden
    ui.ShowDebugViews({true, false, true, false});
    session->Stop();
    EXPECT_EQ(session->State(), DebugState::Edit);
    EXPECT_EQ(ui.DebugViewsShown(), DebugViewSet{});
    EXPECT_THAT(ui.savedLayouts, ElementsAre("DEBUG"));
    UserProfile profile(kIdeProfileKey);
    EXPECT_EQ(profile.GetInt("DebugWindows", "MemoryBar", 0), 1);
    EXPECT_EQ(profile.GetInt("DebugWindows", "WatchBar", 0), 1);
    EXPECT_EQ(profile.GetInt("DebugWindows", "StackBar", 1), 0);
    Download();
    EXPECT_EQ(ui.DebugViewsShown(), (DebugViewSet{true, false, true, false}));
}

// The sample's outputs read as those of a C project (XC8 for a 14-bit core): without line
// information for the reset address and for one line after main, and with the function line
// that gives main's address.
TEST_F(DebugSessionTest, ACProjectRunsOnToMainAndStepsOverLinesWithoutSource) {
    ProjectSettings settings = project.Settings();
    settings.projectType = kCProject;
    settings.cCompiler = 2;
    project.SetSettings(settings);
    fs::path dump = project.OutputDir() / "Counter16.cofv";
    std::string text = *ReadFileBytes(dump);
    for (const char* line : {"9        0x0      main.asm\n", "17       0x12     main.asm\n"}) {
        std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        text.erase(at, std::string(line).size());
    }
    text += "\n  _main  CODE  000f  0010  25  main.asm\n";
    ASSERT_TRUE(WriteFileAtomic(dump, text).ok());
    ASSERT_TRUE(tables.Load(DebugProjectOf(MakeBuildInputs(project))));
    ASSERT_EQ(tables.MainAddress(), 0x10u);
    ui.OpenAllProjectFiles(project);
    Serve();
    Download();  // reset: PC 0 has no line, so the session runs on to main
    EXPECT_EQ(Current(), At("main.asm", "MOVIR   count,0"));
    EXPECT_FALSE(session->TemporaryBreakpoint());

    // A step that ends on code without a line is repeated by the poll until a line is reached.
    session->SetStepLimit(0);
    session->StepInto();
    Poll();
    EXPECT_EQ(Current(), At("main.asm", "CALL    digit_of"));
    EXPECT_EQ(session->State(), DebugState::Debug);

    // A program counter outside the program's code leaves debugging.
    session->ShowProgramCounter(0x0F00);
    EXPECT_EQ(session->State(), DebugState::Edit);
}

// A step over that ends on a call without a source line steps over that call too: the search
// for a line keeps the routine's kind instead of descending into the called routine.
TEST_F(DebugSessionTest, StepOverKeepsItsKindWhileLookingForALine) {
    fs::path dump = project.OutputDir() / "Counter16.cofv";
    std::string text = *ReadFileBytes(dump);
    const std::string callLine = "18       0x13     main.asm\n";
    std::size_t at = text.find(callLine);
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(WriteFileAtomic(dump, text.erase(at, callLine.size())).ok());
    ASSERT_TRUE(tables.Load(DebugProjectOf(MakeBuildInputs(project))));
    ui.OpenAllProjectFiles(project);
    Serve();
    Download();
    EditorLine before = At("main.asm", "MOVR    count,0");  // the line before the call
    ASSERT_TRUE(session->ToggleBreakpointAt(before));
    session->Run();
    Poll();
    ASSERT_EQ(Current(), before);
    session->StepOver();
    Poll();
    EXPECT_EQ(Current(), At("main.asm", "MOVAR   DISPLAY"));
}

// A C project for a chip whose C_Type is 3: the Blink14 outputs read as XC8's, without a line
// for the reset address, with main at 0x10 and a listing that holds the reset address.
class Xc8DebugSessionTest : public DebugSessionTest {
protected:
    void SetUp() override {
        DebugSessionTest::SetUp();
        if (IsSkipped()) return;
        OpenSample("Blink14");
        project.Device().id.cType = 3;  // the rules of type-3 chips on the sample's outputs
        ProjectSettings settings = project.Settings();
        settings.projectType = kCProject;
        project.SetSettings(settings);
        fs::path dump = project.OutputDir() / "Blink14.cofv";
        std::string text = *ReadFileBytes(dump);
        std::size_t at = text.find("9        0x0      main.asm\n");
        ASSERT_NE(at, std::string::npos);
        ASSERT_TRUE(WriteFileAtomic(dump, text.erase(at, 27)).ok());
        listing = project.OutputDir() / "Blink14.lst";
        ASSERT_TRUE(WriteFileAtomic(listing, "listing\n  000000  1010\t\t\t\tGOTO 0x10\n  000008  0003\t\t\t\tRETIE\n").ok());
        ASSERT_TRUE(WriteFileAtomic(project.OutputDir() / "Blink14.map", "  _main  CODE  0010  0000  20\n").ok());
        ASSERT_TRUE(tables.Load(DebugProjectOf(MakeBuildInputs(project))));
        ASSERT_EQ(tables.MainAddress(), 0x10u);
        ui.OpenAllProjectFiles(project);
    }
    fs::path listing;
};

TEST_F(Xc8DebugSessionTest, CodeWithoutLineShowsTheListingLine) {
    stru_ItemInfo& item = project.Device().option.words.at(0).items.at(0);
    item.resetBit = 1;  // the chip resets to 0x100, so address 0 is code without a line
    for (stru_ItemDetailInfo& choice : item.details) choice.resetType = 0, choice.resetVal = 0x100;
    Serve();
    Download();
    EXPECT_EQ(ui.listing, (EditorLine{listing.string(), 1}));
    EXPECT_FALSE(Current());
    EXPECT_EQ(ui.TimerPeriod(kRefreshTimer), kRefreshDelayMs);
    session->Stop();  // leaving debugging closes the listing
    EXPECT_FALSE(ui.ActiveEditor());
}

TEST_F(Xc8DebugSessionTest, AChipWithoutAResetVectorOptionRunsOnToMainFromZero) {
    Serve();
    Download();
    EXPECT_EQ(Current(), At("main.asm", "CLRR    counter"));
    EXPECT_FALSE(ui.listing);
}

TEST_F(Xc8DebugSessionTest, AResetAddressOfTheConfigurationRunsOnToMain) {
    stru_ItemInfo& item = project.Device().option.words.at(0).items.at(0);
    item.resetBit = 1;  // every setting of the first item names reset address 0
    for (stru_ItemDetailInfo& choice : item.details) choice.resetType = 0, choice.resetVal = 0;
    ASSERT_TRUE(project.Device().IsResetAddress(0));
    Serve();
    Download();
    EXPECT_EQ(Current(), At("main.asm", "CLRR    counter"));
    EXPECT_FALSE(ui.listing);
}

TEST(DebugCommandRules, FollowTheStateAndTheProject) {
    DebugCommandContext edit{DebugState::Edit, true, true, true, true, false};
    DebugCommandContext debug = edit, running = edit, empty = edit;
    debug.state = DebugState::Debug;
    running.state = DebugState::Running;
    empty.projectHasFiles = false;
    struct Case {
        DebugCommand command;
        bool edit, debug, running, emptyProject;
    } cases[] = {
        {DebugCommand::Download, true, true, true, false},
        {DebugCommand::Run, false, true, false, false},
        {DebugCommand::Halt, false, false, true, false},
        {DebugCommand::Stop, false, true, true, false},
        {DebugCommand::BreakpointDialog, true, true, false, false},
        {DebugCommand::RunToCursor, false, true, false, false},
        {DebugCommand::ToggleBreakpoint, false, true, false, false},
        {DebugCommand::ClearAllBreakpoints, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        EXPECT_EQ(DebugCommandEnabled(c.command, edit), c.edit);
        EXPECT_EQ(DebugCommandEnabled(c.command, debug), c.debug);
        EXPECT_EQ(DebugCommandEnabled(c.command, running), c.running);
        EXPECT_EQ(DebugCommandEnabled(c.command, empty), c.emptyProject);
    }
    debug.activeWindowIsEditor = false;  // run to cursor from another window
    EXPECT_TRUE(DebugCommandEnabled(DebugCommand::RunToCursor, debug));
    EXPECT_FALSE(DebugCommandEnabled(DebugCommand::ToggleBreakpoint, debug));
    edit.anyBreakpoint = true;
    EXPECT_TRUE(DebugCommandEnabled(DebugCommand::ClearAllBreakpoints, edit));
}

}  // namespace
}  // namespace qx::test
