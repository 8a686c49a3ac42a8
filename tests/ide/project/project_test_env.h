// Shared set-up of the project tests: a scratch folder whose path the project-folder check
// accepts, a sample installation with two small chips, and per-user folders pointed into the
// scratch folder so no test touches the real profile.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/platform/files.h"
#include "gtest/gtest.h"

namespace qx::test {

// TESTCHIP: two configuration words (initial 0x5A, 0x3C), C_Type 3, XC8 supported.
// OLDCHIP: no configuration words, old C compiler only.
inline constexpr const char* kTestChip =
    "[General]\r\nFlag=IDE\r\nDevice=TESTCHIP\r\nC_Type=3\r\n[RAM]\r\nStart=0\r\nSize=128\r\n"
    "NewCCompilerSupport=1\r\n[Option]\r\nOptWords=2\r\nOptStart=0x8000\r\nOptAddr0=8000\r\n"
    "OptInitVal0=5A\r\nOptItems0=0\r\nOptAddr1=8001\r\nOptInitVal1=3C\r\nOptItems1=0\r\n";
inline constexpr const char* kOldChip = "[General]\r\nFlag=IDE\r\nDevice=OLDCHIP\r\nC_Type=0\r\n";
inline constexpr const char* kNoDev = "[General]\r\nFlag=IDE\r\nDevice=NoDev\r\n";

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd_ = std::filesystem::current_path();
        std::string tmpl = "/tmp/qxprjXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        install_ = root_ / "install";
        std::filesystem::create_directories(install_ / "Device");
        Write(install_ / "Device" / "TESTCHIP.dev", kTestChip);
        Write(install_ / "Device" / "OLDCHIP.dev", kOldChip);
        Write(install_ / "Device" / "NoDev.dev", kNoDev);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("QX_DOCUMENTS_DIR", (root_ / "documents").c_str(), 1);
        std::filesystem::create_directories(Folder());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::current_path(oldCwd_, ec);
        std::filesystem::remove_all(root_, ec);
    }

    static void Write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(WriteFileAtomic(p, text).ok()) << p;
    }
    static std::string Read(const std::filesystem::path& p) {
        auto bytes = ReadFileBytes(p);
        return bytes ? *bytes : std::string();
    }

    // The project folder used by most tests.
    std::filesystem::path Folder() const { return root_ / "work" / "demo"; }
    std::filesystem::path Prj() const { return Folder() / "demo.prj"; }

    std::filesystem::path root_, install_, oldCwd_;
};

}  // namespace qx::test
