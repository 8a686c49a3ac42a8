#include "common/platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/common/temp_dir.h"

namespace qx {
namespace {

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

TEST(Files, CaseInsensitiveResolution) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "Device");
    std::ofstream(dir.path() / "Device" / "QX101.dev") << "x";
    EXPECT_EQ(FindCaseInsensitive(dir.path() / "Device", "qx101.DEV"), dir.path() / "Device" / "QX101.dev");
    EXPECT_FALSE(FindCaseInsensitive(dir.path() / "Device", "other.dev"));
    EXPECT_EQ(ResolveCaseInsensitive(dir.path() / "device" / "Qx101.Dev"), dir.path() / "Device" / "QX101.dev");
    EXPECT_EQ(ResolveCaseInsensitive(dir.path() / "nothere" / "x"), dir.path() / "nothere" / "x");
}

TEST(Files, Separators) { EXPECT_EQ(NativeSeparators("Bin\\CHIP.SYS"), "Bin/CHIP.SYS"); }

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
