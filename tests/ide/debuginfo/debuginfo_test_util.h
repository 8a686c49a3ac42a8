// Helpers of the debug-information tests: the real compiler outputs and temporary projects.
#pragma once

#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

// The line table a dump of a PIC18-mode XC8 build holds: for every ";<file>: N:" marker of the
// listing, the address of the first instruction after it. `first` gets line -> address.
inline std::string Xc8Pic18LineDump(const std::string& listing, const std::string& file, std::map<int, uint32_t>& first) {
    const boost::regex marker("\\s*\\d+\\s+;" + boost::regex_replace(file, boost::regex(R"([.])"), R"(\\.)") + R"(: (\d+):.*)"),
        code(R"(\s*\d+\s+([0-9A-F]{6})\s+[0-9A-F]{4}\b.*)");
    std::string dump = "Line Number Table\nLine     Address  Symbol\n", pending;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        boost::smatch m;
        if (boost::regex_match(line, m, marker)) {
            pending = m[1].str();
        } else if (!pending.empty() && boost::regex_match(line, m, code)) {
            dump += pending + "   0x" + m[1].str() + "   " + file + "\n";
            first.emplace(std::stoi(pending), std::stoul(m[1].str(), nullptr, 16));
            pending.clear();
        }
    }
    return dump;
}

}  // namespace qx::test
