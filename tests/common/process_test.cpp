/*
 * Tests RunProcess end to end by writing small shell scripts into a temporary folder and running
 * them through a ProcessSpec. Each test reads back what the script left behind, through the output
 * file, the captured output or pid files, and checks the outcome, exit status and error number in
 * the ProcessResult. Gone reads /proc to tell whether a pid is still running. The time-out and
 * parent-death tests poll it with short sleeps, because the processes they watch are not children
 * the test can wait on.
 */
#include "common/platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "tests/common/temp_dir.h"

namespace qx {
namespace {

// Writes the body after a #!/bin/sh line and makes the file executable, so RunProcess can start it
// directly by path. The temporary ofstream is flushed and closed at the end of its own statement,
// before chmod runs.
fs::path WriteScript(const fs::path& dir, const std::string& name, const std::string& body) {
    fs::path p = dir / name;
    std::ofstream(p) << "#!/bin/sh\n" << body;
    ::chmod(p.c_str(), 0755);
    return p;
}

// Returns a marker instead of failing when the file cannot be read, so a failed expectation still
// prints something. The pid-file polling relies on this marker holding no newline while the file
// is still missing.
std::string Slurp(const fs::path& p) {
    auto r = ReadFileBytes(p);
    return r ? *r : std::string("<missing>");
}

TEST(Process, BothStreamsGoIntoTheOutputFileAndTheStatusComesBack) {
    test::TempDir dir;
    fs::path tool = WriteScript(dir.path(), "tool", "echo out; echo err >&2; pwd; exit 3\n");
    fs::create_directories(dir.path() / "work");
    ProcessResult r = RunProcess({.argv = {tool.string()},
                                  .workingDir = dir.path() / "work",
                                  .outputFile = dir.path() / "out.txt",
                                  .timeoutMs = 10000});
    ASSERT_EQ(r.outcome, ProcessOutcome::Exited);
    EXPECT_EQ(r.exitStatus, 3);
    // The order out, err, then the work folder shows that stdout and stderr share one file and
    // that pwd ran in workingDir rather than in the test's own folder.
    EXPECT_EQ(Slurp(dir.path() / "out.txt"), "out\nerr\n" + (dir.path() / "work").string() + "\n");
}

TEST(Process, ArgumentsReachTheProgramUnchangedAndAreNeverInterpreted) {
    test::TempDir dir;
    // Prints each argument in brackets, so any splitting, quoting or expansion by a shell would
    // show up as different lines.
    fs::path tool = WriteScript(dir.path(), "tool", "for a in \"$@\"; do echo \"[$a]\"; done\n");
    std::vector<std::string> odd = {"a b", "$(touch made1)", "`touch made2`", "x;touch made3",
                                    "y && touch made4", "\"q\"", "100%", ">redir"};
    std::vector<std::string> argv = {tool.string()};
    argv.insert(argv.end(), odd.begin(), odd.end());
    ProcessResult r = RunProcess({.argv = argv,
                                  .workingDir = dir.path(),
                                  .outputFile = dir.path() / "out.txt",
                                  .timeoutMs = 10000});
    ASSERT_TRUE(r.ended());
    std::string expected;
    for (const auto& a : odd) expected += "[" + a + "]\n";
    EXPECT_EQ(Slurp(dir.path() / "out.txt"), expected);
    // Each odd argument would create one of these files only if a shell had interpreted it, so all
    // of them must be absent.
    for (const char* f : {"made1", "made2", "made3", "made4", "redir"})
        EXPECT_FALSE(fs::exists(dir.path() / f)) << f;
}

bool Gone(pid_t pid) {  // a zombie waiting for init counts as gone
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    // The third field of /proc/<pid>/stat is the state letter, and an unreadable file counts as
    // gone. The name field is read as one word, which holds for the sh and sleep processes used
    // here.
    return !(stat >> number >> name >> state) || state == "Z" || state == "X";
}

TEST(Process, TimeOutKillsTheWholeGroup) {
    test::TempDir dir;
    // The tool leaves a grandchild behind and hangs; both must be gone after the time-out.
    fs::path tool = WriteScript(dir.path(), "hang", "sleep 60 & echo $! > child.pid\nsleep 60\n");
    auto start = std::chrono::steady_clock::now();
    ProcessResult r = RunProcess({.argv = {tool.string()},
                                  .workingDir = dir.path(),
                                  .outputFile = dir.path() / "out.txt",
                                  .timeoutMs = 300});
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.outcome, ProcessOutcome::TimedOut);
    // The bound is far below the script's own 60-second sleeps, so passing shows the time-out
    // ended the run, not the script.
    EXPECT_LT(took, std::chrono::seconds(20));
    pid_t child = std::stoi(Slurp(dir.path() / "child.pid"));
    // Polls up to 200 times at 10 ms, about two seconds, since the grandchild may end a moment
    // after RunProcess has returned.
    for (int i = 0; i < 200 && !Gone(child); ++i) ::usleep(10000);
    EXPECT_TRUE(Gone(child));
}

TEST(Process, CapturedOutputKeepsBothStreamsInMemoryAndCutsAtTheLimit) {
    test::TempDir dir;
    fs::path tool = WriteScript(dir.path(), "tool", "echo out; echo err >&2; head -c 5000 /dev/zero; exit 4\n");
    ProcessSpec spec;
    spec.argv = {tool.string()};
    spec.outputFile = dir.path() / "untouched.txt";
    spec.timeoutMs = 10000;
    spec.captureOutput = true;
    ProcessResult r = RunProcess(spec);
    ASSERT_TRUE(r.ended());
    EXPECT_EQ(r.exitStatus, 4);
    // head -c 5000 /dev/zero adds 5000 zero bytes, so the capture must keep embedded NUL bytes
    // instead of stopping at the first one.
    EXPECT_EQ(r.output, "out\nerr\n" + std::string(5000, '\0'));
    EXPECT_FALSE(r.outputCut);
    // With captureOutput set, outputFile is never created.
    EXPECT_FALSE(fs::exists(dir.path() / "untouched.txt"));

    // With a limit of 6, only the first six bytes, out\ner, are kept and outputCut is set.
    spec.captureLimit = 6;
    r = RunProcess(spec);
    EXPECT_EQ(r.output, "out\ner");
    EXPECT_TRUE(r.outputCut);
    EXPECT_EQ(r.exitStatus, 4);  // the rest was read and dropped: the tool never blocked
}

TEST(Process, AToolEndsWithTheProcessThatStartedIt) {
    test::TempDir dir;
    // exec makes sleep take over the shell's pid, so tool.pid names the very process that must end
    // later.
    fs::path tool = WriteScript(dir.path(), "tool", "echo $$ > tool.pid\nexec sleep 60\n");
    // The forked child stands for a build that calls RunProcess. SIGKILL gives it no chance to
    // clean up, so the tool must still end by arrangements made when it was started.
    pid_t parent = ::fork();
    if (parent == 0) {  // a build that runs the tool and is then killed
        ProcessSpec spec;
        spec.argv = {tool.string()};
        spec.workingDir = dir.path();
        spec.timeoutMs = 60000;
        spec.captureOutput = true;
        RunProcess(spec);
        ::_exit(0);
    }
    ASSERT_GT(parent, 0);
    // Waits up to about ten seconds for a complete line, because the newline shows that echo has
    // finished writing the pid.
    for (int i = 0; i < 1000 && Slurp(dir.path() / "tool.pid").find('\n') == std::string::npos; ++i) ::usleep(10000);
    pid_t toolPid = std::stoi(Slurp(dir.path() / "tool.pid"));
    ASSERT_FALSE(Gone(toolPid));
    ::kill(parent, SIGKILL);
    ::waitpid(parent, nullptr, 0);
    for (int i = 0; i < 200 && !Gone(toolPid); ++i) ::usleep(10000);
    EXPECT_TRUE(Gone(toolPid));
    // Kills a survivor so that a failing run does not leave a 60-second sleep behind.
    if (!Gone(toolPid)) ::kill(toolPid, SIGKILL);
}

TEST(Process, FailuresToStartAreReportedWithTheirCause) {
    test::TempDir dir;
    fs::path plain = dir.path() / "notexec";
    std::ofstream(plain) << "data";
    fs::path tool = WriteScript(dir.path(), "tool", "exit 0\n");
    // Builds a spec with only argv, the working folder and the output file set; empty paths leave
    // those fields at their defaults.
    auto spec = [](std::vector<std::string> argv, fs::path work = {}, fs::path out = {}) {
        ProcessSpec s;
        s.argv = std::move(argv);
        s.workingDir = std::move(work);
        s.outputFile = std::move(out);
        return s;
    };
    // Each case pairs a spec with the errno that must come back. The specs are a missing program,
    // a file without the execute bit, a missing working folder, an output file in a missing
    // folder, and an empty argv, which is also reported as ENOENT.
    struct Case {
        ProcessSpec spec;
        int errorNumber;
    } cases[] = {
        {spec({(dir.path() / "missing").string()}), ENOENT},
        {spec({plain.string()}), EACCES},
        {spec({tool.string()}, dir.path() / "nofolder"), ENOENT},
        {spec({tool.string()}, {}, dir.path() / "nofolder" / "out"), ENOENT},
        {spec({}), ENOENT},
    };
    for (const auto& c : cases) {
        ProcessResult r = RunProcess(c.spec);
        EXPECT_EQ(r.outcome, ProcessOutcome::CouldNotStart);
        EXPECT_EQ(r.errorNumber, c.errorNumber);
    }
}

}  // namespace
}  // namespace qx
