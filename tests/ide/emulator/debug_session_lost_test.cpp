// The debug session and an emulator that goes away while the program runs: unplugged, silent
// or its simulator killed; a short silence is a glitch the run survives.
#include <chrono>
#include <string>
#include <vector>

#include "common/text/text.h"
#include "tests/ide/emulator/debug_session_fixture.h"

namespace qx::test {
namespace {

TEST_F(DebugSessionTest, AnEmulatorLostWhileRunningLeavesWithText10011) {
    ui.OpenAllProjectFiles(project);
    Serve();
    // Unanswered polls wait a short time-out; answers that must come get a long one, so that a
    // loaded machine (sanitizers, parallel tests) cannot turn a late answer into a lost emulator.
    auto silentPolls = [&] { emu->SetTimeoutMs(200); };
    auto answeredPolls = [&] { emu->SetTimeoutMs(2000); };
    session->SetLostEmulatorLimit({3, 60000});
    // Polls until the timer stops (at most 50); the number of polls made.
    auto pollUntilStopped = [&] {
        int polls = 0;
        while (ui.TimerPeriod(kPollTimer) && polls < 50) {
            session->OnTimer(kPollTimer);
            ++polls;
        }
        return polls;
    };
    auto runFreely = [&] {
        answeredPolls();
        ASSERT_EQ(sim.Control("emu", "noreply=0;absent=0"), "ok");
        Download();
        ASSERT_EQ(session->State(), DebugState::Debug);
        session->Run();
        session->OnTimer(kPollTimer);
        ASSERT_EQ(session->State(), DebugState::Running);
        host.boxes.clear();
    };
    auto expectLeftWith10011 = [&](const char* what) {
        EXPECT_EQ(session->State(), DebugState::Edit) << what;
        EXPECT_FALSE(ui.TimerPeriod(kPollTimer)) << what;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("ide.10011")}) << what;
    };

    // A few unanswered polls are a glitch: the run goes on once the emulator answers again.
    runFreely();
    ASSERT_EQ(sim.Control("emu", "noreply=1"), "ok");
    silentPolls();
    session->OnTimer(kPollTimer);
    session->OnTimer(kPollTimer);
    ASSERT_EQ(sim.Control("emu", "noreply=0"), "ok");
    answeredPolls();
    session->OnTimer(kPollTimer);
    EXPECT_EQ(session->State(), DebugState::Running);
    // Polls in a row that get no answer: left after the limit's count.
    ASSERT_EQ(sim.Control("emu", "noreply=1"), "ok");
    silentPolls();
    EXPECT_EQ(pollUntilStopped(), 3);
    expectLeftWith10011("no reply");
    // ... or after its time, whichever comes first.
    runFreely();
    session->SetLostEmulatorLimit({1000, 1000});
    ASSERT_EQ(sim.Control("emu", "noreply=1"), "ok");
    silentPolls();
    auto start = std::chrono::steady_clock::now();
    // Each unanswered poll waits the 200 ms time-out, so the time ends it long before the count;
    // on a loaded machine a single poll may already outlast the second.
    int polls = pollUntilStopped();
    EXPECT_GE(polls, 1);
    EXPECT_LT(polls, 50);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    expectLeftWith10011("no reply for a while");
    // An emulator gone from the bus (unplugged, its simulator killed) is given up at once.
    session->SetLostEmulatorLimit({3, 60000});
    runFreely();
    ASSERT_EQ(sim.Control("emu", "absent=1"), "ok");
    EXPECT_EQ(pollUntilStopped(), 1);
    expectLeftWith10011("absent");
    runFreely();
    sim.Stop();
    EXPECT_EQ(pollUntilStopped(), 1);
    expectLeftWith10011("simulator killed");
}

}  // namespace
}  // namespace qx::test
