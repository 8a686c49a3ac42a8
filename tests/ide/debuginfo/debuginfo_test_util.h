// Helpers of the debug-information tests: the real compiler outputs and temporary projects.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/platform/files.h"

namespace qx::test {

// A folder of the real compiler outputs, or an empty path when they are not installed.
inline std::filesystem::path RealFixture(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(QX_REAL_FIXTURES) / name;
    return std::filesystem::is_directory(dir) ? dir : std::filesystem::path();
}

#define QX_REQUIRE_REAL(var, name)                                                                 \
    const std::filesystem::path var = ::qx::test::RealFixture(name);                               \
    if (var.empty()) GTEST_SKIP() << "real compiler outputs not found: " QX_REAL_FIXTURES "/" name

inline std::string ReadAll(const std::filesystem::path& path) {
    auto bytes = ReadFileBytes(path);
    EXPECT_TRUE(bytes.ok()) << path;
    return bytes.ok() ? *bytes : std::string();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void CopyInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace qx::test
