/*
 * Exercises the file helpers in real temporary folders: WriteFileAtomic must replace a file whole
 * or not at all, remove temporaries a killed save of the same file left, and leave nothing behind
 * when its process is killed mid-write. Case-insensitive lookup, separator conversion and unique
 * temporary files are checked alongside. The kill test forks and reads /proc, so it depends on
 * Linux.
 */
#include "common/platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"

namespace qx {
namespace {

// After two saves the folder holds only a.txt with the second content, so no temporary is left.
TEST(Files, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    test::TempDir dir;
    fs::path p = dir.path() / "a.txt";
    ASSERT_TRUE(WriteFileAtomic(p, "first version").ok());
    ASSERT_TRUE(WriteFileAtomic(p, "2").ok());
    EXPECT_EQ(*ReadFileBytes(p), "2");
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// A save into a missing folder fails; in a folder made read-only (0500) it fails too, and the mode
// is restored so the folder can be removed; either way a.txt keeps "keep".
TEST(Files, FailedWriteKeepsOldContent) {
    test::TempDir dir;
    fs::path p = dir.path() / "a.txt";
    ASSERT_TRUE(WriteFileAtomic(p, "keep").ok());
    EXPECT_FALSE(WriteFileAtomic(dir.path() / "missing" / "b.txt", "x").ok());
    if (::geteuid() != 0) {  // root ignores folder permissions
        ::chmod(dir.path().c_str(), 0500);
        EXPECT_FALSE(WriteFileAtomic(p, "lost").ok());
        ::chmod(dir.path().c_str(), 0700);
    }
    EXPECT_EQ(*ReadFileBytes(p), "keep");
}

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Only names of the form .a.txt. plus six letters or digits that are old (a minute here) are
// removed; a five-character or "-" suffix, another file's temporary even when old, a fresh one and
// a name without the leading dot all survive.
TEST(Files, ASaveRemovesTheTemporariesAKilledSaveOfThatFileLeft) {
    test::TempDir dir;
    const std::vector<std::string> stale = {".a.txt.AbC123", ".a.txt.000000"};
    const std::vector<std::string> kept = {".a.txt.AbC12",  ".a.txt.AbC-23", ".b.txt.AbC123", ".a.txt.fresh1", "a.txt.AbC123"};
    for (const auto& name : stale) {
        std::ofstream(dir.path() / name) << "half a save";
        fs::last_write_time(dir.path() / name, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    }
    for (const auto& name : kept) std::ofstream(dir.path() / name) << "not ours, or a save running now";
    fs::last_write_time(dir.path() / ".b.txt.AbC123", fs::file_time_type::clock::now() - std::chrono::minutes(1));
    ASSERT_TRUE(WriteFileAtomic(dir.path() / "a.txt", "saved").ok());
    std::vector<std::string> expected = kept;
    expected.push_back("a.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir.path()), expected);
}

// A child saves 16 MiB in a loop; the parent polls for up to 20 s until a child descriptor points
// into the folder at a file marked "(deleted)", that is, data going into a file with no name, then
// kills it. Only big.bin may remain, with the old three bytes or a whole new copy.
TEST(Files, ASaveKilledWhileWritingLeavesNothing) {
    test::TempDir dir;
    const fs::path target = dir.path() / "big.bin";
    ASSERT_TRUE(WriteFileAtomic(target, "old").ok());
    for (int round = 0; round < 3; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            std::string bytes(16u << 20, 'x');
            for (;;) (void)WriteFileAtomic(target, bytes);
        }
        ASSERT_GT(pid, 0);
        // Killed while its content is being written: an open file of the folder without a name.
        bool writing = false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!writing && std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end; it.increment(ec)) {
                std::string link = fs::read_symlink(it->path(), ec).string();
                writing = writing || (link.rfind(dir.path().string() + "/", 0) == 0 && link.find("(deleted)") != std::string::npos);
            }
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ASSERT_TRUE(writing) << "the save was never seen writing";
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"big.bin"});
        auto size = fs::file_size(target);
        EXPECT_TRUE(size == 3 || size == (16u << 20)) << size;
    }
}

TEST(Files, CaseInsensitiveResolution) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "Device");
    std::ofstream(dir.path() / "Device" / "QX101.dev") << "x";
    // FindCaseInsensitive matches one name inside a folder and returns it as stored; no match
    // gives a value that tests false.
    EXPECT_EQ(FindCaseInsensitive(dir.path() / "Device", "qx101.DEV"), dir.path() / "Device" / "QX101.dev");
    EXPECT_FALSE(FindCaseInsensitive(dir.path() / "Device", "other.dev"));
    // ResolveCaseInsensitive corrects the case of each component; when one does not exist the path
    // comes back unchanged.
    EXPECT_EQ(ResolveCaseInsensitive(dir.path() / "device" / "Qx101.Dev"), dir.path() / "Device" / "QX101.dev");
    EXPECT_EQ(ResolveCaseInsensitive(dir.path() / "nothere" / "x"), dir.path() / "nothere" / "x");
}

TEST(Files, Separators) { EXPECT_EQ(NativeSeparators("Bin\\CHIP.SYS"), "Bin/CHIP.SYS"); }

// Two calls give different files whose names start with the prefix; both are removed afterwards.
TEST(Files, UniqueTempFiles) {
    auto a = CreateUniqueTempFile("Dev");
    auto b = CreateUniqueTempFile("Dev");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->filename().string().rfind("Dev", 0), 0u);
    fs::remove(*a);
    fs::remove(*b);
}

}  // namespace
}  // namespace qx
